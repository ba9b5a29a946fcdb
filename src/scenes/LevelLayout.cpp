#include "scenes/LevelLayout.h"

#include <array>
#include <iterator>
#include <string>

#include "combat/WeaponCaption.h"
#include "combat/WeaponController.h"
#include "content/icons.h"
#include "content/sounds.h"
#include "platform/scene/game_object.h"
#include "platform/systems/audio.h"
#include "platform/systems/ui.h"
#include "player/RoboTransformControler.h"
#include "scenes/LevelFrame.h"

namespace {

// Where an element hangs: a point of its parent's rectangle (the screen for a root), which
// is also the element's own pivot, the pivot's offset from it, and the size.
struct Place {
    Vector2 anchor;
    Vector2 position;
    Vector2 size;
};

constexpr Vector2 kTopLeft{0.0f, 0.0f}, kTop{0.5f, 0.0f}, kTopRight{1.0f, 0.0f};
constexpr Vector2 kBottomLeft{0.0f, 1.0f}, kBottom{0.5f, 1.0f}, kBottomRight{1.0f, 1.0f};
constexpr Vector2 kMiddle{0.5f, 0.5f};

// ---- The table ----------------------------------------------------------------------------
constexpr float kMargin = 20.0f;  // from the screen's edges at the top
constexpr float kThumb = 30.0f;   // from the edges at the bottom, where the thumbs are

constexpr Place kClock{kTopLeft, {kMargin, 16.0f}, {176.0f, 54.0f}};
constexpr Place kHealthBar{kTopLeft, {210.0f, 32.0f}, {204.0f, 22.0f}};
constexpr float kFormTop = 86.0f, kFormStep = 62.0f;
constexpr Vector2 kFormButton{150.0f, 54.0f};

constexpr Place kPause{kTop, {0.0f, 16.0f}, {84.0f, 58.0f}};
// Either side of pause, in the top row: the middle of the view below is where the street
// ahead and the targets are.
constexpr Place kLevelText{kTop, {-150.0f, 20.0f}, {180.0f, 50.0f}};
constexpr Place kTaskText{kTop, {200.0f, 20.0f}, {300.0f, 50.0f}};
constexpr Place kNotice{kMiddle, {0.0f, -40.0f}, {720.0f, 56.0f}};
// Below the top row, over the view: what the player is told at once.
constexpr Place kFlightReadout{kTop, {0.0f, 84.0f}, {460.0f, 44.0f}};
constexpr Place kKillNotice{kTop, {0.0f, 138.0f}, {340.0f, 56.0f}};
constexpr Place kTurnBack{kMiddle, {0.0f, -130.0f}, {420.0f, 76.0f}};

constexpr Place kHitText{kTopRight, {-24.0f, 14.0f}, {172.0f, 46.0f}};
constexpr Place kMinimap{kTopRight, {-24.0f, 66.0f}, {172.0f, 172.0f}};

constexpr Place kJoystick{kBottomLeft, {kThumb, -kThumb}, {230.0f, 230.0f}};
constexpr Place kSteerLeft{kBottomLeft, {290.0f, -kThumb}, {110.0f, 110.0f}};
constexpr Place kSteerRight{kBottomLeft, {414.0f, -kThumb}, {110.0f, 110.0f}};
constexpr Place kLeopardStick{kBottom, {0.0f, -kThumb}, {200.0f, 200.0f}};

constexpr Place kRocket{kBottomRight, {-kThumb, -kThumb}, {130.0f, 130.0f}};
constexpr Place kFly{kBottomRight, {-kThumb, -176.0f}, {130.0f, 62.0f}};
constexpr float kHoverGap = 12.0f;  // hover sits above landing, in landing's rectangle
constexpr Place kWeaponFire{kBottomRight, {-176.0f, -kThumb}, {116.0f, 116.0f}};
constexpr Place kWeaponChange{kBottomRight, {-176.0f, -162.0f}, {116.0f, 110.0f}};
constexpr Place kGo{kBottomRight, {-316.0f, -kThumb}, {116.0f, 116.0f}};
constexpr Place kBrake{kBottomRight, {-316.0f, -162.0f}, {116.0f, 100.0f}};

// The faces: each kind of control a colour of its own, so the player tells them apart at a
// glance; dark rims keep them apart from any background.
constexpr Color kFormFace{0.18f, 0.42f, 0.78f, 0.92f};
constexpr Color kPauseFace{0.22f, 0.25f, 0.32f, 0.92f};
constexpr Color kFlightFace{0.08f, 0.52f, 0.48f, 0.92f};
constexpr Color kRocketFace{0.92f, 0.48f, 0.08f, 0.95f};
constexpr Color kFireFace{0.8f, 0.16f, 0.12f, 0.95f};
constexpr Color kWeaponPlate{0.16f, 0.18f, 0.22f, 0.92f};
constexpr Color kGoFace{0.18f, 0.6f, 0.28f, 0.92f};
constexpr Color kBrakeFace{0.62f, 0.2f, 0.16f, 0.92f};
constexpr Color kSteerFace{0.28f, 0.36f, 0.5f, 0.92f};
// A form the level keeps shut: grey, its caption dimmed, a padlock at its right end.
constexpr Color kLockedFace{0.36f, 0.37f, 0.4f, 0.85f};
constexpr Color kLockedCaption{0.7f, 0.7f, 0.72f, 1.0f};
constexpr float kPadlock = 34.0f;

// The weapons' names on the change button, in the WeaponController's order.
const char* const kWeaponNames[] = {"Gun", "Cannon", "Missiles", "Blast"};

// On a narrow screen (a small phone upright, UiSystem::narrow(): some 650 to 1000 layout
// units wide and twice as tall) the rows are stacked instead: the health bar under the clock
// and the forms under it, the level and the task under pause, the car's and bike's steering
// over the joystick and Go with Brake over the weapon.
struct NarrowPlace {
    const Place* wide;
    Place narrow;
};
const NarrowPlace kNarrow[] = {
    {&kHealthBar, {kTopLeft, {kMargin, 76.0f}, {176.0f, 22.0f}}},
    {&kLevelText, {kTop, {0.0f, 80.0f}, {180.0f, 40.0f}}},
    {&kTaskText, {kTop, {0.0f, 124.0f}, {250.0f, 50.0f}}},
    {&kNotice, {kMiddle, {0.0f, -40.0f}, {600.0f, 56.0f}}},
    {&kSteerLeft, {kBottomLeft, {kThumb, -290.0f}, {110.0f, 110.0f}}},
    {&kSteerRight, {kBottomLeft, {154.0f, -290.0f}, {110.0f, 110.0f}}},
    {&kGo, {kBottomRight, {-176.0f, -300.0f}, {116.0f, 116.0f}}},
    {&kBrake, {kBottomRight, {-176.0f, -430.0f}, {116.0f, 100.0f}}},
    {&kLeopardStick, {kBottomLeft, {kThumb, -420.0f}, {200.0f, 200.0f}}},  // over the steering
    {&kFlightReadout, {kTop, {0.0f, 270.0f}, {420.0f, 40.0f}}},  // under the task and the minimap
    {&kKillNotice, {kTop, {0.0f, 318.0f}, {340.0f, 56.0f}}},
};
constexpr float kNarrowFormTop = 110.0f;

const Place* narrow_of(const Place& p) {
    for (const NarrowPlace& n : kNarrow)
        if (n.wide == &p) return &n.narrow;
    return nullptr;
}

// ---- Putting things there -------------------------------------------------------------------

RectTransform* rect_of(GameObject* object) { return object ? object->get_component<RectTransform>() : nullptr; }

void place(GameObject* object, const Place& p, const Place* narrow) {
    RectTransform* rect = rect_of(object);
    if (!rect) return;
    rect->anchor_min = rect->anchor_max = rect->pivot = p.anchor;
    rect->anchored_position = p.position;
    rect->size_delta = p.size;
    if (narrow) rect->narrow = RectTransform::Placement{narrow->anchor, narrow->anchor, narrow->anchor, narrow->position, narrow->size};
    else rect->narrow.reset();
}

void place(GameObject* object, const Place& p) { place(object, p, narrow_of(p)); }

// Makes a child fill its parent.
void fill(GameObject* object) {
    RectTransform* rect = rect_of(object);
    if (!rect) return;
    rect->anchor_min = {0.0f, 0.0f};
    rect->anchor_max = {1.0f, 1.0f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchored_position = {0.0f, 0.0f};
    rect->size_delta = {0.0f, 0.0f};
}

void paint_face(GameObject* object, const Color& face) {
    if (Image* image = object ? object->get_component<Image>() : nullptr) image->color = face;
}

// A button in its place with its face, its caption filling it at a font size.
void place_button(GameObject* button, const Place& p, int caption_size, const Color& face, const Place* narrow) {
    place(button, p, narrow);
    if (!button) return;
    paint_face(button, face);
    if (GameObject* caption = button->find_child("Label")) {
        fill(caption);
        if (Text* text = caption->get_component<Text>()) text->font_size = caption_size;
    }
}

void place_button(GameObject* button, const Place& p, int caption_size, const Color& face) {
    place_button(button, p, caption_size, face, narrow_of(p));
}

void place_label(Text* text, const Place& p, int font_size) {
    if (!text) return;
    place(text->game_object(), p);
    text->font_size = font_size;
}

// The square picture under an element the painter draws round.
void drop_backing(GameObject* object) {
    if (Image* image = object ? object->get_component<Image>() : nullptr) image->set_enabled(false);
}

void place_driving_panel(GameObject* panel, const std::string& prefix) {
    if (!panel) return;
    place_button(panel->find_child(prefix + "accelerate"), kGo, 28, kGoFace);
    place_button(panel->find_child(prefix + "brake"), kBrake, 26, kBrakeFace);
    place_button(panel->find_child(prefix + "left"), kSteerLeft, 40, kSteerFace);
    place_button(panel->find_child(prefix + "right"), kSteerRight, 40, kSteerFace);
}

// A caption on a button that has none: a child "Label" in a part of it.
Text* caption(GameObject* button, const std::string& name, const std::string& text, int size, float top, float bottom) {
    GameObject* object = GameObject::create(name, button);
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = {0.0f, top};
    rect->anchor_max = {1.0f, bottom};
    rect->size_delta = {0.0f, 0.0f};
    auto* label = object->add_component<Text>();
    label->text = text;
    label->font_size = size;
    return label;
}

// A form button the level has not opened yet looks it.
void lock_look(GameObject* button) {
    paint_face(button, kLockedFace);
    if (GameObject* caption = button->find_child("Label")) {
        if (Text* text = caption->get_component<Text>()) text->color = kLockedCaption;
        // The caption keeps clear of the padlock.
        if (RectTransform* rect = rect_of(caption)) rect->size_delta = {-kPadlock, 0.0f}, rect->anchored_position = {-kPadlock / 2.0f, 0.0f};
    }
    GameObject* lock = GameObject::create("Padlock", button);
    auto* rect = lock->add_component<RectTransform>();
    rect->anchor_min = rect->anchor_max = rect->pivot = {1.0f, 0.5f};
    rect->anchored_position = {-6.0f, 0.0f};
    rect->size_delta = {kPadlock, kPadlock};
    static const Sprite sprite{"padlock", {1.0f, 1.0f, 1.0f, 1.0f}, icons::padlock()};
    lock->add_component<Image>()->sprite = &sprite;
}

// The weapon buttons: "Fire" on the fire button; on the change button the chosen weapon's
// picture (WeaponController swaps it) on a dark plate, its name under it, and a click.
void dress_weapon_buttons(const LevelFrame& frame, AudioSystem& sounds) {
    const CombatRig& combat = frame.combat;
    if (GameObject* fire = combat.fireButton) {
        place_button(fire, kWeaponFire, 26, kFireFace);
        caption(fire, "Label", "Fire", 26, 0.0f, 1.0f);
    }
    GameObject* change = combat.weaponButton;
    if (!change) return;
    // The plate is drawn under the see-through picture: the button becomes its child.
    GameObject* plate = GameObject::create("WeaponPlate", change->parent());
    plate->add_component<RectTransform>();
    place(plate, kWeaponChange);
    plate->add_component<Image>()->color = kWeaponPlate;
    change->transform()->set_parent(plate->transform(), false);
    fill(change);
    paint_face(change, {1.0f, 1.0f, 1.0f, 1.0f});
    Text* name = caption(change, "WeaponName", "", 22, 0.72f, 1.0f);
    auto* shows = change->add_component<WeaponCaption>();
    shows->weapons = combat.weapons;
    shows->label = name;
    shows->names.assign(std::begin(kWeaponNames), std::end(kWeaponNames));
    auto* click = change->add_component<AudioSource>();
    const AudioClip* clip = sounds.clip(clip_names::kWeaponChange);
    Ref<AudioSource> source = click;
    change->get_component<Button>()->add_listener([source, clip] {
        if (AudioSource* s = source.get()) s->play_one_shot(clip);
    });
}

}  // namespace

void lay_out_level(const LevelFrame& frame, AudioSystem& sounds) {
    const PlayerRig& rig = frame.rig;

    place(frame.timePanel, kClock);
    if (frame.clockLabel) {
        fill(frame.clockLabel->game_object());
        frame.clockLabel->font_size = 34;
    }
    GameObject* hud = rig.hitText ? rig.hitText->game_object()->parent() : nullptr;
    if (hud) place(hud->find_child("HealthBarBack"), kHealthBar);
    for (size_t i = 0; i < rig.formButtons.size(); ++i) {
        if (!rig.formButtons[i]) continue;
        GameObject* button = rig.formButtons[i]->game_object();
        const float step = kFormStep * static_cast<float>(i);
        const Place narrow{kTopLeft, {kMargin, kNarrowFormTop + step}, kFormButton};
        place_button(button, {kTopLeft, {kMargin, kFormTop + step}, kFormButton}, 22, kFormFace, &narrow);
        // The button names its form after "btn_".
        if (rig.controller && rig.controller->form_locked(button->name().substr(4))) lock_look(button);
    }

    place_button(frame.pauseButton, kPause, 26, kPauseFace);
    place_label(rig.levelText, kLevelText, 26);
    place_label(rig.taskText, kTaskText, 22);
    if (rig.unlockText) place_label(rig.unlockText->get_component<Text>(), kNotice, 30);
    place(frame.flightReadout, kFlightReadout);
    place(frame.killNotice, kKillNotice);
    place(frame.edgeWarning, kTurnBack);

    place_label(rig.hitText, kHitText, 34);
    place(rig.mapplayer, kMinimap);
    drop_backing(rig.mapplayer);

    place(rig.joystickObject, kJoystick);
    drop_backing(rig.joystickObject);
    place(rig.leopardJoystickObject, kLeopardStick);
    drop_backing(rig.leopardJoystickObject);
    place_driving_panel(rig.vehiclePanel, "btn_");
    place_driving_panel(rig.bikePanel, "btn_bike_");

    if (rig.rocketButton) place_button(rig.rocketButton->game_object(), kRocket, 26, kRocketFace);
    place_button(rig.takeoffButton, kFly, 26, kFlightFace);
    place_button(rig.landingButton, kFly, 26, kFlightFace);
    if (rig.hoverButton) {
        GameObject* hover = rig.hoverButton->game_object();
        place_button(hover, {kTop, {0.0f, 0.0f}, kFly.size}, 22, kFlightFace);  // "Hover off" fits
        // Above landing: its bottom edge a gap over landing's top edge.
        if (RectTransform* rect = rect_of(hover)) {
            rect->pivot = {0.5f, 1.0f};
            rect->anchored_position = {0.0f, -kHoverGap};
        }
    }
    dress_weapon_buttons(frame, sounds);
}
