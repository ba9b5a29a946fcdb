// The slide-in panel and the resolution fitter.

#include <gtest/gtest.h>

#include "menus/MultiResSceneObject.h"
#include "menus/UI_SlideIn.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"
#include "support/menu_world.h"

namespace {

// Runs a slide-in panel and a resolution fitter in real menu scenes and compares their transforms
// with numbers worked out by hand. Each fixture's open() sets the screen size first, because both
// the off-screen start and the stretch factor are derived from it, then builds the scene and keeps
// raw pointers to its objects. Those pointers belong to the scene opened last, so a test that
// calls open() again works on new objects. The panel is already in its start place when open()
// returns; the fitter gets one frame inside open() to do its work.
struct SlideInTest : ::testing::Test {
    MenuWorld world;
    UI_SlideIn* slide = nullptr;
    RectTransform* rect = nullptr;

    void open(SlideType type, float smooth, Vector2 place = {100.0f, 50.0f}) {
        world.engine.service<UiSystem>().set_screen_size(1000, 600);
        world.open(SceneList::MainMenuIndex, [&] {
            GameObject* panel = GameObject::create("Panel");
            rect = panel->add_component<RectTransform>();
            rect->anchored_position = place;
            slide = panel->add_component<UI_SlideIn>();
            // The fields are set inside the build callback because the panel is placed off screen
            // before world.open() returns; set afterwards, they would come too late for the start
            // place.
            slide->slideType = type;
            slide->smooth = smooth;
        });
    }
};

TEST_F(SlideInTest, APanelStartsOneScreenOffItsSideAndEasesOntoItsPlace) {
    const struct {
        SlideType type;
        Vector2 start;  // the place (100, 50) moved off screen; y points down
    } cases[] = {{SlideType::FromBottom, {100.0f, 650.0f}},
                 {SlideType::FromTop, {100.0f, -550.0f}},
                 {SlideType::FromLeft, {-900.0f, 50.0f}},
                 {SlideType::FromRight, {1100.0f, 50.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        open(c.type, 0.5f);
        // No frame has run yet: the start place is taken on opening, while the place set in the
        // scene is kept as the target.
        EXPECT_EQ(rect->anchored_position, c.start);
        EXPECT_EQ(slide->anchoredPosition, Vector2(100.0f, 50.0f));
        // smoothstep at 0.5 covers half the way left each frame.
        world.engine.step();
        // From the right the panel starts 1000 away and is 500 away after one frame; from the
        // bottom it goes from 600 to 300.
        EXPECT_NEAR(glm::length(rect->anchored_position - Vector2(100.0f, 50.0f)), glm::length(c.start - Vector2(100.0f, 50.0f)) / 2.0f, 0.01f);
        // Forty more halvings bring even 1000 far below the tolerance of 0.01.
        world.engine.run_frames(40);
        EXPECT_NEAR(rect->anchored_position.x, 100.0f, 0.01f);
        EXPECT_NEAR(rect->anchored_position.y, 50.0f, 0.01f);
    }
}

TEST_F(SlideInTest, ASmoothOfZeroStaysOffScreen) {
    // A factor of 0 covers none of the way, so the panel keeps its start at 100 + 1000 = 1100.
    open(SlideType::FromRight, 0.0f);
    world.engine.run_frames(30);
    EXPECT_EQ(rect->anchored_position, Vector2(1100.0f, 50.0f));
}

TEST_F(SlideInTest, CloseWindowRaisesOnlyTheVerticalTarget) {
    // A sideways panel: nothing visible changes.
    open(SlideType::FromRight, 0.5f);
    world.engine.run_frames(40);
    slide->CloseWindow();
    world.engine.run_frames(10);
    EXPECT_NEAR(rect->anchored_position.x, 100.0f, 0.01f);
    // Compared exactly: a sideways panel eases x alone, so the raised target never reaches its y.
    EXPECT_EQ(rect->anchored_position.y, 50.0f);

    // A vertical panel eases up out of view; shown again it starts a screen height below
    // the raised target and settles there, not where it was made.
    open(SlideType::FromBottom, 0.5f);
    world.engine.run_frames(40);
    slide->CloseWindow();
    // The target goes from 50 to -750, which is 800 up because y points down. It changes at once;
    // the panel follows over the next frames.
    EXPECT_EQ(slide->anchoredPosition.y, -750.0f);
    world.engine.run_frames(40);
    EXPECT_NEAR(rect->anchored_position.y, -750.0f, 0.01f);
    // Enabling works out the start again from the current target: -750 + 600 = -150.
    slide->set_enabled(false);
    slide->set_enabled(true);
    EXPECT_NEAR(rect->anchored_position.y, -150.0f, 0.01f);
    world.engine.run_frames(40);
    EXPECT_NEAR(rect->anchored_position.y, -750.0f, 0.01f);
}

TEST_F(SlideInTest, SmoothstepClampsItsFactor) {
    // The curve is t * t * (3 - 2t). At 0.25 that is 0.0625 x 2.5 = 0.15625, hence 1.5625 of 10;
    // factors outside 0 to 1 give the end values.
    const struct {
        float t, expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {2.0f, 10.0f}, {0.25f, 1.5625f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(smoothstep(0.0f, 10.0f, c.t), c.expected) << c.t;
}

struct FitterTest : ::testing::Test {
    MenuWorld world;
    GameObject* object = nullptr;
    MultiResSceneObject* fitter = nullptr;

    // setup runs after the defaults are in place, so a test can overwrite them, and before the
    // first frame, in which the fitter reads them.
    void open(int width, int height, const std::function<void(MultiResSceneObject&)>& setup) {
        world.engine.service<UiSystem>().set_screen_size(width, height);
        world.open(SceneList::MainMenuIndex, [&] {
            GameObject* camera = GameObject::create("Main Camera");
            camera->set_tag("MainCamera");
            Camera* view = camera->add_component<Camera>();
            view->orthographic = true;
            view->orthographic_size = 5.0f;
            object = GameObject::create("Fitted");
            // Different numbers on each axis, so that a change to the wrong axis shows up.
            object->transform()->set_local_position({2.0f, 3.0f, 4.0f});
            object->transform()->set_local_scale({1.0f, 2.0f, 3.0f});
            fitter = object->add_component<MultiResSceneObject>();
            fitter->DefaultScreenWidth = 1600;
            fitter->DefaultScreenHeight = 900;
            setup(*fitter);
        });
        world.engine.step();
    }
};

TEST_F(FitterTest, TheAspectFactorStretchesScaleOrPositionSideways) {
    // The factor touches x alone: position 2 x 1.125 = 2.25, scale 1 x 1.125 = 1.125. On the
    // design's own shape it is 1 and nothing moves.
    const struct {
        int width, height;
        bool position, scale;
        Vector3 expected_position, expected_scale;
    } cases[] = {
        // 16:9 design on a 2:1 screen: k = (9 / 16) x 2 = 1.125.
        {1200, 600, false, true, {2.0f, 3.0f, 4.0f}, {1.125f, 2.0f, 3.0f}},
        {1200, 600, true, false, {2.25f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f}},
        {1200, 600, true, true, {2.25f, 3.0f, 4.0f}, {1.125f, 2.0f, 3.0f}},
        {1600, 900, true, true, {2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f}},  // the design's own shape
        {1200, 600, false, false, {2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        open(c.width, c.height, [&](MultiResSceneObject& f) {
            f.MultiresPosition = c.position;
            f.MultiresScale = c.scale;
        });
        EXPECT_NEAR(glm::length(object->transform()->local_position() - c.expected_position), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(object->transform()->local_scale() - c.expected_scale), 0.0f, 1e-5f);
    }
}

TEST_F(FitterTest, ABackgroundCoversTheCamerasViewAndWithoutAPictureNothingChanges) {
    // The view is 10 m high and, on a 2:1 screen, 20 m wide; the picture is 4 x 4 at scale 1.
    open(1200, 600, [&](MultiResSceneObject& f) {
        f.isBackground = true;
        f.MultiresScale = true;  // not used for a background
        f.game_object()->add_component<SpriteRenderer>()->size = {4.0f, 4.0f};
    });
    // 20 / 4 = 5 across and 10 / 4 = 2.5 up. The old scale (1, 2, 3) is replaced, not multiplied,
    // and z becomes 1.
    EXPECT_NEAR(glm::length(object->transform()->local_scale() - Vector3(5.0f, 2.5f, 1.0f)), 0.0f, 1e-5f);
    // The test never sets this field; the fitter finds the main camera itself.
    EXPECT_EQ(fitter->camera.get(), Camera::main());

    open(1200, 600, [&](MultiResSceneObject& f) { f.isBackground = true; });
    EXPECT_EQ(object->transform()->local_scale(), Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(FitterTest, AnUnsetDesignResolutionIsAnErrorLineAndChangesNothing) {
    open(1200, 600, [&](MultiResSceneObject& f) {
        // The factor divides by the design width, so a width of 0 has to be caught before the
        // scale is touched.
        f.DefaultScreenWidth = 0;
        f.MultiresScale = true;
    });
    EXPECT_EQ(object->transform()->local_scale(), Vector3(1.0f, 2.0f, 3.0f));
}

}  // namespace
