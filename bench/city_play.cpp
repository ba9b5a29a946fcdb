/*
 * Builds a playable city level inside its own engine and drives it frame by frame for measurement.
 * The constructor installs the recording physics, loads the scene, adds the extra load, then plays
 * a short script through the briefing and looks up the clock and buttons that later calls use.
 * Each frame first tops up the clock and collects the hit count, then queues a rocket click when
 * one is due, and only then steps the engine. The physics wrapper notes each request before
 * passing it on, so the same work can be replayed elsewhere.
 */
#include "city_play.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "combat/DamageManager.h"
#include "content/shapes.h"
#include "platform/core/log.h"
#include "missions/TimeController.h"
#include "missions/TrafficSystem.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "scenes/CombatTemplates.h"
#include "state/RunState.h"
#include "state/SceneList.h"

// CPU time of the calling thread, so time spent waiting or descheduled is left out. Only
// differences between two calls on the same thread are meaningful.
double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

namespace {

struct Rect {
    float x0, x1, z0, z1;
};

// The blocks' kerb rectangles, read off their pavements.
std::vector<Rect> city_blocks(const Engine& engine) {
    std::vector<Rect> blocks;
    for (const auto& object : engine.objects()) {
        if (object->name().rfind("Pavement_", 0) != 0) continue;
        const Vector3 at = object->transform()->position();
        const Vector3 size = object->transform()->local_scale();
        // Position is taken as the centre and scale as the full width: x 10 with scale 8 gives 6
        // to 14.
        blocks.push_back({at.x - size.x / 2.0f, at.x + size.x / 2.0f, at.z - size.z / 2.0f, at.z + size.z / 2.0f});
    }
    return blocks;
}

// Posts on a square grid over the blocks, inside their kerbs (so never on a street, where
// the traffic and the rockets go), as many as asked.
void add_posts(Engine& engine, int count) {
    const std::vector<Rect> blocks = city_blocks(engine);
    float area = 0.0f;
    // Half a metre stays free inside each kerb, so a side loses 1: a 21 by 11 block counts 20 * 10
    // = 200. For 50 posts the spacing then starts at sqrt(200 / 50) = 2.
    for (const Rect& b : blocks) area += (b.x1 - b.x0 - 1.0f) * (b.z1 - b.z0 - 1.0f);
    if (blocks.empty() || count <= 0) return;
    float spacing = std::sqrt(area / float(count));
    engine.build([&] {
        GameObject* root = GameObject::create("Posts");
        int made = 0;
        // Shrink the grid until the blocks hold them all.
        while (made < count) {
            for (const Rect& b : blocks)
                for (float x = b.x0 + 0.5f + spacing / 2.0f; x < b.x1 - 0.5f && made < count; x += spacing)
                    for (float z = b.z0 + 0.5f + spacing / 2.0f; z < b.z1 - 0.5f && made < count; z += spacing) {
                        GameObject* post = GameObject::create("Post", root);
                        post->transform()->set_position({x, 0.0f, z});
                        auto* box = post->add_component<BoxCollider>();
                        box->size = {0.3f, 1.0f, 0.3f};
                        box->center = {0.0f, 0.5f, 0.0f};
                        ++made;
                    }
            // A pass can fall short because whole rows must fit each block. Posts already made
            // stay, and the next pass lays a grid a tenth finer over the same blocks.
            spacing *= 0.9f;
        }
    });
}

// Cars as the level makes them, spread over its lanes.
void add_cars(Engine& engine, TrafficSystem& traffic, int count) {
    const size_t routes = traffic.routeCount();
    if (routes == 0 || count <= 0) return;
    engine.build([&] {
        for (int i = 0; i < count; ++i) {
            const int route = i % int(routes);
            // Cars are dealt to the lanes in turn, and i / routes moves each further round along.
            // With 3 lanes, car 4 goes to lane 1 at 0.37 + 0.61 = 0.98 of its length.
            const float along = traffic.routeLength(route) * (0.37f + 0.61f * float(i / int(routes)));
            GameObject* car = instantiate(CombatTemplates::TrafficCar(), traffic.positionAt(route, along), math::identity());
            shapes::vehicle(car, "model", {0.0f, 0.0f, 0.0f}, 4.0f, 1.8f, 1.45f, {0.5f, 0.5f, 0.55f, 1.0f});
            traffic.addCar(route, car, along);
        }
    });
}

}  // namespace

