#include "platform/standins/weapons.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/systems/effects.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "platform/core/random.h"
#include "platform/scene/facades.h"

// ---- Launcher ---------------------------------------------------------------------------

void WeaponLauncher::preset(WeaponKind kind) {
    struct Preset {
        const char* name;
        float interval;
        int count;
        float spread;
        float speed;
        float range;
        int damage;
        float blast_radius;
        float blast_force;
    };
    // Rows follow the order of WeaponKind, because the kind's value is the index; a new kind needs
    // a row at the matching place. Only rows with a blast radius above 0 explode on impact.
    static const Preset presets[] = {
        {"Machine gun", 0.1f, 1, 1.5f, 150.0f, 200.0f, 10, 0.0f, 0.0f},
        {"Cannon", 1.0f, 1, 0.0f, 80.0f, 300.0f, 50, 0.0f, 0.0f},
        {"Missile pod", 1.5f, 3, 4.0f, 40.0f, 250.0f, 40, 2.5f, 5.0f},
        {"Area blast", 2.5f, 1, 0.0f, 30.0f, 150.0f, 100, 8.0f, 15.0f},
    };
    const Preset& p = presets[static_cast<int>(kind)];
    weapon_name = p.name;
    fire_interval = p.interval;
    projectiles_per_shot = p.count;
    spread = p.spread;
    projectile_speed = p.speed;
    projectile_range = p.range;
    damage = p.damage;
    blast_radius = p.blast_radius;
    blast_force = p.blast_force;
}

void WeaponLauncher::shoot() {
    Engine& engine = this->engine();
    const double now = engine.time();
    if (now + 1e-7 < next_shot_) return;
    next_shot_ = now + fire_interval;
    ++shots_;
    if (AudioSource* source = audio.get()) source->play_one_shot(sound);

    const Transform* muzzle = transform();
    const Vector3 origin = muzzle->position();
    const Quaternion aim = muzzle->rotation();
    if (muzzle_flash) {
        if (GameObject* flash = engine.instantiate(*muzzle_flash, origin, aim)) engine.destroy(flash, flash_lifetime);
        engine.log().info("firebuttonin");
        tell_listeners();
    }
    if (!projectile) return;
    GameObject* shooter = shooter_of ? shooter_of() : nullptr;
    for (int i = 0; i < projectiles_per_shot; ++i) {
        const float yaw = spread > 0.0f ? engine.random().range(-spread, spread) : 0.0f;
        const float pitch = spread > 0.0f ? engine.random().range(-spread, spread) : 0.0f;
        const Quaternion direction = aim * math::euler(Vector3(pitch, yaw, 0.0f));
        GameObject* copy = engine.instantiate(*projectile, origin, direction);
        if (copy) {
            Projectile* p = copy->get_component<Projectile>();
            if (!p) p = copy->add_component<Projectile>();
            p->velocity = direction * math::kForward * projectile_speed;
            p->damage = damage;
            p->range = projectile_range;
            p->blast_radius = blast_radius;
            p->blast_force = blast_force;
            p->blast_effect = blast_effect;
            p->impact_effect = impact_effect;
            p->impact_lifetime = impact_lifetime;
            p->shooter = shooter;
        }
        engine.log().info("firebuttonin2");
        tell_listeners();
    }
}

void WeaponLauncher::tell_listeners() {
    // By index: a listener may add another.
    for (size_t i = 0; i < shot_listeners_.size(); ++i) shot_listeners_[i]();
}

// ---- Projectile -------------------------------------------------------------------------

void Projectile::update() {
    Engine& engine = this->engine();
    const float dt = engine.delta_time();
    const float speed = glm::length(velocity);
    if (dt <= 0.0f || speed <= 0.0f) return;
    Transform* t = transform();
    const Vector3 from = t->position();
    const float step = std::min(speed * dt, range - travelled_);
    // The sweep reaches a little past this frame's end: a target face exactly there is hit
    // now, not missed by the next sweep, which would start on it.
    constexpr float kOverlap = 0.01f;
    RaycastHit hit;
    if (Physics::raycast(engine, from, velocity, hit, step + kOverlap, shooter.get())) {
        t->set_position(hit.point);
        if (blast_radius > 0.0f) {
            if (blast_effect)
                if (GameObject* effect = engine.instantiate(*blast_effect, hit.point, math::identity()))
                    engine.destroy(effect, 1.0f);
            Weapons::area_damage(engine, hit.point, blast_radius, damage, blast_force);
        } else {
            // A little off the struck face, so the sparks are not drawn inside it.
            if (impact_effect)
                if (GameObject* effect = engine.instantiate(*impact_effect, hit.point + hit.normal * 0.1f, math::identity()))
                    engine.destroy(effect, impact_lifetime);
            if (WeaponTarget* target = Weapons::target_of(hit.game_object)) target->ApplyDamage(damage);
        }
        engine.destroy(game_object());
        set_enabled(false);  // never hits twice, even before its removal
        return;
    }
    t->set_position(from + velocity / speed * step);
    travelled_ += step;
    if (travelled_ >= range) engine.destroy(game_object());
}

