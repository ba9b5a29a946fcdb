#pragma once
// "The City KRQ" in play, as the benchmarks measure it: loaded through the build list as the
// program loads it, Bullet attached, the briefing accepted and a few seconds played so every
// car, walker and drone is under way. The player stands at the quay facing up the lane ahead
// and fires rockets with the level's own rocket button (the form's launcher, at the game's
// rocket speed); the clock is wound back and the hit count emptied, so the level never leaves
// play however long it is measured.
// The fire button can be held as well, so the selected weapon fires at its own rate.
//
// Options load the world further: static colliders scattered over the blocks (posts a metre
// high, off the streets) and traffic cars added to the lanes.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "stock_bullet.h"

class Button;
class TimeController;
class TrafficSystem;

// The game's Bullet system, telling a benchmark what it was asked to do: the fixed steps, the
// rays, the sphere sweeps and overlaps, while recording is on. Off, it costs a branch a call.
class RecordedPhysics : public BulletPhysics {
public:
    using BulletPhysics::BulletPhysics;
    void fixed_step(float dt) override;
    bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
                 const GameObject* ignore) override;
    bool sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                     float max_distance, const GameObject* ignore, bool static_only) override;
    void overlap_sphere(const Vector3& center, float radius, std::vector<Collider*>& out) override;

    bool recording = false;
    std::vector<float> steps;  // dt of each fixed step since the record was emptied
    std::vector<CastRay> rays;
    std::vector<CastSphere> sweeps;
    std::vector<OverlapSphere> overlaps;
    void clear_record() {
        steps.clear();
        rays.clear();
        sweeps.clear();
        overlaps.clear();
    }
};

struct CityLoad {
    int extra_static_colliders = 0;
    int extra_traffic_cars = 0;
    // Runs before the level loads (a window to open on the engine).
    std::function<void(Engine&)> before_load;
};

class CityInPlay {
public:
    static constexpr int kFps = 60;

    explicit CityInPlay(const CityLoad& load = {});

    // One frame of play; with firing on, the rocket button is pressed every fire_every frames.
    void frame();
    void run(int frames);
    // Rockets in flight once firing has gone on for a rocket's lifetime: one shot every
    // lifetime / rockets seconds. 0 stops firing.
    void set_rockets_in_flight(int rockets);
    // Holds the fire button of the selected weapon (the machine gun unless changed) down, or
    // lets it go, as a player's press does.
    void hold_weapon(bool held);
    int frames_per_shot() const { return fire_every_; }

    bool in_play();
    uint64_t shots() const { return shots_; }
    uint64_t cars_destroyed() const { return cars_destroyed_; }
    int rockets_alive() const;
    // Shots of the held weapon so far (its launchers' muzzle flashes).
    size_t weapon_shots();

    Engine engine{kFps};
    RecordedPhysics* physics = nullptr;
    TimeController* clock = nullptr;
    TrafficSystem* traffic = nullptr;
    Button* rocket_button = nullptr;
    Button* fire_button = nullptr;

private:
    int fire_every_ = 0;  // frames between shots; 0: not firing
    int until_shot_ = 0;
    uint64_t shots_ = 0;
    uint64_t cars_destroyed_ = 0;
};

// Thread CPU seconds (the engine runs on one thread).
double thread_seconds();
