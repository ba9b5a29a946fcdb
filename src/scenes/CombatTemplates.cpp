/*
 * Builds the objects of combat: templates for rockets, explosions, wrecks, cars, targets and
 * strike effects, and the weapons and buttons of the player's rig. Each template is a
 * function-local static made on the first request, so its address stays good for the rest of the
 * run and components keep bare pointers to it. arm_player_rig hangs rocket launchers on the forms,
 * wires four weapons through lists that share one index, and fills the copy pools last. Shots
 * travel from a launcher back to the RoboTransformControler, while the two buttons drive the
 * WeaponController. The rig's forms and controls must exist before it runs, and an engine must be
 * current.
 */
#include "scenes/CombatTemplates.h"

#include <string>

#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "combat/Rocketbombing.h"
#include "combat/WeaponController.h"
#include "content/effects.h"
#include "content/icons.h"
#include "content/sounds.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/standins/weapons.h"
#include "player/RoboTransformControler.h"
#include "scenes/PlayerRig.h"
#include "state/Tags.h"

namespace {
// Looks the clip up in the current engine's AudioSystem on every call and caches nothing, so it
// follows whichever engine is running when a copy or a rig is built.
const AudioClip* sound(const char* name) { return Engine::current().service<AudioSystem>().clip(name); }
}  // namespace

namespace CombatTemplates {

// The last argument of the Prefab counts objects, not copies: 48 rockets of 7 objects each make
// 336. If dress_rocket comes to add or drop an object, kRocketObjects has to follow, or the pool
// holds a different number of rockets than planned.
const Prefab& Rocket() {
    static const Prefab prefab{"Rocket", [] {
                                   GameObject* rocket = GameObject::create("Rocket");
                                   Rigidbody* body = rocket->add_component<Rigidbody>();
                                   // The mass matters against kTrafficCarMass: a rocket at 60 m/s
                                   // that shares its momentum with a 5 kg car keeps 60 * 1 / (1 +
                                   // 5) = 10 m/s. Changing either mass changes how fast a rocket
                                   // flies on.
                                   body->mass = 1.0f;
                                   body->use_gravity = false;
                                   auto* shape = rocket->add_component<CapsuleCollider>();
                                   shape->radius = 0.15f;
                                   shape->height = 0.8f;
                                   // Axis 2 is z, the forward axis, so the long side of the
                                   // capsule lies along the flight.
                                   shape->direction = 2;
                                   auto* checker = rocket->add_component<RocketColisionChecker>();
                                   checker->bulletCarExplosion = &CarExplosion();
                                   checker->dummyCar = &Wreck();
                                   effects::dress_rocket(rocket);
                                   auto* puff = rocket->add_component<ImpactPuff>();
                                   puff->puff = &Puff();
                                   // The same tag that TrafficCar sets on its object; the two must
                                   // change together for the puff to tell a car from anything
                                   // else.
                                   puff->quiet_tag = Tags::TrafficCar;
                                   // The removal is ordered as part of the build, so the code that
                                   // fires a rocket does not have to time it.
                                   destroy(rocket, kRocketLifetime);
                                   return rocket;
                               },
                               kKeptRockets};
    return prefab;
}

const Prefab& CarExplosion() {
    static const Prefab prefab{"CarExplosion", [] {
                                   GameObject* effect = GameObject::create("CarExplosion");
                                   // The looks and the removal below take the same lifetime, so
                                   // the effect and its object end together; change the constant
                                   // rather than one of the two uses.
                                   effects::dress_explosion(effect, kExplosionLifetime, sound(clip_names::kExplosion));
                                   destroy(effect, kExplosionLifetime);
                                   return effect;
                               },
                               kKeptExplosions};
    return prefab;
}

// One root and five pieces make the six objects of kWreckObjects, and 16 wrecks keep 96. A piece
// added to the table needs that constant raised as well.
const Prefab& Wreck() {
    static const Prefab prefab{"DummyCar", [] {
                                   GameObject* root = GameObject::create("DummyCar");
                                   // The root and each piece fly off on bodies of their own when
                                   // the car is hit; made with the copy, they come from its pool.
                                   root->add_component<Rigidbody>();
                                   struct Piece {
                                       const char* name;
                                       Vector3 at;
                                   };
                                   // Positions are local to the root, with z forward: the hood
                                   // sits at 1.4 and the trunk at -1.5. The doors at 0.9 to either
                                   // side match half the 1.8 width of the traffic car's box, so
                                   // they start at its flanks.
                                   static const Piece pieces[] = {
                                       {"Body", {0.0f, 0.6f, 0.0f}},     {"Hood", {0.0f, 1.0f, 1.4f}},
                                       {"Door_L", {-0.9f, 0.7f, 0.0f}}, {"Door_R", {0.9f, 0.7f, 0.0f}},
                                       {"Trunk", {0.0f, 1.0f, -1.5f}},
                                   };
                                   for (const Piece& p : pieces) {
                                       GameObject* piece = GameObject::create(p.name, root);
                                       piece->transform()->set_local_position(p.at);
                                       // The name goes to the dressing as well as to the object,
                                       // so renaming a piece here has to agree with what
                                       // dress_wreck_piece expects.
                                       effects::dress_wreck_piece(piece, p.name, RocketColisionChecker::kPieceLifetime,
                                                                  sound(clip_names::kDebris));
                                       piece->add_component<Rigidbody>();
                                   }
                                   // Unlike a rocket or an explosion, the root gets no timed
                                   // removal here; the piece lifetime is handed to the pieces
                                   // alone.
                                   return root;
                               },
                               kKeptWreckObjects};
    return prefab;
}

const Prefab& TrafficCar() {
    static const Prefab prefab{"TrafficCar", [] {
                                   GameObject* car = GameObject::create("TrafficCar");
                                   car->set_tag(Tags::TrafficCar);
                                   car->add_component<Rigidbody>()->mass = kTrafficCarMass;
                                   auto* box = car->add_component<BoxCollider>();
                                   box->size = Vector3(1.8f, 1.4f, 4.0f);
                                   // Half the height of 1.4 puts the bottom of the box at y = 0,
                                   // so a car is placed by the point where it stands on the road.
                                   box->center = Vector3(0.0f, 0.7f, 0.0f);
                                   car->add_component<DamageManager>();
                                   return car;
                               }};
    return prefab;
}

// Has no Rigidbody, so physics does not move it. The box is 2 on every side and centred at y = 1,
// so it too stands on its origin.
const Prefab& Target() {
    static const Prefab prefab{"Target", [] {
                                   GameObject* target = GameObject::create("Target");
                                   auto* box = target->add_component<BoxCollider>();
                                   box->size = Vector3(2.0f);
                                   box->center = Vector3(0.0f, 1.0f, 0.0f);
                                   target->add_component<DamageManager>();
                                   return target;
                               }};
    return prefab;
}

const Prefab& Sparks() {
    static const Prefab prefab{"Sparks", [] {
                                   GameObject* effect = GameObject::create("Sparks");
                                   effects::dress_sparks(effect);
                                   return effect;
                               },
                               32 * 10};
    return prefab;
}

const Prefab& Puff() {
    static const Prefab prefab{"Puff", [] {
                                   GameObject* effect = GameObject::create("Puff");
                                   effects::dress_puff(effect);
                                   return effect;
                               },
                               16 * 5};
    return prefab;
}

// Names no count of kept objects, unlike Sparks and Puff, and is left out of the pools filled in
// arm_player_rig.
const Prefab& Splash() {
    static const Prefab prefab{"Splash", [] {
        GameObject* effect = GameObject::create("Splash");
        effects::dress_splash(effect, sound(clip_names::kSplash));
        return effect;
    }};
    return prefab;
}

}  // namespace CombatTemplates

