/*
 * Builds rockets, explosions, wreck pieces, sparks, puffs and splashes out of coloured primitives,
 * and runs two behaviours that go with them during play. The dress functions add parts to an
 * object and give those that change over time a Burst with its own duration, scales, fade start
 * and drift. ImpactPuff places a short-lived puff where its object touches something. Debris works
 * on top of the physics body: it adds a tumble, a bounce at a fixed floor height and a fade in
 * which the piece shrinks.
 */
#include "content/effects.h"

#include <algorithm>
#include <cmath>

#include "content/shapes.h"
#include "platform/scene/engine.h"
#include "platform/systems/effects.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"

namespace effects {

namespace {

// A part that lies along the forward axis (the primitives stand along Y).
MeshRenderer* along(GameObject* parent, const char* name, PrimitiveMesh mesh, float z, const Vector3& size, const Color& colour) {
    MeshRenderer* part = shapes::part(parent, name, mesh, {0.0f, 0.0f, z}, size, colour);
    // The quarter turn about x brings the part's y size along z, so a size of {0.3, 1.1, 0.3} is
    // thin across and long from front to back.
    part->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    return part;
}

MeshRenderer* glowing(MeshRenderer* mesh) {
    mesh->emission = 1.0f;
    return mesh;
}

// fade_from is a share of seconds, not a time: the fireball's 0.4 of 0.9 s is 0.36 s, the third of
// a second it stays whole.
Burst* burst(GameObject* object, float seconds, float from, float to, float fade_from, const Vector3& rise = Vector3(0.0f)) {
    auto* b = object->add_component<Burst>();
    b->seconds = seconds;
    b->from_scale = from;
    b->to_scale = to;
    b->fade_from = fade_from;
    b->rise = rise;
    // Kept last, so whatever begin reads of the fields is already this burst's and not a default.
    b->begin();
    return b;
}

}  // namespace

// Positive z is the front: the nose sits ahead of the middle, the fins, flame and tail behind it.
// Rocketbombing gives the rocket the muzzle's rotation and sends it along the muzzle's forward
// axis, so the nose leads.
void dress_rocket(GameObject* rocket) {
    along(rocket, "rocketbody", PrimitiveMesh::Cylinder, 0.0f, {0.3f, 1.1f, 0.3f}, {0.88f, 0.88f, 0.9f, 1.0f});
    shapes::part(rocket, "nose", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.55f}, {0.3f, 0.3f, 0.45f}, {0.85f, 0.12f, 0.08f, 1.0f});
    shapes::part(rocket, "fins", PrimitiveMesh::Box, {0.0f, 0.0f, -0.45f}, {0.7f, 0.06f, 0.25f}, {0.25f, 0.25f, 0.28f, 1.0f});
    shapes::part(rocket, "fins2", PrimitiveMesh::Box, {0.0f, 0.0f, -0.45f}, {0.06f, 0.7f, 0.25f}, {0.25f, 0.25f, 0.28f, 1.0f});
    MeshRenderer* flame = glowing(along(rocket, "flame", PrimitiveMesh::Capsule, -0.95f, {0.42f, 0.9f, 0.42f}, kRocketFlame));
    flame->game_object()->add_component<Flicker>()->amount = 0.25f;
    glowing(along(rocket, "tail", PrimitiveMesh::Cylinder, -3.3f, {0.26f, 4.0f, 0.26f}, {1.0f, 0.5f, 0.12f, 0.5f}));
}

