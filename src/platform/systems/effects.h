#pragma once
// Short-lived visual effects, the engine's small stand-in for particle systems: a burst that
// swells and fades (a muzzle flash, a fireball, a cloud of smoke) and a flicker that makes a
// flame or a glow waver. They only change their object's scale and its meshes' colours, so a
// scene without a renderer runs them all the same and nothing of the game depends on them.

#include <algorithm>
#include <array>

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"

class MeshRenderer;

// Grows its object from from_scale to to_scale times the scale it started with over seconds
// of game time, fast at first and slowing down, while the see-through share of its meshes
// (this object's and its descendants', the first kMaxMeshes) rises from 0 at fade_from to all at fade_to (shares of
// seconds); it may drift by rise metres a second. It stays at the end state until the object
// is removed (and switches itself off then, once nothing it shows can change any more).
class Burst : public Behaviour {
public:
    float seconds = 1.0f;
    float from_scale = 0.3f;
    float to_scale = 1.0f;
    float fade_from = 0.3f;
    float fade_to = 1.0f;
    Vector3 rise{0.0f};

    // Takes its starting look now: a template calls it once it has set the fields and built
    // the meshes, so a copy's first frame already shows it; otherwise the start does.
    void begin();

    void start() override;
    void update() override;

    // The swell at a share t (0..1) of the way: 0 at the start, 1 at the end, ease-out.
    static float swell(float t);
    // How opaque at a share t of the way, 1 down to 0 between fade_from and fade_to.
    float opacity(float t) const;
    // The share of its way the burst is at.
    float progress() const { return seconds > 0.0f ? std::min(elapsed_ / seconds, 1.0f) : 1.0f; }

private:
    void apply();

    // The meshes it fades (a few: the effect's parts), kept in the behaviour itself so that
    // effects made all the time allocate nothing.
    static constexpr size_t kMaxMeshes = 8;
    struct Tinted {
        Ref<Component> mesh;
        float alpha = 1.0f;
    };
    std::array<Tinted, kMaxMeshes> meshes_{};
    size_t mesh_count_ = 0;
    Vector3 base_scale_{1.0f};
    float elapsed_ = 0.0f;
    bool begun_ = false;
    // The parent's world axes the rise was last turned into, and their inverse: a parent
    // standing still (an explosion's root) needs no new inverse every frame.
    glm::mat3 rise_axes_{0.0f};
    glm::mat3 rise_inverse_{0.0f};
};

// Wavers its object's scale by up to amount (a share) round the scale it started with, a
// few times a second: a rocket's flame, a glowing eye. Time-driven, no random numbers.
class Flicker : public Behaviour {
public:
    float amount = 0.2f;
    float rate = 14.0f;  // wavers a second

    void start() override;
    void update() override;

private:
    Vector3 base_scale_{1.0f};
    float phase_ = 0.0f;
};
