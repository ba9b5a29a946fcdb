// Frames per second of a city drawn off-screen at 1280 x 720 (SDL's offscreen driver; on these
// machines Mesa's llvmpipe renders in software).
//
// It draws the level scene "The City KRQ" of the build list, a few frames after it loaded. While
// that scene is still a placeholder (under 200 shapes), it draws a stand-in city of the same
// make instead: a 10 x 10 grid of buildings with windows and roofs, roads, trees and traffic,
// about 1,200 shapes, seen from a camera above the streets, with a control layer over it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/scene/engine.h"
#include "content/shapes.h"
#include "platform/systems/visuals.h"
#include "platform/systems/ui.h"
#include "platform/sdl/window.h"
#include "scenes/BuildList.h"
#include "targets.h"
#include "platform/bullet/physics_bullet.h"

namespace {

constexpr int kBlocks = 10;
constexpr float kBlockSize = 40.0f;

void build_stand_in_city() {
    GameObject* city = GameObject::create("City");
    GameObject* ground = GameObject::create("ground", city);
    ground->transform()->set_local_scale({kBlocks * kBlockSize * 2.0f, 1.0f, kBlocks * kBlockSize * 2.0f});
    auto* grass = ground->add_component<MeshRenderer>();
    grass->mesh = PrimitiveMesh::Plane;
    grass->color = {0.32f, 0.45f, 0.28f, 1.0f};
    const float half = kBlocks * kBlockSize * 0.5f;
    for (int i = 0; i <= kBlocks; ++i) {
        const float at = -half + static_cast<float>(i) * kBlockSize;
        shapes::road(city, "road", {at, 0.0f, -half}, kBlocks * kBlockSize, 8.0f);
        GameObject* cross = shapes::road(city, "road", {-half, 0.0f, at}, kBlocks * kBlockSize, 8.0f);
        cross->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
    }
    for (int x = 0; x < kBlocks; ++x)
        for (int z = 0; z < kBlocks; ++z) {
            const Vector3 centre{-half + (x + 0.5f) * kBlockSize, 0.0f, -half + (z + 0.5f) * kBlockSize};
            const float height = 10.0f + static_cast<float>((x * 7 + z * 13) % 9) * 6.0f;
            const Color walls{0.55f + 0.05f * static_cast<float>(x % 4), 0.5f + 0.04f * static_cast<float>(z % 5), 0.48f, 1.0f};
            shapes::building(city, "building", centre, 22.0f, 22.0f, height, walls);
            shapes::tree(city, "tree", centre + Vector3(14.0f, 0.0f, 14.0f), 6.0f);
        }
    for (int i = 0; i < 40; ++i) {
        const float along = -half + static_cast<float>(i * 37 % (kBlocks * 40));
        const float lane = -half + static_cast<float>(i % (kBlocks + 1)) * kBlockSize + 2.0f;
        GameObject* car = shapes::vehicle(city, "TrafficCar", {lane, 0.0f, along}, 4.2f, 1.8f, 1.5f, {0.7f, 0.1f, 0.1f, 1.0f});
        car->set_tag("TrafficCar");
    }
    shapes::robot(city, "robot", {2.0f, 0.0f, 0.0f}, 3.0f, {0.8f, 0.8f, 0.85f, 1.0f});
    GameObject* camera = GameObject::create("Main Camera");
    camera->set_tag("MainCamera");
    camera->transform()->set_position({2.0f, 9.0f, -16.0f});
    camera->transform()->look_at({2.0f, 2.0f, 10.0f});
    camera->add_component<Camera>();
    // The control layer: a few buttons with labels.
    for (int i = 0; i < 5; ++i) {
        GameObject* button = GameObject::create("button" + std::to_string(i));
        auto* rt = button->add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {1.0f, 1.0f};
        rt->anchored_position = {-90.0f, -80.0f - 90.0f * static_cast<float>(i)};
        rt->size_delta = {140.0f, 70.0f};
        button->add_component<Image>()->color = {0.2f, 0.3f, 0.6f, 0.9f};
        button->add_component<Button>();
        button->add_component<Text>()->text = "Form " + std::to_string(i + 1);
    }
}

struct OffscreenCity {
    Engine engine{60};
    Window window;
    bool ok = false;
    std::string scene;
    OffscreenCity() {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        WindowOptions options;
        options.offscreen = true;
        std::string error;
        ok = window.open(engine, options, error);
        if (!ok) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        register_build_list(engine);
        if (engine.scene_index("The City KRQ") >= 0) {
            engine.load_scene_now("The City KRQ");
            engine.run_frames(3);
        }
        if (visible_shapes() < 200) {
            engine.add_scene("Stand-in City", build_stand_in_city);
            engine.load_scene_now("Stand-in City");
            engine.step();
        }
        scene = engine.active_scene_name();
    }
    static size_t visible_shapes() {
        size_t count = 0;
        for (const MeshRenderer* renderer : MeshRenderer::all()) count += renderer->is_active_and_enabled() ? 1 : 0;
        return count;
    }
    void frame() {
        engine.step();
        window.present();
        gl.Finish();  // the frame counts once it is drawn, not when it is queued
    }
};

void BM_CityRender(benchmark::State& state) {
    OffscreenCity city;
    if (!city.ok) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    for (auto _ : state) city.frame();
    state.counters["shapes"] = static_cast<double>(city.window.renderer().last_instances());
    state.counters["draws"] = static_cast<double>(city.window.renderer().last_draw_calls());
}
BENCHMARK(BM_CityRender)->UseRealTime()->Unit(benchmark::kMillisecond);

SHIFTBOT_TARGET_CHECK(city_render_fps) {
    // Wall-clock frames: llvmpipe draws on worker threads, which CPU time of this thread misses.
    OffscreenCity city;
    if (!city.ok) return;
    const int frames = smoke_mode() ? 10 : 240;
    for (int i = 0; i < 5; ++i) city.frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) city.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("city_render_fps: scene \"%s\"%s, %zu shapes drawn, %zu draw calls, %s\n", city.scene.c_str(),
                city.scene == "The City KRQ" ? "" : " (the city level is still a placeholder)",
                city.window.renderer().last_instances(), city.window.renderer().last_draw_calls(),
                city.window.renderer().gl_description().c_str());
    report_target("city_render_fps", static_cast<double>(frames) / seconds, 60.0, false);
}

}  // namespace
