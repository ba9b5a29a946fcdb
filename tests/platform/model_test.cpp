// Models from glTF files: the reader mirrors glTF's axes into the engine's and keeps triangles
// facing out, refuses a broken file with a reason, and the clip player poses parts between
// keys, wraps loops, plays a clip once over another and goes on by the distance travelled.

#include "platform/systems/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the files a test writes.
// A folder of the test's own.
class Folder : public TempFolder {
public:
    Folder() : TempFolder("shiftbot-model") {}
};

void append(std::vector<unsigned char>& bytes, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// One part "blade" with one triangle in glTF's axes: (0,0,0), (1,0,0), (0,1,0), facing +Z, and
// the clip "turn": a quarter turn about y over a second, and a step of the position at half
// of it. The buffer: positions (36 bytes), normals (36), indices (6 + 2 padding), key times
// (12), rotations (48), step times (8), positions (24).
struct Fixture {
    std::vector<unsigned char> bin;
    std::string json;

    Fixture() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        const uint16_t indices[] = {0, 1, 2, 0};
        const float times[] = {0.0f, 0.5f, 1.0f};
        const float s = std::sin(0.3926991f), c = std::cos(0.3926991f);  // half of 45 degrees
        const float rotations[] = {0, 0, 0, 1, 0, s, 0, c, 0, 0.7071068f, 0, 0.7071068f};
        const float step_times[] = {0.0f, 0.5f};
        const float moves[] = {0, 0, 0, 2, 0, 0};
        append(bin, positions, sizeof positions);
        append(bin, normals, sizeof normals);
        append(bin, indices, sizeof indices);
        append(bin, times, sizeof times);
        append(bin, rotations, sizeof rotations);
        append(bin, step_times, sizeof step_times);
        append(bin, moves, sizeof moves);
        json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"blade","mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}],
"animations":[{"name":"turn","samplers":[
  {"input":3,"output":4,"interpolation":"LINEAR"},{"input":5,"output":6,"interpolation":"STEP"}],
 "channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}},{"sampler":1,"target":{"node":0,"path":"translation"}}]}],
"buffers":[{"uri":"m.bin","byteLength":172}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
 {"buffer":0,"byteOffset":72,"byteLength":8},{"buffer":0,"byteOffset":80,"byteLength":12},
 {"buffer":0,"byteOffset":92,"byteLength":48},{"buffer":0,"byteOffset":140,"byteLength":8},
 {"buffer":0,"byteOffset":148,"byteLength":24}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
 {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
 {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"},
 {"bufferView":3,"componentType":5126,"count":3,"type":"SCALAR","min":[0],"max":[1]},
 {"bufferView":4,"componentType":5126,"count":3,"type":"VEC4"},
 {"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[0.5]},
 {"bufferView":6,"componentType":5126,"count":2,"type":"VEC3"}]})";
    }

    // Writes the model into folder as m.gltf and m.bin, with edit applied to its JSON text.
    std::string write(const Folder& folder, const std::string& from = "", const std::string& to = "") const {
        std::string text = json;
        if (!from.empty()) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        std::ofstream(folder.file("m.bin"), std::ios::binary).write(reinterpret_cast<const char*>(bin.data()),
                                                                   static_cast<std::streamsize>(bin.size()));
        std::ofstream(folder.file("m.gltf")) << text;
        return folder.file("m.gltf");
    }
};

TEST(ModelFile, IsMirroredIntoTheEnginesAxesWithItsTrianglesFacingOut) {
    Folder folder;
    std::string error;
    auto model = load_model(Fixture().write(folder), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelMesh& mesh = *model->meshes[0];
    ASSERT_EQ(mesh.triangles(), 1u);
    // glTF's +X is the engine's -X; nothing else moves.
    EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, -1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 1.0f);
    const Vector3 a = mesh.vertices[mesh.indices[0]].position, b = mesh.vertices[mesh.indices[1]].position,
                  c = mesh.vertices[mesh.indices[2]].position;
    const Vector3 facing = glm::normalize(glm::cross(b - a, c - a));
    EXPECT_GT(glm::dot(facing, mesh.vertices[0].normal), 0.99f) << "the winding agrees with the normal";
    EXPECT_FLOAT_EQ(mesh.low.x, -1.0f);
    EXPECT_FLOAT_EQ(mesh.high.y, 1.0f);
    // No colours in the file: the corners are white, so the renderer's colour shows as it is.
    EXPECT_FLOAT_EQ(mesh.vertices[0].color.g, 1.0f);
    ASSERT_NE(model->clip("turn"), nullptr);
    EXPECT_FLOAT_EQ(model->clip("turn")->length, 1.0f);
    EXPECT_EQ(model->clip("missing"), nullptr);
}

TEST(ModelFile, ABrokenFileIsRefusedWithAReason) {
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"not JSON", "{\"asset\"", "{asset"},
        {"more positions than the buffer holds", R"("count":3,"type":"VEC3","min")", R"("count":300,"type":"VEC3","min")"},
        {"a view past the buffer's end", R"("byteOffset":148,"byteLength":24)", R"("byteOffset":148,"byteLength":240)"},
        {"an index past the vertices", R"("bufferView":2,"componentType":5123,"count":3)",
         R"("bufferView":2,"componentType":5123,"count":4)"},
        {"positions as integers", R"("bufferView":0,"componentType":5126)", R"("bufferView":0,"componentType":5123)"},
        {"an accessor that does not exist", R"("NORMAL":1)", R"("NORMAL":41)"},
        {"a part that is its own child", R"("name":"blade","mesh":0)", R"("name":"blade","mesh":0,"children":[0])"},
        {"a part placed by a matrix", R"("name":"blade","mesh":0)",
         R"("name":"blade","mesh":0,"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1])"},
        {"a far mesh that does not exist", R"("name":"blade","mesh":0)", R"("name":"blade","mesh":0,"extras":{"far_mesh":3})"},
        {"cubic keys", R"("interpolation":"LINEAR")", R"("interpolation":"CUBICSPLINE")"},
        {"a clip on a part that does not exist", R"("target":{"node":0,"path":"rotation"})",
         R"("target":{"node":9,"path":"rotation"})"},
        {"lines instead of triangles", R"("indices":2})", R"("indices":2,"mode":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        std::string error;
        EXPECT_EQ(load_model(Fixture().write(folder, c.from, c.to), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_EQ(load_model("/nonexistent/m.gltf", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(ModelFile, KeyTimesThatGoBackIsABrokenClip) {
    Fixture fixture;
    const float backwards[] = {0.0f, 0.7f, 0.4f};
    std::memcpy(fixture.bin.data() + 80, backwards, sizeof backwards);
    Folder folder;
    std::string error;
    EXPECT_EQ(load_model(fixture.write(folder), error), nullptr);
    EXPECT_NE(error.find("backwards"), std::string::npos) << error;
}

float heading_of(const GameObject* part) {
    const Vector3 ahead = part->transform()->local_rotation() * Vector3(0.0f, 0.0f, 1.0f);
    return std::atan2(ahead.x, ahead.z) * 57.29578f;
}

struct ClipPlayerTest : ::testing::Test {
    Folder folder;
    std::shared_ptr<const Model> model;
    Engine engine{60};
    ModelClipPlayer* player = nullptr;
    GameObject* blade = nullptr;

    void SetUp() override {
        std::string error;
        model = load_model(Fixture().write(folder), error);
        ASSERT_TRUE(model) << error;
        engine.build([&] {
            GameObject* root = build_model(model, nullptr, "fan", Vector3(0.0f));
            player = root->get_component<ModelClipPlayer>();
            blade = root->find_child("blade");
        });
        ASSERT_NE(player, nullptr);
        ASSERT_NE(blade, nullptr);
        ASSERT_NE(blade->get_component<MeshRenderer>(), nullptr);
        EXPECT_EQ(blade->get_component<MeshRenderer>()->model_mesh, model->meshes[0]);
    }
};

TEST_F(ClipPlayerTest, PosesBetweenKeysWrapsLoopsAndHoldsStepKeys) {
    ASSERT_TRUE(player->play("turn", true));
    EXPECT_FALSE(player->play("missing", true));
    EXPECT_EQ(player->current_clip(), "turn");
    // A quarter turn about y in glTF is a quarter turn the other way in the mirror.
    const struct {
        float time, heading, x;
    } poses[] = {{0.0f, 0.0f, 0.0f}, {0.25f, -22.5f, 0.0f}, {0.5f, -45.0f, -2.0f}, {0.75f, -67.5f, -2.0f}};
    for (const auto& pose : poses) {
        SCOPED_TRACE(pose.time);
        player->pose_at(pose.time);
        EXPECT_NEAR(heading_of(blade), pose.heading, 0.05f);
        EXPECT_NEAR(blade->transform()->local_position().x, pose.x, 1e-5f) << "step keys hold until the next";
    }
    player->pose_at(0.0f);
    player->advance(1.25f);  // a loop: round again
    EXPECT_NEAR(player->time(), 0.25f, 1e-5f);
    EXPECT_NEAR(heading_of(blade), -22.5f, 0.05f);
    EXPECT_TRUE(player->playing());
}

// Rotation keys are blended along the shorter arc between them at an even pace, as a
// spherical blend of the two quaternions does, whatever the arc.
TEST(ModelClip, BlendsRotationKeysAsASphericalBlendWould) {
    const auto turn = [](float degrees, Vector3 axis) {
        const float half = glm::radians(degrees) / 2.0f;
        axis = glm::normalize(axis) * std::sin(half);
        return glm::vec4(axis, std::cos(half));  // glTF's order: x, y, z, w
    };
    const struct {
        const char* what;
        glm::vec4 keys[3];
    } cases[] = {
        {"quarter turns", {turn(0, {0, 1, 0}), turn(45, {0, 1, 0}), turn(90, {0, 1, 0})}},
        {"keys a hair apart", {turn(10, {1, 0, 0}), turn(10.001f, {1, 0, 0}), turn(10.002f, {1, 0, 0})}},
        {"a key written the far way round", {turn(20, {0, 0, 1}), -turn(80, {0, 0, 1}), turn(140, {0, 0, 1})}},
        {"nearly half a turn about a tilted axis", {turn(0, {1, 2, 3}), turn(175, {1, 2, 3}), turn(350, {1, 2, 3})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        std::memcpy(fixture.bin.data() + 92, c.keys, sizeof c.keys);
        Folder folder;
        std::string error;
        const std::shared_ptr<const Model> model = load_model(fixture.write(folder), error);
        ASSERT_TRUE(model) << error;
        Engine engine{60};
        ModelClipPlayer* player = nullptr;
        engine.build([&] { player = build_model(model, nullptr, "fan", Vector3(0.0f))->get_component<ModelClipPlayer>(); });
        ASSERT_TRUE(player->play("turn", true));
        const auto mirrored = [](const glm::vec4& k) { return glm::normalize(Quaternion(k.w, k.x, -k.y, -k.z)); };
        for (float time = 0.0f; time <= 1.0f; time += 1.0f / 32.0f) {
            player->pose_at(time);
            const int from = time < 0.5f ? 0 : 1;
            const float share = std::min((time - 0.5f * float(from)) / 0.5f, 1.0f);
            const Quaternion expected = glm::slerp(mirrored(c.keys[from]), mirrored(c.keys[from + 1]), share);
            const Quaternion posed = player->parts[0]->transform()->local_rotation();
            const glm::vec4 a(posed.x, posed.y, posed.z, posed.w), b(expected.x, expected.y, expected.z, expected.w);
            EXPECT_LT(std::min(glm::length(a - b), glm::length(a + b)), 3e-6f) << "at " << time;
        }
    }
}

TEST_F(ClipPlayerTest, PosingTheSameTimeAgainRestoresAPartSetByAnyoneElse) {
    ASSERT_TRUE(player->play("turn", true));
    player->pose_at(0.25f);
    player->pose_at(0.25f);  // nothing moved: the pose stands
    EXPECT_NEAR(heading_of(blade), -22.5f, 0.05f);
    blade->transform()->set_local_rotation(math::euler({0.0f, 90.0f, 0.0f}));
    blade->transform()->set_local_position(Vector3(5.0f, 0.0f, 0.0f));
    player->pose_at(0.25f);
    EXPECT_NEAR(heading_of(blade), -22.5f, 0.05f);
    EXPECT_NEAR(blade->transform()->local_position().x, 0.0f, 1e-5f);
}

TEST_F(ClipPlayerTest, AClipPlayedOnceGoesBackToTheLoopItInterruptedAndHoldsItsEndUntilHidden) {
    player->play("turn", true, 0.0f);  // a loop that stands still at its start
    // Backwards from the end, holding the end: after a second of frames it rests at the start.
    ASSERT_TRUE(player->play_once("turn", -1.0f, true));
    EXPECT_NEAR(heading_of(blade), -90.0f, 0.05f);
    for (int i = 0; i < 30; ++i) engine.step();
    EXPECT_NEAR(heading_of(blade), -45.0f, 1.0f);
    for (int i = 0; i < 60; ++i) engine.step();
    EXPECT_NEAR(heading_of(blade), 0.0f, 0.05f);
    EXPECT_TRUE(player->playing_once()) << "held at its end";
    // Hidden: the interrupted loop comes back, from its rest pose.
    player->game_object()->set_active(false);
    EXPECT_FALSE(player->playing_once());
    EXPECT_EQ(player->current_clip(), "turn");
    player->game_object()->set_active(true);
    // Once forwards without holding: back to the loop as soon as it is over.
    ASSERT_TRUE(player->play_once("turn", 2.0f, false));
    for (int i = 0; i < 40; ++i) engine.step();
    EXPECT_FALSE(player->playing_once());
    EXPECT_NEAR(heading_of(blade), 0.0f, 0.05f) << "the loop stands at its start";
}

TEST_F(ClipPlayerTest, GoesOnByTheDistanceTravelledAlongItsForward) {
    player->metres_per_loop = 4.0f;
    player->play("turn", true);
    Transform* root = player->transform();
    const struct {
        float z;       // where the object goes
        float time;    // of the clip then
    } moves[] = {{0.0f, 0.0f}, {1.0f, 0.25f}, {2.0f, 0.5f}, {1.0f, 0.25f}, {41.0f, 0.25f}};  // the last: a jump
    for (const auto& move : moves) {
        SCOPED_TRACE(move.z);
        root->set_position({0.0f, 0.0f, move.z});
        engine.step();
        EXPECT_NEAR(player->time(), move.time, 1e-4f);
    }
}

// With a main camera, a model it does not see is not posed: its clip goes on in time and the
// parts are posed in the frame it comes into view, however the view reached it. A clip played
// once is posed out of view too, so a transformation finishes and resumes as it would.
struct UnseenModelTest : ClipPlayerTest {
    Camera* camera = nullptr;

    void SetUp() override {
        ClipPlayerTest::SetUp();
        engine.build([&] { camera = GameObject::create("eye")->add_component<Camera>(); });  // looks along +Z
    }
    void place(const Vector3& at) { player->transform()->set_position(at); }
};

TEST_F(UnseenModelTest, IsNotPosedUntilTheFrameItComesIntoView) {
    ASSERT_TRUE(player->play("turn", true));
    place({0.0f, 0.0f, -20.0f});  // behind the camera
    for (int i = 0; i < 15; ++i) engine.step();
    EXPECT_NEAR(player->time(), 0.25f, 1e-3f) << "time goes on";
    EXPECT_NEAR(heading_of(blade), 0.0f, 0.05f) << "not posed";
    place({0.0f, 0.0f, 20.0f});
    engine.step();
    EXPECT_NEAR(heading_of(blade), -0.2667f * 90.0f, 0.1f) << "posed as it comes into view";
    // The camera turns away and back between frames: the frame judged by the old view still
    // poses it before it is drawn.
    camera->transform()->set_rotation(math::euler({0.0f, 180.0f, 0.0f}));
    for (int i = 0; i < 15; ++i) engine.step();
    const float before = heading_of(blade);
    camera->transform()->set_rotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    engine.step();
    EXPECT_GT(std::abs(heading_of(blade) - before), 20.0f);
    EXPECT_NEAR(heading_of(blade), -std::fmod(player->time(), 1.0f) * 90.0f, 0.1f);
}

TEST_F(UnseenModelTest, FarEnoughThatItsMovingPartsShowNoMotionItIsNotPosed) {
    ASSERT_TRUE(player->play("turn", true));
    const float moving = model->clip("turn")->moving_reach;
    ASSERT_GT(moving, 0.5f);
    // The depth at which what the clip moves is that many pixels across on this screen.
    const float per_unit = 0.5f * float(engine.service<UiSystem>().screen_height()) /
                           std::tan(glm::radians(camera->field_of_view) / 2.0f);
    auto depth_for = [&](float pixels) { return 2.0f * moving * per_unit / pixels; };
    // In view, the whole model some pixels across, but its moving part too small to show motion.
    place({0.0f, 0.0f, depth_for(0.6f * MeshRenderer::kMotionMinPixels)});
    for (int i = 0; i < 15; ++i) engine.step();
    EXPECT_NEAR(heading_of(blade), 0.0f, 0.05f) << "not posed";
    place({0.0f, 0.0f, depth_for(2.0f * MeshRenderer::kMotionMinPixels)});
    engine.step();
    EXPECT_NEAR(heading_of(blade), -std::fmod(player->time(), 1.0f) * 90.0f, 0.1f) << "posed as it comes near";
}

TEST_F(UnseenModelTest, ADistanceDrivenClipStandsOutOfViewAndTakesUpTheDistanceFromWhereItIsSeen) {
    player->metres_per_loop = 4.0f;
    player->play("turn", true);
    const struct {
        float z;     // where the object goes
        float time;  // of the clip then
    } moves[] = {{20.0f, 0.0f}, {21.0f, 0.25f}, {-20.0f, 0.25f}, {-19.0f, 0.25f}, {22.0f, 0.25f}, {23.0f, 0.5f}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.z);
        place({0.0f, 0.0f, move.z});
        engine.step();
        EXPECT_NEAR(player->time(), move.time, 1e-4f);
        EXPECT_NEAR(heading_of(blade), -move.time * 90.0f, 0.1f);
    }
}

TEST_F(UnseenModelTest, AClipPlayedOnceOutOfViewFinishesHoldsAndResumesAsInView) {
    place({0.0f, 0.0f, -20.0f});
    player->play("turn", true, 0.0f);
    ASSERT_TRUE(player->play_once("turn", 1.0f, true));
    for (int i = 0; i < 70; ++i) engine.step();
    EXPECT_TRUE(player->playing_once()) << "held at its end";
    EXPECT_NEAR(heading_of(blade), -90.0f, 0.05f);
    ASSERT_TRUE(player->play_once("turn", 2.0f, false));
    for (int i = 0; i < 40; ++i) engine.step();
    EXPECT_FALSE(player->playing_once());
    EXPECT_EQ(player->current_clip(), "turn");
    EXPECT_NEAR(heading_of(blade), 0.0f, 0.05f) << "the loop it interrupted, at its start";
}

}  // namespace
