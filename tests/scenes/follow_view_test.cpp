// The player's form is clearly seen in every form: through the follow camera it stands in the
// view, fills a good share of its height and leaves room to see where it goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

struct FollowViewTest : ::testing::Test {
    void SetUp() override {
        register_build_list(engine);
    }

    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Where the form's meshes fall in the camera's view: their extent as shares of the view's
    // height (0 .. 1 from the bottom) and width.
    struct Seen {
        float bottom = 1e9f, top = -1e9f, left = 1e9f, right = -1e9f;
        float height() const { return top - bottom; }
    };
    Seen seen(const GameObject* form) {
        const Camera* camera = Camera::main();
        EXPECT_NE(camera, nullptr);
        const Transform* eye = camera->transform();
        const glm::mat4 to_camera =
            glm::inverse(glm::translate(glm::mat4(1.0f), eye->position()) * glm::mat4_cast(eye->rotation()));
        const float tan_half = std::tan(glm::radians(camera->field_of_view) / 2.0f);
        const float aspect = 1280.0f / 720.0f;
        Seen s;
        for (const MeshRenderer* mesh : MeshRenderer::all()) {
            bool mine = false;
            for (const GameObject* o = mesh->game_object(); o && !mine; o = o->parent()) mine = o == form;
            if (!mine || !mesh->game_object()->active_in_hierarchy() || mesh->faded()) continue;
            const glm::mat4 model = mesh->transform()->local_to_world();
            Vector3 low, high;
            mesh->local_box(low, high);
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec4 local{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z, 1.0f};
                const glm::vec4 p = to_camera * model * local;  // x right, y up, z ahead
                if (p.z <= 0.1f) continue;
                const float y = 0.5f + 0.5f * (p.y / p.z) / tan_half;
                const float x = 0.5f + 0.5f * (p.x / p.z) / (tan_half * aspect);
                s.bottom = std::min(s.bottom, y), s.top = std::max(s.top, y);
                s.left = std::min(s.left, x), s.right = std::max(s.right, x);
            }
        }
        return s;
    }

    Engine engine{60};
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
};

TEST_F(FollowViewTest, EveryFormFillsAGoodShareOfTheViewAndStandsInIt) {
    RunState::of(engine).level.CurrLevelIndex = 5;
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();
    run("seconds 3\nclick btn_StartMission");
    const struct {
        const char* form;
        const char* script;  // from the previous form into this one, settled
    } steps[] = {
        {"robot", "seconds 3"},
        {"car", "click btn_car\nseconds 8"},
        {"bike", "click btn_bike\nseconds 6"},
        {"helicopter", "click btn_helicopter\nseconds 6"},
        {"robot", "click btn_robot\nseconds 6"},
        {"plane", "click btn_plane\nseconds 6"},
        {"plane", "click btn_takeoff\nseconds 2.5"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.form) + " after " + step.script);
        run(step.script + std::string("\nexpect active ") + step.form + " on");
        const Seen s = seen(find_scene_object(engine, step.form, true));
        // Clearly seen: at least a sixth of the view's height, at most two thirds ...
        EXPECT_GE(s.height(), 1.0f / 6.0f);
        EXPECT_LE(s.height(), 2.0f / 3.0f);
        // ... and all of it in the view.
        EXPECT_GE(s.bottom, 0.0f);
        EXPECT_LE(s.top, 1.0f);
        EXPECT_GE(s.left, 0.0f);
        EXPECT_LE(s.right, 1.0f);
    }
}

}  // namespace
