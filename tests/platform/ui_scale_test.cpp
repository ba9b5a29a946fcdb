// The UI scales with the screen from a reference resolution: rectangles laid out in layout
// units land on the screen times the scale factor, fonts grow with it, and a mouse's hover
// only changes how a button looks.

#include <gtest/gtest.h>

#include "platform/draw/ui_draw.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"

namespace {

// Compares each side to within a thousandth of a pixel, leaving room for float rounding in the
// scaled sums.
void expect_scaled_rect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// One point serves as both anchors and the pivot, so the element hangs by the same relative point
// of itself as of its parent. With 1,1 its bottom-right corner sits at the parent's, and a
// negative position pulls it inwards.
RectTransform* element(const char* name, Vector2 anchor, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
    GameObject* object = GameObject::create(name, parent);
    auto* rt = object->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = anchor;
    rt->anchored_position = position;
    rt->size_delta = size;
    return rt;
}

TEST(UiScale, ElementsHungFromCornersKeepTheirLayoutSizeTimesTheScale) {
    // Reference 1280 x 720. A corner button 100 x 50 at 20 from the bottom-right, a child
    // centred in a top-left panel, a band stretched along the top.
    struct Case {
        int width, height;
        Rect corner, child, band;
    };
    // The scale is the smaller of width / 1280 and height / 720. At 1280 x 720 the corner starts
    // at 1280 - 20 - 100 = 1160 and 720 - 20 - 50 = 650. In portrait the scale is 720 / 1280 =
    // 0.5625, so its left edge is 720 - 120 * 0.5625 = 652.5. The child's centre is the panel's,
    // 80,55 in layout units, which puts its own corner at 60,45.
    const Case cases[] = {
        {1280, 720, {1160, 650, 100, 50}, {60, 45, 40, 20}, {0, 0, 1280, 30}},
        {640, 360, {580, 325, 50, 25}, {30, 22.5f, 20, 10}, {0, 0, 640, 15}},
        {2560, 1440, {2320, 1300, 200, 100}, {120, 90, 80, 40}, {0, 0, 2560, 60}},
        // Wider than the reference: the height sets the scale, the corners move apart.
        {2560, 720, {2440, 650, 100, 50}, {60, 45, 40, 20}, {0, 0, 2560, 30}},
        // Portrait: the width sets the scale.
        {720, 1280, {652.5f, 1240.625f, 56.25f, 28.125f}, {33.75f, 25.3125f, 22.5f, 11.25f}, {0, 0, 720, 16.875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A new engine for each case, so no size or scale carries over from the last.
        Engine engine(60);
        UiSystem& ui = engine.service<UiSystem>();
        ui.set_reference_resolution(1280, 720);
        ui.set_screen_size(c.width, c.height);
        RectTransform *corner = nullptr, *child = nullptr, *band = nullptr;
        engine.build([&] {
            corner = element("corner", {1, 1}, {-20, -20}, {100, 50});
            RectTransform* panel = element("panel", {0, 0}, {30, 20}, {100, 70});
            child = element("child", {0.5f, 0.5f}, {0, 0}, {40, 20}, panel->game_object());
            band = GameObject::create("band")->add_component<RectTransform>();
            band->anchor_min = {0, 0};
            // The anchors span the width but not the height: the band follows the screen's width,
            // while its height is just the 30 units of size_delta times the scale.
            band->anchor_max = {1, 0};
            band->pivot = {0.5f, 0};
            band->size_delta = {0, 30};
        });
        expect_scaled_rect(corner->screen_rect(), c.corner);
        expect_scaled_rect(child->screen_rect(), c.child);
        expect_scaled_rect(band->screen_rect(), c.band);
        const float s = ui.scale_factor();
        // layout_rect is in unscaled units: at 640 x 360 it starts at 1160,650, and times 0.5 that
        // gives the 580,325 on the screen.
        const Rect layout = corner->layout_rect();
        expect_scaled_rect({layout.x * s, layout.y * s, layout.width * s, layout.height * s}, c.corner);
        // The pointer finds a button where it is drawn.
        Button* button = corner->game_object()->add_component<Button>();
        // Probes in screen pixels, 2 inside the bottom-left corner and then 2 outside the left
        // edge. A lookup done in layout units would miss at every scale but 1.
        const Rect at = corner->screen_rect();
        EXPECT_EQ(ui.button_at({at.x + 2, at.y + at.height - 2}), button);
        EXPECT_EQ(ui.button_at({at.x - 2, at.y + 2}), nullptr);
    }
}

TEST(UiScale, WithoutAReferenceResolutionALayoutUnitIsAPixel) {
    Engine engine(60);
    UiSystem& ui = engine.service<UiSystem>();
    ui.set_screen_size(640, 360);
    EXPECT_FLOAT_EQ(ui.scale_factor(), 1.0f);
    ui.set_reference_resolution(1280, 720);
    // Both ratios agree here: 640 / 1280 and 360 / 720 are 0.5.
    EXPECT_FLOAT_EQ(ui.scale_factor(), 0.5f);
    // Setting a zero width also drops the resolution set before it, so the width reads 0 and the
    // scale returns to 1.
    ui.set_reference_resolution(0, 720);  // half a resolution is none
    EXPECT_EQ(ui.reference_width(), 0);
    EXPECT_FLOAT_EQ(ui.scale_factor(), 1.0f);
    RectTransform* corner = nullptr;
    engine.build([&] { corner = element("corner", {1, 1}, {-20, -20}, {100, 50}); });
    // At scale 1 the element keeps its full 100 x 50: 640 - 20 - 100 = 520 and 360 - 20 - 50 =
    // 290.
    expect_scaled_rect(corner->screen_rect(), {520, 290, 100, 50});
}

TEST(UiScale, LabelsAreDrawnAtTheirFontSizeTimesTheScale) {
    // 22 * 0.5625 is 12.375 and gives 12. The last two rows are the lower limits: a result below
    // one pixel becomes 1, and a font size of 0 counts as 1 before scaling, giving 2.
    const struct {
        int font_size;
        float scale;
        int pixels;
    } cases[] = {{24, 1.0f, 24}, {24, 0.625f, 15}, {22, 0.5625f, 12}, {30, 3.0f, 90}, {1, 0.1f, 1}, {0, 2.0f, 2}};
    for (const auto& c : cases) EXPECT_EQ(UiPainter::text_pixel_size(c.font_size, c.scale), c.pixels) << c.font_size;
}

TEST(UiScale, AHoveringMouseLightensTheButtonItIsOverAndNothingElse) {
    Engine engine(60);
    UiSystem& ui = engine.service<UiSystem>();
    Button *a = nullptr, *b = nullptr;
    int clicks = 0;
    engine.build([&] {
        RectTransform* ra = element("a", {0, 0}, {0, 0}, {100, 100});
        // The image gives the button a known colour, whose blue of 0.8 is the mark the vertex
        // check below has to see exceeded.
        ra->game_object()->add_component<Image>()->color = {0.2f, 0.4f, 0.8f, 0.9f};
        a = ra->game_object()->add_component<Button>();
        a->add_listener([&clicks] { ++clicks; });
        b = element("b", {0, 0}, {200, 0}, {100, 100})->game_object()->add_component<Button>();
    });
    EXPECT_EQ(ui.hovered_button(), nullptr);
    ui.set_hover_point({50, 50});
    EXPECT_EQ(ui.hovered_button(), a);
    // A whole frame runs with the mouse over the button, so a hover wrongly treated as a press
    // would show up in the two checks that follow.
    engine.step();
    EXPECT_EQ(clicks, 0);  // a hover is no input
    EXPECT_FALSE(engine.service<InputSystem>().pointer_held());

    UiDrawList list;
    UiPainter(engine, nullptr).paint(list);
    // a's face is lighter than its image's colour; b's is its plain face.
    bool lighter = false;
    // The x range keeps to a, as b starts at 200. Blue above 0.8 means lighter than the image, and
    // the limits on red rule out white or grey vertices.
    for (const UiVertex& v : list.vertices)
        if (v.position.x >= 0 && v.position.x <= 100 && v.color.b > 0.8f && v.color.r > 0.2f && v.color.r < 0.5f) lighter = true;
    EXPECT_TRUE(lighter);

    const Color face{0.2f, 0.4f, 0.8f, 0.9f};
    const Color hovered = UiPainter::button_tint(face, UiPainter::ButtonState::Hovered);
    const Color pressed = UiPainter::button_tint(face, UiPainter::ButtonState::Pressed);
    EXPECT_GT(hovered.r + hovered.g + hovered.b, face.r + face.g + face.b);
    EXPECT_LT(pressed.r + pressed.g + pressed.b, face.r + face.g + face.b);
    // The second argument is the hovered button, so the same call with b gives Normal while the
    // mouse is on a.
    EXPECT_EQ(UiPainter::button_state(*a, a), UiPainter::ButtonState::Hovered);
    EXPECT_EQ(UiPainter::button_state(*b, a), UiPainter::ButtonState::Normal);
    b->interactable = false;
    // Being disabled wins over being hovered.
    EXPECT_EQ(UiPainter::button_state(*b, b), UiPainter::ButtonState::Disabled);

    ui.clear_hover_point();
    EXPECT_EQ(ui.hovered_button(), nullptr);
}

}  // namespace
