#include "scenes/PlayerRig.h"

#include <algorithm>
#include <functional>

#include "content/effects.h"
#include "missions/GameDialogs_KRQ.h"
#include "player/HoverLamp.h"
#include "platform/systems/animator.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/standins/joystick.h"
#include "platform/systems/control_binding.h"
#include "platform/core/log.h"
#include "platform/standins/minimap.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/standins/vehicle.h"
#include "player/FlightControllers.h"
#include "player/JoystickAnimation.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "player/Tranformationplayer.h"
#include "scenes/SceneUi.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

namespace {

// ---- UI layout (screen pixels, origin top-left; anchors are fractions of the parent) -----

struct Place {
    // Because the pivot equals the anchor, the offset runs between matching corners. Anchor {1, 1}
    // with position {-40, -170} puts the element's bottom right corner 40 left of and 170 above
    // the parent's bottom right corner.
    Vector2 anchor;    // point of the parent the element hangs from
    Vector2 position;  // offset of the element's pivot from it (pivot = anchor)
    Vector2 size;
};

// The leading :: picks the global function of the same name, which takes the three parts of a
// Place separately.
GameObject* ui_element(const std::string& name, GameObject* parent, const Place& place) {
    return ::ui_element(name, parent, place.anchor, place.position, place.size);
}

Text* label(const std::string& name, GameObject* parent, const Place& place, const std::string& text, int size = 24) {
    return ui_label(name, parent, place.anchor, place.position, place.size, text, size);
}

Button* button(const std::string& name, GameObject* parent, const Place& place, const std::string& caption) {
    return ui_button(name, parent, place.anchor, place.position, place.size, caption, 20);
}

// A press-and-hold button: held while the pointer (or a script's "hold") keeps it down.
void bind_held(Button* b, std::function<void(bool)> set) {
    // Each listener keeps its own copy of the setter, so the caller's function object may go away
    // after this call.
    b->add_press_listener([set] { set(true); });
    b->add_release_listener([set] { set(false); });
}

// Accelerate, brake and steer buttons of a driving panel. The directions hold them (up
// accelerates, down brakes, left and right steer) while vehicle's form is the one shown.
void driving_buttons(GameObject* panel, const std::string& prefix, VehicleController* vehicle) {
    // The callbacks outlive this function, so they hold a Ref and test it before each use instead
    // of keeping the raw pointer.
    Ref<VehicleController> v = vehicle;
    const Vector2 size{110.0f, 110.0f};
    struct Pedal {
        const char* name;
        Place place;
        const char* caption;
        DeviceAction action;
        std::function<void(bool)> set;
    };
    // Accelerate and brake are separate flags, while left and right write one shared steer value:
    // -1 or 1 when pressed, 0 on release. The offsets keep the 110 pixel squares apart: Go covers
    // 170 to 280 above the bottom edge, Brake 40 to 150.
    const Pedal pedals[] = {
        {"accelerate", {{1.0f, 1.0f}, {-40.0f, -170.0f}, size}, "Go", DeviceAction::DriveForward,
         [v](bool held) { if (v.get()) v->set_accelerate(held); }},
        {"brake", {{1.0f, 1.0f}, {-170.0f, -40.0f}, size}, "Brake", DeviceAction::DriveBack,
         [v](bool held) { if (v.get()) v->set_brake(held); }},
        {"left", {{0.0f, 1.0f}, {40.0f, -40.0f}, size}, "<", DeviceAction::DriveLeft,
         [v](bool held) { if (v.get()) v->set_steer(held ? -1.0f : 0.0f); }},
        {"right", {{0.0f, 1.0f}, {170.0f, -40.0f}, size}, ">", DeviceAction::DriveRight,
         [v](bool held) { if (v.get()) v->set_steer(held ? 1.0f : 0.0f); }},
    };
    for (const Pedal& pedal : pedals) {
        Button* b = button(prefix + pedal.name, panel, pedal.place, pedal.caption);
        bind_held(b, pedal.set);
        // The car's and the bike's panels bind the same four actions, so the condition is what
        // tells them apart. It needs the vehicle to be both enabled and on an active object.
        bind_control(b->game_object(), pedal.action, 0, [v] { return v.get() && v->is_active_and_enabled(); });
    }
}

// The directions work the first of these that is shown: the leopard's stick, the car's and
// the bike's pedals (each only while its form is the one shown), the on-screen joystick.
ControlBinding* steer_with(GameObject* stick, Ref<GameObject> form) {
    // An empty form means a binding without a condition, which makes that stick the fallback for
    // the directions.
    if (!form.get()) return bind_control(stick, DeviceAction::Steer);
    // The form is tested each time the condition is asked, so the binding follows later form
    // changes without being made again.
    return bind_control(stick, DeviceAction::Steer, 0, [form] { return form.get() && form->active_in_hierarchy(); });
}

// ---- Forms ---------------------------------------------------------------------------------

GameObject* form(const std::string& name, const Vector3& position, bool shown, bool body) {
    // Each form carries the Player tag, because whichever one is shown has to count as the player.
    // All of them get a collider, but a body only on request; callers add the form's own
    // controller afterwards.
    GameObject* object = GameObject::create(name);
    object->set_tag(Tags::Player);
    object->transform()->set_position(position);
    object->add_component<BoxCollider>()->size = {2.0f, 2.0f, 4.0f};
    if (body) {
        // The forms stand on their wheels and feet: a kerb or a landing never rolls them over.
        Rigidbody* rigidbody = object->add_component<Rigidbody>();
        rigidbody->mass = 800.0f;
        rigidbody->freeze_rotation = true;
    }
    // The nozzle is a child, so it turns and moves with the form. At 2.5 ahead it lies beyond the
    // collider's half length of 2.
    GameObject* nozzle = GameObject::create("rocketnozzle", object);
    nozzle->transform()->set_local_position({0.0f, 1.5f, 2.5f});
    object->set_active(shown);
    return object;
}

// The helicopter and the plane fly by code and have no rigid body of their own, and a fail
// zone only notices colliders that move with a body: their hull is a kinematic body on a
// child, so the map's edge and the water meet them as they meet the ground forms. The
// transformation code never sees it (it only reads the form's own body).
void air_hull(GameObject* form) {
    // Call this only after form(), since the hull copies the size of the form's BoxCollider. The
    // hull needs its own Player tag because a child does not take over its parent's.
    GameObject* hull = GameObject::create("hull", form);
    hull->set_tag(Tags::Player);
    Rigidbody* body = hull->add_component<Rigidbody>();
    // Kinematic and without gravity, the hull is not pushed by forces and goes where its parent's
    // transform takes it.
    body->is_kinematic = true;
    body->use_gravity = false;
    hull->add_component<BoxCollider>()->size = form->get_component<BoxCollider>()->size;
}

// The offset is in the parent's space, so the anchor keeps its place relative to the parent as
// that moves and turns.
GameObject* anchor(const std::string& name, GameObject* parent, const Vector3& local) {
    GameObject* object = GameObject::create(name, parent);
    object->transform()->set_local_position(local);
    return object;
}

}  // namespace