// Of the parts, the smoke alone scales with lifetime: 2 s gives 1.8 s of smoke. The others have
// fixed times, the longest being a puff's 1 s, so an effect removed sooner than that would lose
// them while they still show.
void dress_explosion(GameObject* effect, float lifetime, const AudioClip* sound) {
    const Vector3 middle{0.0f, 1.5f, 0.0f};
    // The fireball swells fast and stays whole for a third of a second, then burns out into
    // the smoke, which rises and thins out over the whole lifetime; a glow round the fireball
    // lights the street for a moment.
    MeshRenderer* fire = glowing(shapes::part(effect, "fireball", PrimitiveMesh::Sphere, middle, Vector3(7.0f), kFireball));
    burst(fire->game_object(), 0.9f, 0.25f, 1.0f, 0.4f, {0.0f, 2.0f, 0.0f});
    // Puffs round it in hotter and duller oranges, out of step: a fireball, not a ball.
    const struct {
        Vector3 at;
        float size, seconds;
        Color colour;
    } puffs[] = {{{1.8f, 0.9f, 0.4f}, 4.2f, 0.8f, {1.0f, 0.64f, 0.14f, 1.0f}},
                 {{-1.7f, 0.5f, 0.8f}, 3.8f, 0.7f, {0.95f, 0.32f, 0.05f, 1.0f}},
                 {{0.3f, 2.0f, -0.9f}, 4.0f, 1.0f, {1.0f, 0.76f, 0.3f, 1.0f}},
                 {{-0.6f, -0.3f, -1.8f}, 3.4f, 0.75f, {0.9f, 0.38f, 0.08f, 1.0f}}};
    for (const auto& puff : puffs) {
        MeshRenderer* p = glowing(shapes::part(effect, "puff", PrimitiveMesh::Sphere, middle + puff.at, Vector3(puff.size), puff.colour));
        burst(p->game_object(), puff.seconds, 0.2f, 1.0f, 0.35f, {0.0f, 2.4f, 0.0f});
    }
    MeshRenderer* core = glowing(shapes::part(effect, "core", PrimitiveMesh::Sphere, middle, Vector3(4.0f), {1.0f, 0.85f, 0.4f, 1.0f}));
    burst(core->game_object(), 0.5f, 0.3f, 1.0f, 0.3f, {0.0f, 2.0f, 0.0f});
    MeshRenderer* halo = glowing(shapes::part(effect, "glow", PrimitiveMesh::Sphere, middle, Vector3(11.0f), {1.0f, 0.6f, 0.2f, 0.35f}));
    burst(halo->game_object(), 0.4f, 0.3f, 1.0f, 0.1f);
    MeshRenderer* smoke = shapes::part(effect, "smoke", PrimitiveMesh::Sphere, middle, Vector3(8.0f), {0.32f, 0.3f, 0.29f, 0.65f});
    // Gone a little before the effect's removal: nothing vanishes at once.
    burst(smoke->game_object(), lifetime * 0.9f, 0.15f, 1.4f, 0.3f, {0.0f, 2.0f, 0.0f});
    if (sound) {
        auto* source = effect->add_component<AudioSource>();
        source->clip = sound;
        // The effect carries its own sound, so the code that places it has no sound call to make.
        source->play_on_awake = true;
    }
}

void dress_wreck_piece(GameObject* piece, const std::string& name, float lifetime, const AudioClip* clatter) {
    struct Look {
        const char* name;
        Vector3 size;
        Color colour;
    };
    const Color charred{0.16f, 0.15f, 0.14f, 1.0f}, burnt{0.38f, 0.12f, 0.07f, 1.0f}, panel{0.3f, 0.3f, 0.32f, 1.0f};
    const Look looks[] = {{"Body", {1.7f, 0.6f, 3.6f}, charred}, {"Hood", {1.5f, 0.12f, 1.1f}, burnt},
                          {"Door_L", {0.1f, 0.7f, 1.2f}, panel},  {"Door_R", {0.1f, 0.7f, 1.2f}, panel},
                          {"Trunk", {1.4f, 0.12f, 0.8f}, burnt}};
    const Look* look = nullptr;
    for (const Look& l : looks)
        if (name == l.name) look = &l;
    // The name is compared whole and with its case. A piece that matches no entry keeps its scale
    // and gets neither a mesh nor a Debris.
    if (!look) return;
    piece->transform()->set_local_scale(look->size);
    auto* mesh = piece->add_component<MeshRenderer>();
    mesh->mesh = PrimitiveMesh::Box;
    mesh->color = look->colour;
    auto* debris = piece->add_component<Debris>();
    // destroycar removes its pieces after kPieceLifetime; a longer lifetime here would have them
    // vanish before the fade is over.
    debris->lifetime = lifetime;
    // The piece's position is its middle, which rests half the box's height above the floor: 0.3
    // for the body's 0.6, 0.06 for the hood's 0.12.
    debris->half_height = look->size.y * 0.5f;
    // One piece of the wreck makes the noise, so five landings close together do not sound five
    // times.
    if (name == "Body") debris->clatter = clatter;
}

void dress_sparks(GameObject* effect) {
    // Sized to be seen down the street: at 30 m the flash still covers a few pixels across.
    MeshRenderer* flash = glowing(shapes::part(effect, "flash", PrimitiveMesh::Sphere, Vector3(0.0f), Vector3(1.5f), kSpark));
    burst(flash->game_object(), 0.14f, 0.5f, 1.2f, 0.25f);
    // Eight sparks in a star, each flying out along its own way and dying.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785398f;  // 45 degrees apart
        // The sine varies the climb round the star between 0.2 and 1.0, so no spark heads down:
        // the first gets 0.6, the one at 90 degrees 0.2, the one at 270 degrees 1.0.
        const Vector3 way{std::cos(a), 0.6f + 0.4f * std::sin(a * 3.0f), std::sin(a)};
        MeshRenderer* spark = glowing(shapes::part(effect, "spark", PrimitiveMesh::Sphere, way * 0.2f, Vector3(0.42f), kSpark));
        // The starting offset and the drift both follow way, so a spark leaves the middle in a
        // straight line.
        burst(spark->game_object(), kSparksLifetime, 1.0f, 0.4f, 0.5f, way * 6.0f);
    }
}