namespace {

// A weapon's picture on the change button.
Sprite weapon_sprite(const char* name, int index) {
    Sprite sprite;
    sprite.name = name;
    // The picture is chosen by index alone; the name plays no part in it, so both arguments must
    // mean the same weapon.
    sprite.texture = icons::weapon(index);
    return sprite;
}

GameObject* hud_button(const std::string& name, GameObject* parent, const Vector2& position, float size) {
    GameObject* object = GameObject::create(name, parent);
    auto* rect = object->add_component<RectTransform>();
    // Anchor and pivot are both the bottom-right corner, as y grows downwards here. Negative
    // positions therefore move the button left and up: at (-180, -40) with size 120 it covers 180
    // to 300 from the right edge and 40 to 160 from the bottom.
    rect->anchor_min = rect->anchor_max = rect->pivot = Vector2(1.0f, 1.0f);
    rect->anchored_position = position;
    rect->size_delta = Vector2(size);
    object->add_component<Image>()->color = {0.8f, 0.3f, 0.2f, 0.85f};
    object->add_component<Button>();
    return object;
}

}  // namespace

CombatRig arm_player_rig(const PlayerRig& rig) {
    // Static because the rig and the WeaponController keep pointers to these sprites beyond this
    // call. The four tables here are parallel: index 1 is the cannon in each, so a reordering has
    // to be made in all of them.
    static const Sprite sprites[4] = {weapon_sprite("weapon_machinegun", 0), weapon_sprite("weapon_cannon", 1),
                                      weapon_sprite("weapon_missilepod", 2), weapon_sprite("weapon_blast", 3)};
    static const char* const shot_sounds[4] = {clip_names::kGunshot, clip_names::kCannon, clip_names::kMissiles,
                                               clip_names::kBlast};
    static const char* const model_names[4] = {"robotgun", "robotcannon", "robotmissilepod", "robotblaster"};
    static const WeaponKind kinds[4] = {WeaponKind::MachineGun, WeaponKind::Cannon, WeaponKind::MissilePod,
                                        WeaponKind::AreaBlast};
    CombatRig combat;

    for (size_t i = 0; i < rig.forms.size(); ++i) {
        // A form that is absent or has no nozzle is skipped, and its entry in combat.rockets stays
        // null, so readers must check. The index is the form's own, not a running count; the array
        // has five places, which bounds the number of forms.
        GameObject* nozzle = rig.forms[i] ? rig.forms[i]->find_child("rocketnozzle") : nullptr;
        if (!nozzle) continue;
        Rocketbombing* rockets = nozzle->add_component<Rocketbombing>();
        rockets->bullet = &CombatTemplates::Rocket();
        rockets->muzzlePoint = nozzle;
        combat.rockets[i] = rockets;
    }

    // A second checker beside the one each rocket carries, given the same explosion and wreck so
    // that a car destroyed through either looks alike.
    combat.checker = rig.controls->add_component<RocketColisionChecker>();
    combat.checker->bulletCarExplosion = &CombatTemplates::CarExplosion();
    combat.checker->dummyCar = &CombatTemplates::Wreck();

    WeaponController* weapons = rig.controls->add_component<WeaponController>();
    combat.weapons = weapons;
    // The weapon models become children of form 0 and are placed relative to it.
    GameObject* robot = rig.forms[0];
    for (size_t i = 0; i < 4; ++i) {
        // substr(7) cuts the "weapon_" prefix, so "weapon_cannon" gives "cannon" and the launcher
        // ends up with its sprite's name. A sprite name shorter than seven characters would make
        // substr throw.
        GameObject* launcher = Weapons::make_launcher(kinds[i], std::string("weapon_") + sprites[i].name.substr(7));
        combat.launchers[i] = launcher->get_component<WeaponLauncher>();
        combat.launchers[i]->sound = sound(shot_sounds[i]);
        combat.launchers[i]->audio = launcher->add_component<AudioSource>();
        combat.launchers[i]->impact_effect = &CombatTemplates::Sparks();
        combat.launchers[i]->impact_lifetime = effects::kSparksLifetime;
        // Every shot reaches the controller, and projectiles pass through the current form.
        Ref<RoboTransformControler> owner = rig.controller;
        // The listener holds a Ref and tests it at each shot, so a shot after the controller has
        // gone does nothing instead of reaching a dead object.
        combat.launchers[i]->add_shot_listener([owner] {
            if (RoboTransformControler* c = owner.get()) c->onfirewithweaponsystem();
        });
        // A function rather than a stored pointer, since current_obj changes when the player
        // transforms; it reads the form at the moment of the call, and gives null once the
        // controller is gone.
        combat.launchers[i]->shooter_of = [owner]() -> GameObject* {
            RoboTransformControler* c = owner.get();
            return c ? c->current_obj.get() : nullptr;
        };
        weapons->WeaponLists.push_back(launcher);
        GameObject* model = GameObject::create(model_names[i], robot);
        model->transform()->set_local_position(Vector3(0.6f, 1.2f, 0.4f));
        // Shows the first weapon's model alone. The change button below starts with sprites[0], so
        // the two agree at the start.
        model->set_active(i == 0);
        combat.robotWeapons[i] = model;
        weapons->roboweaponlist.push_back(model);
        combat.weaponSprites[i] = &sprites[i];
        // Launcher, model and sprite are pushed once per pass, so the three lists of the
        // controller stay in step and one index picks the same weapon in each.
        weapons->images.push_back(&sprites[i]);
    }

    GameObject* layer = rig.gameControls;
    Ref<WeaponController> controller = weapons;
    combat.fireButton = hud_button("btn_weaponfire", layer, Vector2(-180.0f, -40.0f), 120.0f);
    Button* fire = combat.fireButton->get_component<Button>();
    // Press and release form a pair: true begins the firing and false ends it, so a change to one
    // listener needs the matching change in the other.
    fire->add_press_listener([controller] { if (controller.get()) controller->onfireweapon(true); });
    fire->add_release_listener([controller] { if (controller.get()) controller->onfireweapon(false); });
    combat.weaponButton = hud_button("btn_changeweapon", layer, Vector2(-40.0f, -180.0f), 100.0f);
    combat.weaponButton->get_component<Image>()->sprite = &sprites[0];
    combat.weaponButton->get_component<Button>()->add_listener(
        [controller] { if (controller.get()) controller->changeweaponsystem(); });
    weapons->weaponsbuttons = combat.weaponButton;
    bind_control(combat.fireButton, DeviceAction::Weapon);
    bind_control(combat.weaponButton, DeviceAction::ChangeWeapon);

    // The level's combat copies are built in kept objects from the first shot on.
    Engine& engine = Engine::current();
    // These are the five templates that name a count of kept objects. A new template with such a
    // count has to be added here to have its pool filled at load.
    for (const Prefab* prefab : {&CombatTemplates::Rocket(), &CombatTemplates::CarExplosion(), &CombatTemplates::Wreck(),
                                 &CombatTemplates::Sparks(), &CombatTemplates::Puff()})
        engine.fill_copy_pool(*prefab);
    // Rockets, wrecks and their pieces in play at once, with room to spare.
    if (PhysicsSystem* physics = engine.physics()) physics->reserve(96, 96);
    // The result holds bare pointers and owns nothing; they are good only as long as the scene's
    // objects live.
    return combat;
}