PlayerRig build_player_rig(const PlayerRigOptions& options) {
    Engine& engine = Engine::current();
    AudioSystem& sounds = engine.service<AudioSystem>();
    PlayerRig rig;
    if (options.slot1 != "car" && options.slot1 != "truck" && options.slot1 != "leopard")
        Debug::log_error("build_player_rig: slot 1 form \"" + options.slot1 + "\" is not car, truck or leopard");
    const std::string slot1 = options.slot1 == "truck" || options.slot1 == "leopard" ? options.slot1 : "car";
    const Vector3 at = options.start_position;

    // ---- Main camera, its dialogs and the control layer -----------------------------------
    if (options.main_camera) {
        rig.camera = options.main_camera;
    } else {
        rig.camera = GameObject::create("Main Camera");
        rig.camera->set_tag(Tags::MainCamera);
    }
    rig.camera->transform()->set_position(at + Vector3{0.0f, 5.0f, -12.0f});
    rig.dialogs = rig.camera->get_component<GameDialogs_KRQ>();
    if (!rig.dialogs) rig.dialogs = rig.camera->add_component<GameDialogs_KRQ>();
    rig.follow = rig.camera->get_component<SmoothFollow>();
    if (!rig.follow) rig.follow = rig.camera->add_component<SmoothFollow>();
    rig.bikeCamera = rig.camera->add_component<BikeCamera>();
    rig.bikeCamera->set_enabled(false);

    rig.gameControls = rig.dialogs->GameControls.get();
    if (!rig.gameControls) {
        rig.gameControls = ui_full_screen("GameControls");
        rig.dialogs->GameControls = rig.gameControls;
    }
    if (!rig.dialogs->btn_Paused.get()) {
        rig.pauseButton = button("btn_Paused", nullptr, {{0.5f, 0.0f}, {0.0f, 20.0f}, {80.0f, 60.0f}}, "II")->game_object();
        rig.dialogs->btn_Paused = rig.pauseButton;
    }
    if (!rig.dialogs->timebg.get()) {
        rig.timePanel = ui_element("timebg", nullptr, {{0.0f, 0.0f}, {20.0f, 20.0f}, {180.0f, 50.0f}});
        rig.timePanel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
        rig.dialogs->timebg = rig.timePanel;
    }

    // ---- The controller's object -----------------------------------------------------------
    rig.controls = GameObject::create("controls");
    rig.controls->set_tag(Tags::controls);
    auto* transformAudio = rig.controls->add_component<AudioSource>();

    // ---- Forms -----------------------------------------------------------------------------
    const bool bodies = options.rigidbodies;
    GameObject* robot = rig.forms[0] = form("robot", at, true, bodies);
    robot->add_component<Roboflycontroler>();
    rig.robotAnimator = robot->add_component<Animator>();
    rig.robotAudio = robot->add_component<AudioSource>();
    rig.robotJoystickHandler = robot->add_component<JoyStickHandler>();
    rig.robotJoystickHandler->footstepsound = sounds.clip("footstep");
    rig.robotJoystickHandler->audio = rig.robotAudio;
    // The robot's camera anchor is ahead of it: the follow camera, which looks at its
    // anchor, then shows the robot in the lower part of the view and the street before it.
    rig.robotCam = anchor("robotcam", robot, {0.0f, 0.5f, 12.0f});
    rig.transformCam = anchor("transformcam", robot, {0.0f, 2.0f, 0.0f});

    GameObject* slot = rig.forms[1] = form(slot1, at, false, bodies);
    slot->add_component<Carflycontroler>();
    rig.vehicle = slot->add_component<VehicleController>();
    rig.hourseCam = anchor("HourseCamPosition", slot, {0.0f, 1.0f, 0.0f});
    if (slot1 == "leopard") {
        rig.leopardModel = GameObject::create("leopardmodel", slot);
        rig.leopardModel->add_component<Animation>();
        rig.leopardAudio = slot->add_component<AudioSource>();
        rig.leopardJoystickHandler = slot->add_component<LeopardJoyStick>();
        rig.leopardJoystickHandler->charac = rig.leopardModel;
        rig.leopardJoystickHandler->footstepsound = sounds.clip("leopardstep");
        rig.leopardJoystickHandler->audio = rig.leopardAudio;
    }

    GameObject* bike = rig.forms[2] = form("bike", at, false, bodies);
    bike->add_component<BikeflyContrloler>();
    rig.bike = bike->add_component<BikeController>();
    rig.bikeCamera->target = bike;

    GameObject* helicopter = rig.forms[3] = form("helicopter", at, false, false);
    helicopter->add_component<Helicoptercontroler>();
    GameObject* plane = rig.forms[4] = form("plane", at, false, false);
    plane->add_component<PlaneControler>();
    for (GameObject* flyer : {helicopter, plane}) air_hull(flyer);

    rig.animrobot = GameObject::create("Animrobot");
    rig.animrobotAnimator = rig.animrobot->add_component<Animator>();
    auto* transformation = rig.animrobot->add_component<Tranformationplayer>();
    GameObject* flash = GameObject::create("transformflash");
    flash->transform()->set_parent(rig.animrobot->transform(), false);
    flash->transform()->set_local_position({0.0f, -1.0f, 0.0f});  // at the feet, as the models
    effects::dress_transform_flash(flash);
    flash->set_active(false);
    transformation->flash = flash;
    rig.animrobot->set_active(false);
    for (const char* name : {"transformeffect1", "transformeffect2"}) {
        GameObject* effect = GameObject::create(name);
        effect->add_component<TransformPulse>();
        effect->set_active(false);
        rig.effects.push_back(effect);
    }

    // ---- HUD, minimap, notice --------------------------------------------------------------
    GameObject* hud = ui_full_screen("HUD");
    rig.hitText = label("TotalCarstext", hud, {{1.0f, 0.0f}, {-20.0f, 20.0f}, {200.0f, 40.0f}}, "", 32);
    rig.levelText = label("leveltext", hud, {{0.5f, 0.0f}, {0.0f, 90.0f}, {300.0f, 36.0f}}, "", 28);
    rig.taskText = label("totalstatementtext", hud, {{0.5f, 0.0f}, {0.0f, 130.0f}, {400.0f, 32.0f}}, "", 24);
    rig.mapplayer = ui_element("Mapplayer", hud, {{1.0f, 0.0f}, {-20.0f, 70.0f}, {180.0f, 180.0f}});
    rig.mapplayer->add_component<Image>()->color = {0.1f, 0.2f, 0.1f, 0.6f};
    rig.mapplayer->add_component<Minimap>()->marker_tag = Tags::TrafficCar;
    rig.mapplayer->add_component<MinimapCompass>();
    Text* notice = label("UnlockHeliplane_text", hud, {{0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 60.0f}},
                         "Plane and helicopter unlock from level 6", 32);
    rig.unlockText = notice->game_object();
    rig.unlockText->set_active(false);

    // ---- Joystick and driving panels -------------------------------------------------------
    rig.joystickObject = ui_element("playerjoystick", nullptr, {{0.0f, 1.0f}, {40.0f, -40.0f}, {220.0f, 220.0f}});
    rig.joystickObject->add_component<Image>()->color = {1.0f, 1.0f, 1.0f, 0.35f};
    rig.joystick = rig.joystickObject->add_component<Joystick>();
    rig.joystick->joystick_name = "playerjoystick";
    for (GameObject* f : rig.forms) rig.joystick->targets.push_back(f);

    rig.vehiclePanel = ui_full_screen("VehiclePanel");
    if (slot1 == "leopard") {
        rig.leopardJoystickObject = ui_element("player2joystick", rig.vehiclePanel, {{0.5f, 1.0f}, {0.0f, -40.0f}, {200.0f, 200.0f}});
        rig.leopardJoystickObject->add_component<Image>()->color = {1.0f, 0.9f, 0.6f, 0.35f};
        rig.leopardJoystick = rig.leopardJoystickObject->add_component<Joystick>();
        rig.leopardJoystick->joystick_name = "player2joystick";
        rig.leopardJoystick->targets.push_back(slot);
        steer_with(rig.leopardJoystickObject, slot);
    }
    driving_buttons(rig.vehiclePanel, "btn_", rig.vehicle);
    rig.vehicle->panel = rig.vehiclePanel;
    rig.dialogs->vehiclecanvas = rig.vehiclePanel;

    rig.bikePanel = ui_full_screen("BikePanel");
    driving_buttons(rig.bikePanel, "btn_bike_", rig.bike);
    rig.bike->panel = rig.bikePanel;
    rig.bikePanel->set_active(false);
    steer_with(rig.joystickObject, {});

    // ---- The controller ----------------------------------------------------------------------
    auto* c = rig.controller = rig.controls->add_component<RoboTransformControler>();
    c->Animrobot = rig.animrobot;
    c->Mapplayer = rig.mapplayer;
    c->UnlockHeliplane_text = rig.unlockText;
    c->HourseCamPosition = rig.hourseCam;
    for (size_t i = 0; i < rig.forms.size(); ++i) c->players[i] = rig.forms[i];
    c->playercams = {rig.robotCam, rig.transformCam};
    c->playercanvas = {rig.vehiclePanel, rig.bikePanel};
    for (GameObject* effect : rig.effects) c->transformeffects.push_back(effect);
    c->p_joystick = rig.joystickObject;
    c->TotalCarstext = rig.hitText;
    c->leveltext = rig.levelText;
    c->totalstatementtext = rig.taskText;
    c->audio = transformAudio;
    c->transformsound = sounds.clip("transformsound");

    // As the mission start will see it, so the view does not jump when it does.
    rig.follow->CameraSwitch(rig.robotCam, 35.0f, 14.0f);

    // ---- Form and fly buttons ----------------------------------------------------------------
    Ref<RoboTransformControler> hub = c;
    GameObject* layer = rig.gameControls;
    Button* takeoff = button("btn_takeoff", layer, {{1.0f, 1.0f}, {-40.0f, -300.0f}, {110.0f, 70.0f}}, "Fly");
    takeoff->add_listener([hub] { if (hub.get()) hub->onflymode(true); });
    rig.takeoffButton = takeoff->game_object();
    Button* landing = button("btn_landing", layer, {{1.0f, 1.0f}, {-40.0f, -300.0f}, {110.0f, 70.0f}}, "Land");
    landing->add_listener([hub] { if (hub.get()) hub->onflymode(false); });
    rig.landingButton = landing->game_object();
    rig.hoverButton = button("btn_hover", rig.landingButton, {{0.0f, 0.5f}, {-130.0f, 0.0f}, {110.0f, 70.0f}}, "Hover off");
    rig.hoverButton->add_listener([hub] { if (hub.get()) hub->off_playertranslate(); });
    auto* lamp = rig.hoverButton->game_object()->add_component<HoverLamp>();
    lamp->hub = c;
    lamp->face = rig.hoverButton->get_component<Image>();
    if (GameObject* label = rig.hoverButton->game_object()->find_child("Label")) lamp->caption = label->get_component<Text>();
    bind_control(rig.takeoffButton, DeviceAction::TakeOff);
    bind_control(rig.landingButton, DeviceAction::TakeOff);
    bind_control(rig.hoverButton->game_object(), DeviceAction::Hover);
    c->flyuibtns = {rig.takeoffButton, rig.landingButton};

    const std::array<std::string, 5> formNames{"robot", slot1, "bike", "helicopter", "plane"};
    for (size_t i = 0; i < formNames.size(); ++i) {
        const std::string& name = formNames[i];
        Button* b = button("btn_" + name, layer, {{0.0f, 0.0f}, {20.0f, 90.0f + 70.0f * static_cast<float>(i)}, {140.0f, 60.0f}}, name);
        b->add_listener([hub, name] { if (hub.get()) hub->start_transformationto_Obj(name); });
        bind_control(b->game_object(), DeviceAction::Form, static_cast<int>(i) + 1);
        rig.formButtons[i] = b;
    }
    rig.rocketButton = button("btn_rocket", layer, {{1.0f, 1.0f}, {-40.0f, -40.0f}, {120.0f, 120.0f}}, "Rocket");
    bind_control(rig.rocketButton->game_object(), DeviceAction::Fire);
    // Last of the rig, so that its update follows the flight controllers' and the joystick's.
    helicopter->add_component<AirCollision>();
    plane->add_component<AirCollision>()->radius = 2.0f;  // its wings
    return rig;
}

