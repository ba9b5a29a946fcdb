#pragma once
// "The City KRQ" in play, as the benchmarks measure it: loaded through the build list as the
// program loads it, Bullet attached, the briefing accepted and a few seconds played so every
// car, walker and drone is under way. The player stands at the quay facing up the lane ahead
// and fires rockets with the level's own rocket button (the form's launcher, at the game's
// rocket speed); the clock is wound back and the hit count emptied, so the level never leaves
// play however long it is measured.
//
// Options load the world further: static colliders scattered over the blocks (posts a metre
// high, off the streets) and traffic cars added to the lanes.

#include <cstdint>

#include "platform/scene/engine.h"

class BulletPhysics;
class Button;
class TimeController;
class TrafficSystem;

struct CityLoad {
    int extra_static_colliders = 0;
    int extra_traffic_cars = 0;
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
    int frames_per_shot() const { return fire_every_; }

    bool in_play();
    uint64_t shots() const { return shots_; }
    uint64_t cars_destroyed() const { return cars_destroyed_; }
    int rockets_alive() const;

    Engine engine{kFps};
    BulletPhysics* physics = nullptr;
    TimeController* clock = nullptr;
    TrafficSystem* traffic = nullptr;
    Button* rocket_button = nullptr;

private:
    int fire_every_ = 0;  // frames between shots; 0: not firing
    int until_shot_ = 0;
    uint64_t shots_ = 0;
    uint64_t cars_destroyed_ = 0;
};

// Thread CPU seconds (the engine runs on one thread).
double thread_seconds();
