// The shipped models: each reads, keeps its budget of triangles, faces out, stands on a soft
// shadow and has the parts and clips the game plays by name; and in a level the transformation
// shows the robot folding into the new form, and one form folding into the next.

#include "content/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "support/model_checks.h"

namespace {

int node_of(const Model& model, const std::string& name) {
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

bool moves(const ModelClip& clip, int node) {
    for (const ModelTrack& track : clip.tracks)
        if (track.node == node) return true;
    return false;
}

TEST(ShippedModels, ReadKeepTheirBudgetsFaceOutAndHaveThePartsAndClipsTheGamePlays) {
    const struct {
        const char* name;
        size_t budget;
        const char* moving;         // the clip the game plays as it moves ("" none)
        const char* parts_moved;    // parts that clip must move, space-separated
        bool folds;                 // a form: it has the clip that builds it up
    } cases[] = {
        {"robot", 1500, "walk", "leg_l leg_r shin_l shin_r arm_l arm_r", true},
        {"car", 1500, "drive", "wheel_fl wheel_fr wheel_rl wheel_rr", true},
        {"truck", 1500, "drive", "wheel_fl wheel_fr wheel_rl wheel_rr", true},
        {"leopard", 1500, "run", "leg_fl leg_fr leg_bl leg_br tail", true},
        {"bike", 1500, "", "", true},
        {"helicopter", 1500, "spin", "rotor tailrotor", true},
        {"plane", 1500, "spin", "propeller", true},
        {"sedan", 400, "drive", "wheel_fl wheel_fr wheel_rl wheel_rr", false},
        {"horse", 1500, "run", "leg_fl leg_fr leg_bl leg_br", false},
        {"tree", 400, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = models::get(c.name);
        ASSERT_TRUE(model) << "in " << models::folder();
        EXPECT_LE(model->triangles(), c.budget);
        expect_faces_out(*model);
        // A shadow: a faded part flat on the ground, darkest in its middle.
        const int shadow = node_of(*model, "shadow");
        ASSERT_GE(shadow, 0);
        const ModelMesh& blob = *model->meshes[static_cast<size_t>(model->nodes[static_cast<size_t>(shadow)].mesh)];
        EXPECT_TRUE(blob.see_through);
        EXPECT_LT(blob.high.y - blob.low.y, 0.01f);
        float middle = 0.0f, rim = 1.0f;
        for (const ModelVertex& v : blob.vertices) {
            if (glm::length(v.position) < 0.01f) middle = std::max(middle, v.color.a);
            rim = std::min(rim, v.color.a);
        }
        EXPECT_GT(middle, 0.4f);
        EXPECT_EQ(rim, 0.0f) << "it fades to nothing at its rim";

        if (*c.moving) {
            const ModelClip* clip = model->clip(c.moving);
            ASSERT_NE(clip, nullptr);
            std::string parts = c.parts_moved;
            for (size_t from = 0; from < parts.size();) {
                const size_t end = std::min(parts.find(' ', from), parts.size());
                const std::string part = parts.substr(from, end - from);
                EXPECT_TRUE(moves(*clip, node_of(*model, part))) << part;
                from = end + 1;
            }
            // A loop ends where it began: no jump at the seam.
            for (const ModelTrack& track : clip->tracks) {
                const glm::vec4 first = track.values.front(), last = track.values.back();
                const float apart = track.path == ModelTrack::Path::Rotation
                                        ? 1.0f - std::abs(glm::dot(first, last))
                                        : glm::length(first - last);
                EXPECT_LT(apart, 1e-4f) << model->nodes[static_cast<size_t>(track.node)].name;
            }
        }
        const ModelClip* assemble = model->clip("assemble");
        EXPECT_EQ(assemble != nullptr, c.folds);
        if (!assemble) continue;
        // Built up, every part stands exactly in its rest pose: the form shown after the
        // sequence does not jump.
        for (const ModelTrack& track : assemble->tracks) {
            const ModelNode& node = model->nodes[static_cast<size_t>(track.node)];
            const glm::vec4 end = track.values.back();
            switch (track.path) {
                case ModelTrack::Path::Translation: EXPECT_LT(glm::length(Vector3(end) - node.translation), 1e-4f); break;
                case ModelTrack::Path::Scale: EXPECT_LT(glm::length(Vector3(end) - node.scale), 1e-4f); break;
                case ModelTrack::Path::Rotation:
                    EXPECT_GT(std::abs(glm::dot(end, glm::vec4(node.rotation.x, node.rotation.y, node.rotation.z,
                                                               node.rotation.w))), 0.9999f);
                    break;
            }
        }
    }
}

TEST(ShippedModels, AMissingModelLeavesAnEmptyObjectAndSaysSo) {
    Engine engine(60);
    engine.build([] {
        GameObject* placed = models::place(nullptr, "no-such-model", "ghost", Vector3(0.0f));
        EXPECT_EQ(placed->name(), "ghost");
        EXPECT_TRUE(placed->children().empty());
    });
    bool said = false;
    for (const auto& line : engine.log().lines()) said = said || (line.error && line.text.find("no-such-model") != std::string::npos);
    EXPECT_TRUE(said);
}

// A model's shadow lies flat on the ground under it, turned with the model's heading alone,
// whatever the model's tilt, turn, height or the scale of what carries it, and fades as the
// model climbs.
TEST(ShippedModels, AShadowLiesFlatUnderItsModelTurnedWithItsHeading) {
    const struct {
        const char* what;
        Vector3 at;          // of the carrier
        Vector3 degrees;     // the carrier's turn: pitch, heading, roll
        Vector3 scale;       // the carrier's
        float heading;       // the shadow's, degrees
    } cases[] = {
        {"standing", {3.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, Vector3(1.0f), 0.0f},
        {"turned and tilted", {0.0f, 4.0f, 7.0f}, {20.0f, 70.0f, -15.0f}, Vector3(1.0f), 70.0f},
        {"facing back", {-5.0f, 1.0f, 0.0f}, {0.0f, 180.0f, 0.0f}, Vector3(1.0f), 180.0f},
        {"nose up, turned left", {0.0f, 20.0f, 0.0f}, {-60.0f, -120.0f, 0.0f}, Vector3(1.0f), -120.0f},
        {"carried by a scaled object", {1.0f, 2.0f, 3.0f}, {0.0f, 30.0f, 10.0f}, Vector3(1.5f), 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(60);
        GameObject* carrier = nullptr;
        GameObject* shadow = nullptr;
        engine.build([&] {
            carrier = GameObject::create("carrier");
            carrier->transform()->set_position(c.at);
            carrier->transform()->set_rotation(math::euler(c.degrees));
            carrier->transform()->set_local_scale(c.scale);
            shadow = models::place(carrier, "sedan", "car", Vector3(0.0f))->find_child("shadow");
        });
        ASSERT_NE(shadow, nullptr);
        engine.step();
        const glm::mat4 world = shadow->transform()->local_to_world();
        const Vector3 model_at = carrier->transform()->position();
        EXPECT_LT(glm::length(Vector3(world[3]) - Vector3(model_at.x, 0.13f, model_at.z)), 1e-4f);
        // Flat: its own up is the world's, its forward the model's heading on the ground.
        const Vector3 up = glm::normalize(Vector3(world[1])), ahead = glm::normalize(Vector3(world[2]));
        EXPECT_GT(up.y, 1.0f - 1e-4f);
        const Vector3 expected = math::euler({0.0f, c.heading, 0.0f}) * math::kForward;
        EXPECT_GT(glm::dot(ahead, expected), 1.0f - 1e-4f);
        const float alpha = shadow->get_component<MeshRenderer>()->color.a;
        EXPECT_NEAR(alpha, std::clamp(1.0f - model_at.y / 40.0f, 0.0f, 1.0f), 1e-4f);
    }
}

// With a main camera the shadow is judged where it lies: under a model flying far above the
// view it is placed; out of view it is not, and it is placed the frame its spot comes into view.
TEST(ShippedModels, AShadowIsPlacedWhereTheViewSeesTheGroundUnderItsModel) {
    Engine engine(60);
    Camera* camera = nullptr;
    GameObject* carrier = nullptr;
    GameObject* shadow = nullptr;
    engine.build([&] {
        GameObject* eye = GameObject::create("eye");
        eye->transform()->set_position({0.0f, 1.5f, 0.0f});
        camera = eye->add_component<Camera>();  // looks along +Z
        carrier = GameObject::create("carrier");
        shadow = models::place(carrier, "sedan", "car", Vector3(0.0f))->find_child("shadow");
    });
    ASSERT_NE(shadow, nullptr);
    const auto placed = [&] {
        const Vector3 at = carrier->transform()->position();
        return glm::length(shadow->transform()->position() - Vector3(at.x, 0.13f, at.z)) < 1e-4f;
    };
    carrier->transform()->set_position({0.0f, 30.0f, 20.0f});  // far above the view's top edge
    engine.step();
    EXPECT_TRUE(placed()) << "its spot on the ground is in view";
    carrier->transform()->set_position({3.0f, 2.0f, -30.0f});  // behind the camera
    engine.step();
    EXPECT_FALSE(placed());
    camera->transform()->set_rotation(math::euler({0.0f, 180.0f, 0.0f}));
    engine.step();
    EXPECT_TRUE(placed()) << "placed as it comes into view";
}

// The smallest scale of any part of a placed model: below 1 while it is folded away.
float smallest_part_scale(const GameObject* model) {
    float smallest = 1.0f;
    for (const GameObject* part : model->children())
        if (part->name() != "shadow")
            smallest = std::min({smallest, part->transform()->local_scale().x, smallest_part_scale(part)});
    return smallest;
}

// How high above the model's own origin (its feet) the highest pivot of its parts stands.
float highest_pivot(const GameObject* model, const GameObject* part = nullptr) {
    float highest = -1e9f;
    for (const GameObject* child : (part ? part : model)->children())
        if (child->name() != "shadow")
            highest = std::max({highest, child->transform()->position().y - model->transform()->position().y,
                                highest_pivot(model, child)});
    return highest;
}

struct FoldingFormsTest : ::testing::Test {
    void SetUp() override {
        register_build_list(engine);
        RunState::of(engine).level.CurrLevelIndex = 5;
        engine.load_scene_now(SceneList::CityLevel);
        engine.step();
        run("seconds 3\nclick btn_StartMission\nseconds 2");
    }
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    GameObject* find(const std::string& path) { return find_scene_object(engine, path, false); }

    Engine engine{60};
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
};

TEST_F(FoldingFormsTest, TheRobotFoldsAwayAndTheCarBuildsUpOutOfItThenTheCarFoldsIntoTheBike) {
    GameObject* robot = find("Animrobot/animrobotmodel");
    GameObject* car = find("Animrobot/into_car");
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(car, nullptr);
    const float standing = highest_pivot(robot);
    run("click btn_car\nseconds 0.6");
    // Folding: the robot's head sinks and its limbs fold in; the car is not there yet.
    EXPECT_TRUE(robot->active_in_hierarchy());
    EXPECT_LT(smallest_part_scale(robot), 0.9f);
    EXPECT_FALSE(car->active_in_hierarchy());
    // Folded just before the car comes out: lying low, a car's height, not shrunk in place.
    run("seconds 0.35");
    EXPECT_TRUE(robot->active_in_hierarchy());
    EXPECT_GT(standing, 2.5f);
    EXPECT_LT(highest_pivot(robot), 1.3f);
    run("seconds 0.55");
    // The car's parts come out of the core, the robot gone.
    EXPECT_FALSE(robot->active_in_hierarchy());
    EXPECT_TRUE(car->active_in_hierarchy());
    EXPECT_LT(smallest_part_scale(car), 0.95f);
    run("seconds 2");
    // The sequence over: the real car, every part in its place.
    run("expect active car on\nexpect active Animrobot off");
    GameObject* form = find("car/carmodel");
    ASSERT_NE(form, nullptr);
    EXPECT_FLOAT_EQ(smallest_part_scale(form), 1.0f);

    // Form to form: the car folds away under the effects, then the bike builds up.
    run("click btn_bike\nseconds 1.8");
    EXPECT_TRUE(form->active_in_hierarchy());
    EXPECT_LT(smallest_part_scale(form), 0.5f);
    run("seconds 1.8");
    GameObject* bike = find("bike/bikemodel");
    ASSERT_NE(bike, nullptr);
    run("expect active bike on");
    EXPECT_LT(smallest_part_scale(bike), 1.0f) << "still building up";
    run("seconds 2");
    EXPECT_FLOAT_EQ(smallest_part_scale(bike), 1.0f);
    // The car, hidden, rests unfolded for the next time it is shown.
    EXPECT_FLOAT_EQ(smallest_part_scale(form), 1.0f);
}

}  // namespace