// ---- AirCollision ----------------------------------------------------------------------------

void AirCollision::on_enable() { has_last_ = false; }

void AirCollision::update() {
    Transform* t = transform();
    const Vector3 now = t->position();
    if (!has_last_ || glm::length(now - last_) > jump) {
        last_ = now;
        has_last_ = true;
        return;
    }
    // Contacts this low are the ground's (or a kerb's): never a wall.
    constexpr float kGroundContact = 0.3f;
    constexpr float kSkin = 0.05f;
    const Vector3 lift = t->rotation() * middle;
    Vector3 at = last_, move = now - last_;
    for (int pass = 0; pass < 3; ++pass) {
        const float length = glm::length(move);
        if (length < 1e-4f) break;
        const Vector3 direction = move / length;
        RaycastHit hit;
        if (!Physics::sphere_cast(engine(), at + lift, radius, direction, hit, length, game_object(), true) ||
            hit.point.y < kGroundContact) {
            at += move;
            break;
        }
        const float travel = std::max(0.0f, hit.distance - kSkin);
        // A hair off the face, so that the slide along it does not touch it again.
        at += direction * travel + hit.normal * kSkin;
        // What is left of the move, along the face it met.
        const Vector3 rest = move - direction * travel;
        move = rest - hit.normal * glm::dot(rest, hit.normal);
    }
    if (glm::length(at - now) > 1e-5f) t->set_position(at);
    last_ = at;
}
