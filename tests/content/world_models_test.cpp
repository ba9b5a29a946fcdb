// The world's models: each reads, keeps its budget and faces out; the city's buildings and
// the farms fill their colliders (which stay the rules' own boxes), whatever their size.

#include "content/models.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "state/SceneList.h"
#include "support/model_checks.h"

namespace {

// The parts are compared both ways, so a "paint" node turning up in a road fails just as its
// absence from a barn does.
TEST(WorldModels, ReadKeepTheirBudgetsAndFaceOut) {
    const struct {
        const char* name;
        size_t budget;
        bool painted;  // the game tints its part "paint"
    } cases[] = {
        {"building_flats", 400, true}, {"building_shops", 400, true}, {"building_office", 400, true},
        {"building_tower", 400, true}, {"barn", 200, true},           {"road", 20, false},
        {"road_lines", 40, false},     {"crossing", 40, false},       {"pavement", 40, false},
        {"quay_edge", 20, false},      {"hedge", 60, false},          {"boat", 260, false},
        {"fountain", 200, false},      {"lamp", 80, false},
        {"tank", 320, false},          {"army_truck", 360, false},    {"jeep", 300, false},
        {"bridge", 200, false},        {"watchtower", 260, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = models::get(c.name);
        // A model that cannot be read ends the whole test here, since the lines below go through
        // the pointer; the rows after it are then not checked.
        ASSERT_TRUE(model) << "in " << models::folder();
        EXPECT_LE(model->triangles(), c.budget);
        expect_faces_out(*model);
        bool paint = false;
        for (const ModelNode& node : model->nodes) paint = paint || node.name == "paint";
        EXPECT_EQ(paint, c.painted);
    }
}

TEST(WorldModels, EveryBuildingsLookFillsItsColliderAndTakesItsColour) {
    for (const char* level : {SceneList::CityLevel, SceneList::CityLevel3, SceneList::HorseLevel1}) {
        SCOPED_TRACE(level);
        Engine engine(50);
        register_build_list(engine);
        engine.load_scene_now(level);
        engine.step();
        int buildings = 0;
        for (const auto& object : engine.objects()) {
            const std::string& name = object->name();
            // rfind with position 0 matches only at the start of the name, so this keeps names
            // that begin with either prefix.
            if (name.rfind("Building_", 0) != 0 && name.rfind("Farm", 0) != 0) continue;
            SCOPED_TRACE(name);
            ++buildings;
            const BoxCollider* box = object->get_component<BoxCollider>();
            ASSERT_NE(box, nullptr);
            // The building itself stays at scale 1 and its child "model" carries the stretch,
            // which is why box->size can be compared directly with the scaled mesh below.
            EXPECT_EQ(object->transform()->local_scale(), Vector3(1.0f)) << "the collider keeps its size";
            GameObject* look = object->find_child("model");
            ASSERT_NE(look, nullptr);
            GameObject* walls = look->find_child("paint");
            ASSERT_NE(walls, nullptr);
            const MeshRenderer* renderer = walls->get_component<MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->model_mesh);
            // Only red is looked at: an untinted white wall has red 1 and fails, and so would a
            // plan colour whose red is 0.99 or more.
            EXPECT_LT(renderer->color.r, 0.99f) << "painted in the plan's colour";
            // The walls' box, in the building's axes, is the collider's: as tall, and as wide
            // and deep give or take the trims (no wall stands where nothing is seen).
            const Vector3 scale = look->transform()->local_scale();
            // The mesh bounds are in the model's own units, so a wall from -0.5 to 0.5 under a
            // scale of 12 measures 12. A transform on "paint" itself is not counted here.
            const Vector3 low = renderer->model_mesh->low * scale, high = renderer->model_mesh->high * scale;
            EXPECT_NEAR(high.y - low.y, box->size.y, 0.05f);
            EXPECT_NEAR(low.y, 0.0f, 0.05f);
            // Width and depth only, height being held above. The limits are lopsided: for a
            // collider 10 wide, walls from 9.99 to 10.8 pass, so they may overhang the box but
            // hardly fall short of it.
            for (int axis : {0, 2}) {
                EXPECT_GE(high[axis] - low[axis], box->size[axis] - 0.01f) << "axis " << axis;
                EXPECT_LE(high[axis] - low[axis], box->size[axis] + 0.8f) << "axis " << axis;
            }
        }
        // Without this floor a level whose objects were renamed would match nothing and pass
        // unchecked.
        EXPECT_GE(buildings, 3);
    }
}

}  // namespace