void dress_puff(GameObject* effect) {
    MeshRenderer* flash = glowing(shapes::part(effect, "flash", PrimitiveMesh::Sphere, Vector3(0.0f), Vector3(1.4f), kSpark));
    burst(flash->game_object(), 0.15f, 0.4f, 1.0f, 0.2f);
    for (int i = 0; i < 3; ++i) {
        // 120 degrees in radians, which spaces the three clouds evenly round the middle.
        const float a = static_cast<float>(i) * 2.094395f;
        const Vector3 at{0.6f * std::cos(a), 0.3f, 0.6f * std::sin(a)};
        MeshRenderer* dust = shapes::part(effect, "dust", PrimitiveMesh::Sphere, at, Vector3(1.8f), {0.62f, 0.6f, 0.57f, 0.8f});
        // The drift reuses at.x and at.z, so each cloud moves outwards on the side where it starts
        // while it rises.
        burst(dust->game_object(), kPuffLifetime, 0.3f, 1.4f, 0.25f, {at.x, 1.5f, at.z});
    }
}

void dress_splash(GameObject* effect, const AudioClip* sound) {
    // The effect stands just over the water (a hand's breadth): the foam and rings lie on it.
    const float water = -0.04f;
    const Color spray{kSplash.r, kSplash.g, kSplash.b, 0.8f};
    const Color foam{1.0f, 1.0f, 1.0f, 0.95f};
    // Foam spreads where the form went in and stays a while on the water.
    MeshRenderer* patch = glowing(shapes::part(effect, "foam", PrimitiveMesh::Cylinder, {0.0f, water, 0.0f}, {5.0f, 0.06f, 5.0f}, foam));
    // The foam runs longest, 1.6 times kSplashLifetime against 1.5 for the ripples; an effect
    // removed sooner loses the end of it.
    burst(patch->game_object(), kSplashLifetime * 1.6f, 0.4f, 1.5f, 0.45f);
    MeshRenderer* ring = glowing(shapes::part(effect, "spray", PrimitiveMesh::Cylinder, Vector3(0.0f), {6.0f, 0.3f, 6.0f}, spray));
    burst(ring->game_object(), kSplashLifetime, 0.3f, 1.6f, 0.3f);
    MeshRenderer* column =
        glowing(shapes::part(effect, "column", PrimitiveMesh::Cylinder, {0.0f, 1.8f, 0.0f}, {1.5f, 3.6f, 1.5f}, spray));
    burst(column->game_object(), kSplashLifetime * 0.7f, 0.4f, 1.3f, 0.3f, {0.0f, 3.0f, 0.0f});
    // A crown of spray round the column, thrown up and out.
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.523599f;  // 30 degrees apart
        // Odd drops are thrown higher and are smaller (5.5 and 0.55) than even ones (3.5 and 0.8),
        // which gives the crown two uneven tiers.
        const float lift = i % 2 ? 5.5f : 3.5f;
        const Vector3 way{3.2f * std::cos(a), lift, 3.2f * std::sin(a)};
        MeshRenderer* drop = glowing(shapes::part(effect, "drop", PrimitiveMesh::Sphere, {0.6f * std::cos(a), 0.8f, 0.6f * std::sin(a)},
                                                  Vector3(i % 2 ? 0.55f : 0.8f), kSplash));
        burst(drop->game_object(), kSplashLifetime, 1.0f, 0.4f, 0.5f, way);
    }
    // Two rings of foam running out over the water, the second slower behind the first.
    for (int r = 0; r < 2; ++r) {
        const float radius = r ? 1.6f : 2.4f, speed = r ? 2.2f : 3.6f;
        for (int i = 0; i < 16; ++i) {
            // The second ring is turned by half a step, 11.25 degrees, so its beads lie between
            // the directions of the first ring's.
            const float a = (static_cast<float>(i) + 0.5f * static_cast<float>(r)) * 0.392699f;  // 22.5 degrees apart
            const Vector3 out{std::cos(a), 0.0f, std::sin(a)};
            MeshRenderer* bead = glowing(shapes::part(effect, "ripple", PrimitiveMesh::Sphere, out * radius + Vector3(0.0f, water, 0.0f),
                                                      {1.0f, 0.12f, 1.0f}, foam));
            burst(bead->game_object(), kSplashLifetime * 1.5f, 0.7f, 1.2f, 0.5f, out * speed);
        }
    }
    if (sound) {
        auto* source = effect->add_component<AudioSource>();
        source->clip = sound;
        source->play_on_awake = true;
    }
}