// ---- Damage -----------------------------------------------------------------------------

namespace Weapons {

// Starts at the hit object itself and climbs, so a collider on a child part counts for the target
// above it. A null hit skips the loop and gives nullptr.
WeaponTarget* target_of(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent())
        if (WeaponTarget* d = o->get_component<WeaponTarget>()) return d;
    return nullptr;
}

void area_damage(const Vector3& center, float radius, int damage, float force) {
    // Without a current engine there is no world to search, so the call does nothing.
    if (Engine::exists()) area_damage(Engine::current(), center, radius, damage, force);
}

// Works in three passes: collect the distinct targets and bodies, push the bodies, then deal
// damage. Collecting first keeps the search results apart from whatever the damage calls change in
// the scene.
void area_damage(Engine& engine, const Vector3& center, float radius, int damage, float force) {
    // Each target with the component that carries it, so one removed meanwhile is skipped.
    struct Struck {
        Ref<Component> owner;
        WeaponTarget* target;
    };
    std::vector<Struck> targets;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> touching;
    Physics::overlap_sphere(engine, center, radius, touching);
    for (Collider* collider : touching) {
        if (WeaponTarget* d = target_of(collider->game_object())) {
            // A target with several colliders in range turns up once for each; this check makes it
            // take the damage a single time.
            const bool seen = std::any_of(targets.begin(), targets.end(), [d](const Struck& s) { return s.target == d; });
            // WeaponTarget is not a Component itself, so the cast finds the component side of the
            // same object. The Ref to it is what shows later whether the raw target pointer may
            // still be used.
            if (!seen) targets.push_back({Ref<Component>(dynamic_cast<Component*>(d)), d});
        }
        if (Rigidbody* body = collider->attached_rigidbody(); body && force > 0.0f)
            if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    // Pushed before any damage is dealt: these are raw pointers, and ApplyDamage runs game code
    // that may remove objects. Each body appears once, so several colliders do not multiply the
    // force.
    for (Rigidbody* body : bodies) body->add_explosion_force(force, center, radius, 0.5f);
    // A target's death hides it (and may hide others): each is damaged only while it stands.
    for (const Struck& s : targets)
        if (Component* owner = s.owner.get(); owner && owner->game_object()->active_in_hierarchy())
            s.target->ApplyDamage(damage);
}

// ---- Templates --------------------------------------------------------------------------

namespace {
// Copies of removed projectiles, flashes and blasts kept for the next ones, more than a
// launcher has out at once: a machine gun's tracers live 1.3 s at ten a second, a pod's
// missiles up to 6 s at two a second, a blast 1 s.
constexpr size_t kKeptProjectiles = 24;
constexpr size_t kKeptFlashes = 4;  // shared by the four launchers
constexpr size_t kKeptBlasts = 6;   // shared by the two that explode
// A pool keeps objects, not copies (Prefab::keep_removed): a copy is its root and its parts,
// at most this many (a missile with its body and flame, a blast with its fire and core).
constexpr size_t kProjectileObjects = 3;
constexpr size_t kFlashObjects = 2;
constexpr size_t kBlastObjects = 3;

// Makes and removes copies of a template while the level loads, so that its pool is full
// before the first shot. They are made far below the level and removed before any frame
// runs them.
void fill_pool(Engine& engine, const Prefab& prefab, size_t copies) {
    for (size_t i = 0; i < copies; ++i)
        if (GameObject* copy = engine.instantiate(prefab, Vector3(0.0f, -50000.0f, 0.0f), math::identity()))
            engine.destroy(copy);
}
}  // namespace

const Prefab& projectile_template() {
    static const Prefab prefab{"Projectile", [] {
                                   GameObject* root = GameObject::create("Projectile");
                                   root->add_component<Projectile>();
                                   return root;
                               },
                               kKeptProjectiles * kProjectileObjects};
    return prefab;
}

namespace {

// A glowing part of an effect: a mesh of size at a place, lit by itself, turned to lie along
// the forward axis when along_z.
MeshRenderer* glow(GameObject* parent, const char* name, PrimitiveMesh mesh, const Vector3& at, const Vector3& size,
                   const Color& color, bool along_z = false) {
    GameObject* part = GameObject::create(name, parent);
    part->transform()->set_local_position(at);
    part->transform()->set_local_scale(size);
    // The quarter turn about X lays the mesh's Y axis along Z. The size is still given in the
    // mesh's own axes, so its Y value sets the length along the flight direction.
    if (along_z) part->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    auto* renderer = part->add_component<MeshRenderer>();
    renderer->mesh = mesh;
    renderer->color = color;
    renderer->emission = 1.0f;
    return renderer;
}

// What each kind's projectile looks like in flight: a long bright tracer, a glowing shell, a
// small missile with its flame, a ball of energy.
GameObject* dressed_projectile(WeaponKind kind) {
    GameObject* root = GameObject::create("Projectile");
    root->add_component<Projectile>();
    switch (kind) {
        case WeaponKind::MachineGun:
            glow(root, "tracer", PrimitiveMesh::Capsule, {0.0f, 0.0f, -1.0f}, {0.34f, 2.6f, 0.34f}, {1.0f, 0.92f, 0.45f, 1.0f}, true);
            break;
        case WeaponKind::Cannon:
            glow(root, "shell", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(0.45f), {1.0f, 0.62f, 0.2f, 1.0f});
            glow(root, "trail", PrimitiveMesh::Capsule, {0.0f, 0.0f, -0.9f}, {0.28f, 1.8f, 0.28f}, {1.0f, 0.5f, 0.15f, 0.6f}, true);
            break;
        case WeaponKind::MissilePod: {
            MeshRenderer* body = glow(root, "missile", PrimitiveMesh::Cylinder, {0.0f, 0.0f, 0.0f}, {0.18f, 0.7f, 0.18f},
                                      {0.8f, 0.8f, 0.82f, 1.0f}, true);
            body->emission = 0.0f;
            glow(root, "flame", PrimitiveMesh::Sphere, {0.0f, 0.0f, -0.5f}, Vector3(0.5f), {1.0f, 0.7f, 0.25f, 1.0f})
                ->game_object()->add_component<Flicker>();
            break;
        }
        case WeaponKind::AreaBlast:
            glow(root, "orb", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(0.9f), {0.5f, 0.9f, 1.0f, 1.0f});
            glow(root, "halo", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(1.6f), {0.4f, 0.75f, 1.0f, 0.35f})
                ->game_object()->add_component<Flicker>();
            break;
    }
    return root;
}

}  // namespace

const Prefab& projectile_template(WeaponKind kind) {
    static const Prefab prefabs[] = {
        {"Projectile", [] { return dressed_projectile(WeaponKind::MachineGun); }, kKeptProjectiles * kProjectileObjects},
        {"Projectile", [] { return dressed_projectile(WeaponKind::Cannon); }, kKeptProjectiles * kProjectileObjects},
        {"Projectile", [] { return dressed_projectile(WeaponKind::MissilePod); }, kKeptProjectiles * kProjectileObjects},
        {"Projectile", [] { return dressed_projectile(WeaponKind::AreaBlast); }, kKeptProjectiles * kProjectileObjects},
    };
    return prefabs[static_cast<int>(kind)];
}

const Prefab& muzzle_flash_template() {
    static const Prefab prefab{"MuzzleFlash", [] {
                                   GameObject* flash = GameObject::create("MuzzleFlash");
                                   glow(flash, "flash", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.3f}, Vector3(0.7f),
                                        {1.0f, 0.9f, 0.5f, 0.9f});
                                   auto* burst = flash->add_component<Burst>();
                                   burst->seconds = 0.05f;
                                   burst->from_scale = 0.6f;
                                   burst->fade_from = 0.5f;
                                   burst->begin();
                                   return flash;
                               },
                               kKeptFlashes * kFlashObjects};
    return prefab;
}

