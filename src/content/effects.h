#pragma once
// How combat looks: rockets in flight, explosions that burst and fade, wreck pieces that fly,
// land and fade. The dress functions put the visible parts on a template's copy (the
// templates keep their own bodies, colliders and behaviours); Debris is the behaviour of a
// wreck's piece. Nothing here changes what happens in the game, only what is seen and heard.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "platform/systems/ui.h"

namespace effects {

// The colours a picture shows them by: a rocket's flame and an explosion's fireball, both
// lit by themselves (the same on any screen and under any sun).
inline constexpr Color kRocketFlame{1.0f, 0.78f, 0.25f, 1.0f};
inline constexpr Color kFireball{1.0f, 0.45f, 0.08f, 1.0f};
// A bullet's sparks and the white of a splash, by the same rule.
inline constexpr Color kSpark{1.0f, 0.96f, 0.62f, 1.0f};
inline constexpr Color kSplash{0.88f, 0.95f, 1.0f, 1.0f};
// How long the sparks, a rocket's puff and a splash last.
inline constexpr float kSparksLifetime = 0.35f;
inline constexpr float kPuffLifetime = 0.8f;
inline constexpr float kSplashLifetime = 1.4f;

// A rocket along its forward axis: a white body with a red nose and fins, a flickering
// flame and a long glowing tail behind it.
void dress_rocket(GameObject* rocket);
// An explosion over lifetime seconds: an orange fireball with a hot core and a glow that
// swells and burns out, and a cloud of smoke that rises and thins out; sound plays where it
// bursts.
void dress_explosion(GameObject* effect, float lifetime, const AudioClip* sound);
// A piece of a wrecked car by its name ("Body", "Hood", "Door_L", "Door_R", "Trunk"): its
// burnt panel, and a Debris that lands it and fades it out before its removal at lifetime
// seconds. clatter plays where the body lands.
void dress_wreck_piece(GameObject* piece, const std::string& name, float lifetime, const AudioClip* clatter);
// Where a shot strikes: a white-hot flash and sparks flying out of it, gone in a blink.
void dress_sparks(GameObject* effect);
// Where a rocket glances off a wall or the street: a puff of grey dust with a flash in it.
void dress_puff(GameObject* effect);
// Where a form falls into the water: a column and a crown of spray thrown up, foam spreading
// on the water and two rings of it running out; sound plays with it.
void dress_splash(GameObject* effect, const AudioClip* sound);
// The light the transformation bursts with where the folded robot gives way to the form: a
// white-blue core, a halo round it and a ring of light along the ground (its owner swells
// and fades it).
void dress_transform_flash(GameObject* flash);

}  // namespace effects

// On a rocket: a puff where it first touches something other than a car (a car it destroys
// bursts anyway), once for each thing it touches.
class ImpactPuff : public Behaviour {
public:
    const Prefab* puff = nullptr;
    std::string quiet_tag;  // things with this tag make no puff (the cars: they burst)

    void on_enable() override { touched_ = Ref<GameObject>(); }
    void on_collision_enter(const Collision& collision) override;

private:
    Ref<GameObject> touched_;  // the last thing touched: a rocket sliding on the street puffs once
};

// A wreck's piece once it flies: it spins, lands on the ground (it has no collider, so that
// no debris ever deflects a rocket) and bounces to rest, and over the last part of its
// lifetime it shrinks and fades.
class Debris : public Behaviour {
public:
    float lifetime = 2.0f;    // seconds until its removal
    float fade_share = 0.4f;  // the last share of it spent fading
    float floor = 0.0f;       // the ground's height
    float half_height = 0.2f; // from its centre to its underside
    const AudioClip* clatter = nullptr;  // played where it first lands

    void start() override;
    void update() override;

    bool landed() const { return landed_; }

private:
    // Its body and mesh, found once rather than every frame (and found again if they go).
    Rigidbody* body();
    MeshRenderer* mesh();
    Ref<Rigidbody> body_;
    Ref<MeshRenderer> mesh_;
    Vector3 base_scale_{1.0f};
    float alpha_ = 1.0f;
    float elapsed_ = 0.0f;
    bool landed_ = false;
};