// Only the request is recorded, not its result. A call qualified with BulletPhysics:: goes past
// these overrides and leaves no record.
void RecordedPhysics::fixed_step(float dt) {
    if (recording) steps.push_back(dt);
    BulletPhysics::fixed_step(dt);
}

bool RecordedPhysics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
                              const GameObject* ignore) {
    if (recording) rays.push_back({origin, direction, max_distance, ignore});
    return BulletPhysics::raycast(origin, direction, hit, max_distance, ignore);
}

bool RecordedPhysics::sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                                  float max_distance, const GameObject* ignore, bool static_only) {
    if (recording) sweeps.push_back({origin, radius, direction, max_distance, ignore, static_only});
    return BulletPhysics::sphere_cast(origin, radius, direction, hit, max_distance, ignore, static_only);
}

void RecordedPhysics::overlap_sphere(const Vector3& center, float radius, std::vector<Collider*>& out) {
    if (recording) overlaps.push_back({center, radius});
    BulletPhysics::overlap_sphere(center, radius, out);
}

CityInPlay::CityInPlay(const CityLoad& load) {
    // Its own engine answers the facades while it loads, even beside other cities.
    Engine::Running running(&engine);
    auto system = std::make_unique<RecordedPhysics>(engine);
    // The raw pointer is taken before the move hands ownership to the engine.
    physics = system.get();
    engine.set_physics(std::move(system));
    if (load.before_load) load.before_load(engine);
    RunState::of(engine).level.CurrLevelIndex = 0;
    RunState::of(engine).player.carshitcount = 0;
    register_build_list(engine);
    engine.load_scene_now(SceneList::CityLevel);
    traffic = engine.find_object_of_type<TrafficSystem>();
    // Has to follow the scene load, because the blocks are read from the loaded pavement objects.
    add_posts(engine, load.extra_static_colliders);
    if (traffic) add_cars(engine, *traffic, load.extra_traffic_cars);
    ScriptRunner runner(engine);
    const ScriptResult started = runner.run("seconds 3\nclick btn_StartMission\nseconds 5\n");
    // A failed script is only reported; callers find out from in_play whether the level is usable.
    if (!started.ok) std::fprintf(stderr, "city bench: %s\n", started.message.c_str());
    clock = engine.find_object_of_type<TimeController>();
    if (GameObject* button = GameObject::find("btn_rocket")) rocket_button = button->get_component<Button>();
    if (GameObject* button = GameObject::find("btn_weaponfire")) fire_button = button->get_component<Button>();
}

void CityInPlay::hold_weapon(bool held) {
    if (!fire_button) return;
    if (held)
        engine.service<UiSystem>().queue_press(fire_button);
    else
        engine.service<UiSystem>().queue_release(fire_button);
}

void CityInPlay::set_rockets_in_flight(int rockets) {
    // Frames between shots, rounded to nearest: were the lifetime 5 s, 10 rockets would give 5 *
    // 60 / 10 = 30. Zeroing the countdown below makes the first shot fall in the very next frame.
    fire_every_ = rockets > 0 ? int(CombatTemplates::kRocketLifetime * kFps / float(rockets) + 0.5f) : 0;
    until_shot_ = 0;
}

void CityInPlay::frame() {
    if (clock && clock->timeToCompleteLevel < 30.0f) clock->timeToCompleteLevel = 200.0f;
    // The hit count would end the mission once it reaches the level's target.
    cars_destroyed_ += uint64_t(RunState::of(engine).player.carshitcount);
    RunState::of(engine).player.carshitcount = 0;
    if (fire_every_ > 0 && rocket_button && --until_shot_ <= 0) {
        engine.service<UiSystem>().queue_click(rocket_button);  // pressed in this frame's UI phase
        until_shot_ = fire_every_;
        ++shots_;
    }
    engine.step();
}

void CityInPlay::run(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

bool CityInPlay::in_play() {
    return clock && clock->enabled() && traffic && !RunState::of(engine).clock.isGamePaused && engine.time_scale() == 1.0f;
}

int CityInPlay::rockets_alive() const {
    int n = 0;
    for (const auto& o : engine.objects()) n += o->name() == "Rocket" && o->active_in_hierarchy() && !o->removal_pending();
    return n;
}

// A running total over the engine's log, so a caller wanting one stretch subtracts an earlier
// reading.
size_t CityInPlay::weapon_shots() { return engine.log().count("firebuttonin"); }