const Prefab& blast_template() {
    static const Prefab prefab{"Blast", [] {
                                   GameObject* blast = GameObject::create("Blast");
                                   glow(blast, "fire", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(4.0f),
                                        {1.0f, 0.55f, 0.15f, 0.9f});
                                   glow(blast, "core", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(2.0f),
                                        {1.0f, 0.95f, 0.7f, 1.0f});
                                   auto* burst = blast->add_component<Burst>();
                                   burst->seconds = 0.7f;
                                   burst->from_scale = 0.2f;
                                   burst->fade_from = 0.35f;
                                   burst->begin();
                                   return blast;
                               },
                               kKeptBlasts * kBlastObjects};
    return prefab;
}

GameObject* make_launcher(WeaponKind kind, const std::string& name, GameObject* parent) {
    // A parent decides the engine, so the launcher ends up in the same engine as the object it
    // hangs on; the current engine is used only without a parent.
    return make_launcher(parent ? parent->engine() : Engine::current(), kind, name, parent);
}

GameObject* make_launcher(Engine& engine, WeaponKind kind, const std::string& name, GameObject* parent) {
    GameObject* object = engine.create_object(name, parent);
    WeaponLauncher* launcher = object->add_component<WeaponLauncher>();
    launcher->preset(kind);
    launcher->projectile = &projectile_template(kind);
    launcher->muzzle_flash = &muzzle_flash_template();
    launcher->blast_effect = &blast_template();
    fill_pool(engine, *launcher->projectile, kKeptProjectiles);
    fill_pool(engine, *launcher->muzzle_flash, kKeptFlashes / 4);
    if (launcher->blast_radius > 0.0f) fill_pool(engine, *launcher->blast_effect, kKeptBlasts / 2);
    return object;
}

}  // namespace Weapons