// These parts get no Burst: nothing here shrinks, fades or removes them, so they look the same for
// as long as the flash object is shown.
void dress_transform_flash(GameObject* flash) {
    glowing(shapes::part(flash, "core", PrimitiveMesh::Sphere, {0.0f, 0.9f, 0.0f}, Vector3(3.2f), {0.85f, 0.95f, 1.0f, 0.95f}));
    glowing(shapes::part(flash, "halo", PrimitiveMesh::Sphere, {0.0f, 0.9f, 0.0f}, Vector3(5.5f), {0.4f, 0.8f, 1.0f, 0.35f}));
    glowing(shapes::part(flash, "ring", PrimitiveMesh::Cylinder, {0.0f, 0.05f, 0.0f}, {9.0f, 0.08f, 9.0f}, {0.5f, 0.85f, 1.0f, 0.5f}));
}

}  // namespace effects

void ImpactPuff::on_collision_enter(const Collision& collision) {
    // touched_ is the last object that raised a puff, so repeated contacts with it raise no more.
    // It remembers one object: touching A, A, B, A gives three puffs.
    if (!puff || !collision.game_object || collision.game_object == touched_.get()) return;
    // Leaves before touched_ changes, so a quiet object does not reset the memory: wall, quiet
    // object, same wall gives one puff.
    if (!quiet_tag.empty() && collision.game_object->compare_tag(quiet_tag)) return;
    touched_ = collision.game_object;
    if (GameObject* copy = instantiate(*puff, collision.point, math::identity())) destroy(copy, effects::kPuffLifetime);
}

Rigidbody* Debris::body() {
    // An empty result is looked up again at the next call, so a body added later is still found,
    // as when destroycar adds one to a piece that came without.
    if (!body_.get()) body_ = get_component<Rigidbody>();
    return body_.get();
}

MeshRenderer* Debris::mesh() {
    if (!mesh_.get()) mesh_ = get_component<MeshRenderer>();
    return mesh_.get();
}

void Debris::start() {
    // The fade multiplies these starting values and not the current ones; working from the current
    // scale would shrink the piece faster each frame.
    base_scale_ = transform()->local_scale();
    if (const MeshRenderer* mesh = this->mesh()) alpha_ = mesh->color.a;
    elapsed_ = 0.0f;
    landed_ = false;
    // A tumble of its own: from where it starts, no random numbers (a run's outcome never
    // depends on how debris looks).
    if (Rigidbody* body = this->body()) {
        const Vector3 p = transform()->position();
        // The fractional part taken in the next line lies from 0 up to 1, so spin runs from 3 up
        // to 7. The same x and z give the same tumble whatever the height; a piece at x 0, z 0
        // gets spin 3 and turns at (3, 1.8, -2.4).
        const float a = std::sin(p.x * 12.9898f + p.z * 78.233f) * 43758.5453f;
        const float spin = 3.0f + 4.0f * (a - std::floor(a));
        body->set_angular_velocity({spin, 0.6f * spin, -0.8f * spin});
    }
}

void Debris::update() {
    elapsed_ += Time::delta_time();
    Transform* t = transform();
    if (Rigidbody* body = this->body()) {
        const Vector3 p = t->position();
        const Vector3 v = body->velocity();
        // The speed test spares a piece on its way up: without it, one still below the floor line
        // and rising at 3 would be turned back down at 0.9.
        if (p.y - half_height < floor && v.y <= 0.0f) {
            // It lands: on the ground, bouncing a little, sliding to a stop.
            t->set_position({p.x, floor + half_height, p.z});
            // Half the sideways speed is kept and three tenths of the fall comes back as rise: (4,
            // -10, 2) becomes (2, 3, 1). Repeated landings halve the slide each time, which brings
            // it to a stop.
            body->set_velocity({v.x * 0.5f, -v.y * 0.3f, v.z * 0.5f});
            body->set_angular_velocity(body->angular_velocity() * 0.5f);
            // Later bounces are silent, since landed_ stays set until start runs again.
            if (!landed_ && clatter) AudioSource::play_clip_at_point(clatter, p);
            landed_ = true;
        }
    }
    // The share of life still to go. With lifetime 2 and fade_share 0.25 the fade begins after 1.5
    // s; at 1.75 s left is 0.125 and k is 0.5, so the piece has 0.7 of its size and half its
    // opacity. A lifetime of 0 counts as used up.
    const float left = lifetime > 0.0f ? 1.0f - elapsed_ / lifetime : 0.0f;
    if (left < fade_share && fade_share > 0.0f) {
        // Past the end of its life left goes negative; the clamp holds k at 0, leaving the piece
        // at 0.4 of its size with an alpha of 0.
        const float k = std::clamp(left / fade_share, 0.0f, 1.0f);
        t->set_local_scale(base_scale_ * (0.4f + 0.6f * k));
        if (MeshRenderer* mesh = this->mesh()) mesh->color.a = alpha_ * k;
    }
}
