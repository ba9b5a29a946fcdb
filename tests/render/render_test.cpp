// The renderer seen from outside: pictures taken off-screen, and the meshes they are made of.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/draw/mesh_data.h"
#include "platform/gl/scene_renderer.h"
#include "platform/systems/model.h"
#include "content/shapes.h"
#include "png_file.h"
#include "render_fixture.h"

namespace {

// Tests the drawing in three stages: the primitive meshes as plain data, the sorting of a scene
// into batches, and finished pictures. The batch tests need no window: they build a scene in an
// Engine, take the camera's matrices from view_for_scene and hand both to SceneBatches::gather,
// then count what landed in each list. The OffscreenTest cases build a scene, step the engine and
// read pixels from the picture. MeshCase pairs a mesh with the name that a failure message shows.
struct MeshCase {
    PrimitiveMesh mesh;
    const char* name;
};
const MeshCase kMeshes[] = {{PrimitiveMesh::Box, "box"},
                            {PrimitiveMesh::Sphere, "sphere"},
                            {PrimitiveMesh::Cylinder, "cylinder"},
                            {PrimitiveMesh::Capsule, "capsule"},
                            {PrimitiveMesh::Plane, "plane"}};

// Shapes rely on these sizes: as a mesh is 1 across, an object's scale is its size in metres. The
// plane is the exception, with no height at all.
TEST(PrimitiveMeshes, FitTheUnitCubeAndFaceOutwards) {
    for (const MeshCase& c : kMeshes)
    for (int detail = 0; detail < kMeshDetails; ++detail) {
        SCOPED_TRACE(std::string(c.name) + " detail " + std::to_string(detail));
        const MeshData m = build_primitive_mesh(c.mesh, detail);
        EXPECT_EQ(primitive_triangles(c.mesh, detail), m.indices.size() / 3);
        // Box and plane have nothing to round off, so their coarser details must keep the same
        // number of indices, while the round meshes must shrink at each step.
        const bool round = c.mesh != PrimitiveMesh::Box && c.mesh != PrimitiveMesh::Plane;
        if (detail > 0 && round) {
            EXPECT_LT(m.indices.size(), build_primitive_mesh(c.mesh, detail - 1).indices.size()) << "coarser";
        } else if (detail > 0) {
            EXPECT_EQ(m.indices.size(), build_primitive_mesh(c.mesh).indices.size());
        }
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Low starts above and high below any vertex, so the first vertex sets both.
        Vector3 low(1e9f), high(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        EXPECT_NEAR(high.x - low.x, 1.0f, 1e-4f);
        EXPECT_NEAR(high.z - low.z, 1.0f, 1e-4f);
        EXPECT_NEAR(high.y - low.y, c.mesh == PrimitiveMesh::Plane ? 0.0f : 1.0f, 1e-4f);
        // The culling the renderer does relies on this winding.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &d = m.vertices[m.indices[i + 2]];
            // The cross product follows the order of the corners, and the sum of the three vertex
            // normals says which way is out. The sum is used because on a round mesh no single
            // vertex normal need match the flat face. Being strictly above zero also rules out
            // triangles without area, whose cross product is zero.
            const Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(SceneBatches, AWholeCityIsOneDrawPerMeshKindAndHiddenShapesAreCulled) {
    Engine engine(60);
    engine.build([] {
        // A grid of 20 by 20: x runs from 0 to 190 and z from 20 to 210. The mesh is left at its
        // default, a box, so the houses share a batch.
        for (int i = 0; i < 400; ++i) {
            GameObject* house = GameObject::create("house");
            house->transform()->set_position({float(i % 20) * 10.0f, 0.0f, 20.0f + float(i / 20) * 10.0f});
            house->add_component<MeshRenderer>();
        }
        for (int i = 0; i < 50; ++i) {
            GameObject* tree = GameObject::create("tree");
            tree->transform()->set_position({float(i), 0.0f, 30.0f});
            tree->add_component<MeshRenderer>()->mesh = PrimitiveMesh::Sphere;
        }
        // The camera stands 150 m up at the same z and looks ahead and down, so this box lies far
        // outside its view and must be counted as culled.
        GameObject* behind = GameObject::create("behind");
        behind->transform()->set_position({0.0f, 0.0f, -200.0f});
        behind->add_component<MeshRenderer>();
        GameObject* glass = GameObject::create("glass");
        glass->transform()->set_position({0.0f, 0.0f, 25.0f});
        // An alpha under 1 moves the shape to the see-through list of its mesh kind, which costs a
        // draw of its own although the houses are boxes too.
        glass->add_component<MeshRenderer>()->color.a = 0.5f;
        GameObject* hidden = GameObject::create("hidden");
        hidden->add_component<MeshRenderer>();
        hidden->set_active(false);
        GameObject* cam = GameObject::create("cam");
        cam->transform()->set_position({95.0f, 150.0f, -200.0f});
        cam->transform()->look_at({95.0f, 0.0f, 120.0f});
        cam->add_component<Camera>();
    });
    const ViewSetup view = view_for_scene(engine, 16.0f / 9.0f);
    SceneBatches batches;
    batches.gather(engine, view.projection * view.view);
    EXPECT_EQ(batches.draw_calls(), 3u);  // solid boxes, solid spheres, see-through boxes
    EXPECT_EQ(batches.solid[size_t(PrimitiveMesh::Sphere)].size(), 50u);
    EXPECT_EQ(batches.see_through[size_t(PrimitiveMesh::Box)].size(), 1u);
    EXPECT_EQ(batches.culled, 1u);  // only the one behind the camera; the inactive one is not counted at all
    // The glass, the culled box and the inactive one are all boxes as well: 400 shows that none of
    // them slipped in among the solid houses.
    EXPECT_EQ(batches.solid[size_t(PrimitiveMesh::Box)].size(), 400u);
}

// The batches hold the shapes of the engine they are handed, seen through its camera, though
// another engine was made after it.
TEST(SceneBatches, GatherTheEngineTheyAreHanded) {
    // The second engine is made last and built last, so code that used the latest engine instead
    // of the one it was handed would pick up the wrong scene.
    Engine drawn(60), other(60);
    auto scene = [](int shapes, float camera_x) {
        // The inner lambda copies both numbers, since it runs after this call has returned and its
        // parameters are gone.
        return [=] {
            for (int i = 0; i < shapes; ++i) {
                GameObject* shape = GameObject::create("shape");
                shape->transform()->set_position({camera_x + float(i), 0.0f, 20.0f});
                shape->add_component<MeshRenderer>();
            }
            GameObject* cam = GameObject::create("cam");
            cam->transform()->set_position({camera_x, 0.0f, 0.0f});
            cam->add_component<Camera>();
        };
    };
    drawn.build(scene(3, 0.0f));
    // Seven shapes 500 m to the side: taken by mistake, they would give a wrong eye, or a wrong
    // number of boxes, or be culled from the first camera's view.
    other.build(scene(7, 500.0f));
    const ViewSetup view = view_for_scene(drawn, 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(view.eye.x, 0.0f);
    SceneBatches batches;
    batches.gather(drawn, view.projection * view.view, view.eye);
    EXPECT_EQ(batches.solid[size_t(PrimitiveMesh::Box)].size(), 3u);
    EXPECT_EQ(batches.culled, 0u);
}

TEST(SceneBatches, RoundShapesGetCoarserWithDistanceAndWhatIsUnderAPixelIsLeftOut) {
    Engine engine(60);
    engine.build([] {
        const float distances[] = {5.0f, 30.0f, 80.0f, 400.0f, 3000.0f};
        for (float z : distances) {
            GameObject* wheel = GameObject::create("wheel");
            wheel->transform()->set_position({0.0f, 0.0f, z});
            wheel->add_component<MeshRenderer>()->mesh = PrimitiveMesh::Cylinder;
        }
        GameObject* cam = GameObject::create("cam");
        // The far plane must lie beyond the wheel at 3000 m; otherwise it would be culled and not
        // counted as too small.
        cam->add_component<Camera>()->far_clip = 5000.0f;
    });
    const ViewSetup view = view_for_scene(engine, 16.0f / 9.0f);
    SceneBatches batches;
    batches.gather(engine, view.projection * view.view, view.eye, 720);
    // Entry d is where detail d's instances start in the batch, and the next entry is where they
    // end, so a difference of two is a count. This is a reference into the batches: after the
    // second gather it shows the new numbers.
    const auto& at = batches.solid_details[size_t(PrimitiveMesh::Cylinder)];
    // 1 m across fills ~125 px at 5 m, ~21 at 30 m, ~8 at 80 m, ~1.6 at 400 m, under one at 3 km.
    for (int d = 0; d < kMeshDetails; ++d) EXPECT_EQ(at[size_t(d) + 1] - at[size_t(d)], 1u) << "detail " << d;
    EXPECT_EQ(batches.too_small, 1u);
    // The four nearer wheels fall one to each detail, so the total is one cylinder of every
    // detail. The fifth adds nothing.
    size_t expected = 0;
    for (int d = 0; d < kMeshDetails; ++d) expected += primitive_triangles(PrimitiveMesh::Cylinder, d);
    EXPECT_EQ(batches.triangles(), expected);
    // Without a picture size every shape is drawn in full detail.
    batches.gather(engine, view.projection * view.view, view.eye);
    // All five wheels, the one at 3000 m included, are now in detail 0.
    EXPECT_EQ(at[1] - at[0], 5u);
    EXPECT_EQ(batches.too_small, 0u);
}

// Copies of a model's part are one batch whatever model they come from; far away its shadow
// goes first, then the part itself, while a plain shape that size still shows.
TEST(SceneBatches, RepeatedModelPartsAreOneBatchAndFarShadowsAndSpecksAreLeftOut) {
    // Builds a one-triangle mesh by hand. The corners come from i: 0 is the origin, 1 is one step
    // along x and 2 one step along y, each then moved by -0.5.
    auto unit_part = [](bool see_through) {
        auto mesh = std::make_shared<ModelMesh>();
        for (int i = 0; i < 3; ++i) mesh->vertices.push_back({Vector3(float(i == 1), float(i == 2), 0.0f) - 0.5f, {0, 0, -1}, {}});
        mesh->indices = {0, 1, 2};
        mesh->radius = 0.5f;  // 1 m across
        mesh->see_through = see_through;
        return std::shared_ptr<const ModelMesh>(mesh);
    };
    // Every copy below points at one of these two meshes, so the eight bodies share a mesh and so
    // do the eight shadows. That is what lets them be one batch each, though they belong to
    // separate objects.
    const auto body = unit_part(false), shadow = unit_part(true);
    Engine engine(60);
    engine.build([&] {
        // 1 m fills ~125 px at 5 m, ~21 at 30 m (a shadow under 24 goes), ~1.6 at 400 m
        // (a part under 3 goes, a box only under 1).
        const struct {
            float z;
            int copies;
        } places[] = {{5.0f, 6}, {30.0f, 1}, {400.0f, 1}};
        for (const auto& place : places)
            for (int i = 0; i < place.copies; ++i)
                for (const auto& part : {body, shadow}) {
                    GameObject* object = GameObject::create("part");
                    object->transform()->set_position({float(i) - 3.0f, 0.0f, place.z});
                    object->add_component<MeshRenderer>()->model_mesh = part;
                }
        // As large and as far off as the farthest part, so that only the kind of shape decides
        // which of the two is left out.
        GameObject* box = GameObject::create("box");
        box->transform()->set_position({0.0f, 0.0f, 400.0f});
        box->add_component<MeshRenderer>();
        GameObject* cam = GameObject::create("cam");
        cam->add_component<Camera>()->far_clip = 5000.0f;
    });
    const ViewSetup view = view_for_scene(engine, 16.0f / 9.0f);
    SceneBatches batches;
    batches.gather(engine, view.projection * view.view, view.eye, 720);
    ASSERT_EQ(batches.model_solid.size(), 1u);
    ASSERT_EQ(batches.model_see_through.size(), 1u);
    // Six near and one at 30 m; the eighth, at 400 m, is the speck.
    EXPECT_EQ(batches.model_solid[0].instances.size(), 7u);        // near and at 30 m
    EXPECT_EQ(batches.model_see_through[0].instances.size(), 6u);  // near only
    EXPECT_EQ(batches.too_small, 3u);                              // the shadows at 30 and 400 m, the speck
    EXPECT_EQ(batches.solid[size_t(PrimitiveMesh::Box)].size(), 1u);
    // One draw for the bodies, one for the shadows and one for the box.
    EXPECT_EQ(batches.draw_calls(), 3u);
    // Without a picture size everything is drawn.
    batches.gather(engine, view.projection * view.view, view.eye);
    EXPECT_EQ(batches.model_solid[0].instances.size(), 8u);
    EXPECT_EQ(batches.model_see_through[0].instances.size(), 8u);
}

// Flat shapes wholly nearer than where the fog begins are drawn without working out fog per
// pixel; any that reach into it, however little, and every round shape (lit per pixel) are not.
TEST(SceneBatches, OnlyFlatShapesWhollyClearOfTheFogGoWithoutIt) {
    struct Case {
        const char* name;
        PrimitiveMesh mesh;
        float z;        // distance ahead of the camera
        Vector3 scale;
        // Whether the shape is expected among those drawn without fog.
        bool clear;
    };
    // Fog begins at 120 m here, and it is the farthest corner that counts. The box at 119.5 m ends
    // at a depth of exactly 120, but its corners there are 0.5 m off the axis both ways, so their
    // distance is the root of 14400.5, about 120.002: just inside. The road is 200 m long about 60
    // m, so it runs on to 160 m. The ball is far from the fog and fails only for being round.
    const Case cases[] = {
        {"a near box", PrimitiveMesh::Box, 50.0f, Vector3(1.0f), true},
        {"a near plane", PrimitiveMesh::Plane, 60.0f, Vector3(4.0f, 1.0f, 4.0f), true},
        {"a box whose far corners are in the fog", PrimitiveMesh::Box, 119.5f, Vector3(1.0f), false},
        {"a long road from near into the fog", PrimitiveMesh::Box, 60.0f, Vector3(4.0f, 0.1f, 200.0f), false},
        {"a box in the fog", PrimitiveMesh::Box, 300.0f, Vector3(1.0f), false},
        {"a near ball", PrimitiveMesh::Sphere, 20.0f, Vector3(1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(60);
        engine.build([&] {
            GameObject* shape = GameObject::create("shape");
            shape->transform()->set_position({0.0f, 0.0f, c.z});
            shape->transform()->set_local_scale(c.scale);
            shape->add_component<MeshRenderer>()->mesh = c.mesh;
            GameObject* cam = GameObject::create("cam");
            cam->add_component<Camera>()->far_clip = 1000.0f;
        });
        const ViewSetup view = view_for_scene(engine, 16.0f / 9.0f);
        SceneBatches batches;
        // A height of 0 means no picture size, so nothing is dropped for being small, not even the
        // box at 300 m. The last argument is the distance where fog begins.
        batches.gather(engine, view.projection * view.view, view.eye, 0, 120.0f);
        const size_t kind = size_t(c.mesh);
        ASSERT_EQ(batches.solid[kind].size(), 1u);
        // Within a detail the shapes clear of fog come first, and solid_fogged marks where the
        // others start. The distance from the detail's start is thus the number of clear ones: 1
        // or 0 with a single shape.
        EXPECT_EQ(batches.solid_fogged[kind][0] - batches.solid_details[kind][0], c.clear ? 1u : 0u);
        // A detail can be split into a clear and a fogged part, but an empty part must not cost a
        // draw.
        EXPECT_EQ(batches.draw_calls(), 1u);
    }
}

TEST_F(OffscreenTest, AScreenshotHasTheWindowsSizeAndShowsTheScene) {
    engine.build([&] {
        camera_at({0.0f, 6.0f, -14.0f}, {0.0f, 1.0f, 0.0f});
        shape("ground", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {60.0f, 1.0f, 60.0f}, {0.3f, 0.5f, 0.3f, 1.0f});
        shape("house", PrimitiveMesh::Box, {-3.0f, 2.0f, 2.0f}, {3.0f, 4.0f, 3.0f}, {0.8f, 0.7f, 0.5f, 1.0f});
        shape("ball", PrimitiveMesh::Sphere, {3.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {0.9f, 0.2f, 0.2f, 1.0f});
        shape("tank", PrimitiveMesh::Cylinder, {0.0f, 1.0f, 4.0f}, {1.5f, 2.0f, 1.5f}, {0.2f, 0.3f, 0.9f, 1.0f});
        shape("pill", PrimitiveMesh::Capsule, {6.0f, 1.0f, 4.0f}, {1.0f, 2.0f, 1.0f}, {0.9f, 0.9f, 0.2f, 1.0f});
    });
    engine.step();
    const std::string path = (std::filesystem::temp_directory_path() / "shiftbot_render_scene.png").string();
    std::string error;
    ASSERT_TRUE(window.screenshot(path, error)) << error;
    const Picture png = load_png<Picture>(path);
    // A file that could not be read gives a picture without pixels, so this has to hold before the
    // size and colours mean anything.
    ASSERT_FALSE(png.rgba.empty());
    std::filesystem::remove(path);
    EXPECT_EQ(png.width, 1280);
    EXPECT_EQ(png.height, 720);
    EXPECT_GT(png.distinct_colours(), 200u);  // shading, sky gradient and fog, not a flat fill
    // PNG loses nothing and the engine has not been stepped since, so the two must match exactly,
    // without a tolerance.
    EXPECT_EQ(png.difference(picture()), 0.0);  // the file is the frame
}

TEST_F(OffscreenTest, TheLitSideOfAShapeShowsItsColourAndSceneChangesShowInThePicture) {
    GameObject* box = nullptr;
    engine.build([&] {
        camera_at({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
        box = shape("box", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {0.9f, 0.1f, 0.1f, 1.0f})
                  ->game_object();
    });
    engine.step();
    const Picture with_box = picture();
    // The middle of a 1280 x 720 picture, where the camera's aim puts the box.
    const unsigned char* centre = with_box.at(640, 360);
    EXPECT_GT(centre[0], centre[1] + 60);  // red faces the camera: the near face is not culled
    EXPECT_GT(centre[0], centre[2] + 60);

    box->transform()->set_local_position({3.0f, 0.0f, 0.0f});
    engine.step();
    const Picture moved = picture();
    // The box uncovers its old place and covers a new one, so both regions change. Hiding it below
    // changes only one, hence the lower limit there.
    EXPECT_GT(moved.difference(with_box), 0.1);
    box->set_active(false);
    engine.step();
    const Picture empty = picture();
    EXPECT_GT(empty.difference(moved), 0.05);
    EXPECT_GT(empty.distinct_colours(), 20u);  // still the sky
}

TEST_F(OffscreenTest, SeeThroughAndGlowingShapesBlendAndIgnoreTheSun) {
    MeshRenderer* front = nullptr;
    engine.build([&] {
        camera_at({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
        shape("back", PrimitiveMesh::Box, {0.0f, 0.0f, 3.0f}, {8.0f, 8.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
        front = shape("front", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.5f});
    });
    engine.step();
    // The picture is kept in a variable because the pixel pointer taken next must not outlive it.
    const Picture mixed_picture = picture();
    const unsigned char* mixed = mixed_picture.at(640, 360);
    // Red can come only from the glass and blue only from the wall: an opaque front would lose the
    // blue, and a front that was not drawn would lose the red.
    EXPECT_GT(mixed[0], 40);  // both the red glass and the blue wall behind it
    EXPECT_GT(mixed[2], 40);
    front->color = {1.0f, 0.5f, 0.0f, 1.0f};
    front->emission = 1.0f;
    // There is no engine step before this picture: a changed colour or emission shows as soon as
    // the scene is drawn again.
    const Picture glow_picture = picture();
    const unsigned char* glow = glow_picture.at(640, 360);
    EXPECT_NEAR(glow[0], 255, 3);
    // With full emission the colour comes out as given, without light or shade: 0.5 x 255 = 127.5,
    // rounded to 128.
    EXPECT_NEAR(glow[1], 128, 3);
    EXPECT_NEAR(glow[2], 0, 3);
}

}  // namespace
