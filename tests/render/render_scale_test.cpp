// The render scale: the 3D scene drawn at a share of the window's size and stretched over all
// of it, the UI drawn at full size over that.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render_fixture.h"

namespace {

// Checks the arithmetic that chooses a render scale, then a renderer that uses it. The first three
// tests call plain functions that turn a number, a driver's description or a height into an
// answer, and need no window. The OffscreenTest cases set the scale on the window's renderer; the
// last takes a full-size picture first and holds the scaled pictures of the same scene against it.
TEST(RenderScale, StaysWithinItsRange) {
    // Finite positive values are pulled into 0.5 to 1: 0.1 becomes 0.5 and 3 becomes 1. Zero,
    // negatives, infinity and NaN become the automatic setting instead, so infinity is not treated
    // as a very large scale and cut to 1.
    const struct {
        float given, kept;
    } cases[] = {{0.5f, 0.5f},  {0.75f, 0.75f}, {1.0f, 1.0f}, {0.1f, 0.5f}, {0.0f, kAutoRenderScale},
                 {-1.0f, kAutoRenderScale}, {3.0f, 1.0f},
                 {std::numeric_limits<float>::infinity(), kAutoRenderScale},
                 {std::numeric_limits<float>::quiet_NaN(), kAutoRenderScale}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(clamp_render_scale(c.given), c.kept) << c.given;
}

TEST(RenderScale, AutomaticIsHalfOnASoftwareRasteriserOnlyAndTheWindowsRendererKnowsWhichItHas) {
    for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                                 "Google SwiftShader"})
        EXPECT_TRUE(is_software_renderer(software)) << software;
    // The first card's description names LLVM just as llvmpipe's does, so that word alone must not
    // decide. An empty description counts as a card.
    for (const char* card : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)",
                             "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
        EXPECT_FALSE(is_software_renderer(card)) << card;
}

TEST(RenderScale, OnASoftwareRasteriserTheAutomaticScaleKeepsTheSceneWithinItsRowsByAWholeFraction) {
    // Each scale is 1/n with the smallest n from 2 up that leaves at most 360 rows: 720 / 2 = 360
    // keeps a half, 721 / 2 = 360.5 is over and moves to a third, 2160 needs 6. Low heights still
    // get a half, not full size.
    const struct {
        int height;
        float scale;
    } cases[] = {{1, 0.5f},      {480, 0.5f},      {720, 0.5f},       {721, 1.0f / 3.0f},
                 {1080, 1.0f / 3.0f}, {1440, 0.25f}, {2160, 1.0f / 6.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(software_render_scale(c.height), c.scale) << c.height;
}

TEST_F(OffscreenTest, AnAutomaticScaleResolvesForTheRendererAndAGivenOneIsKept) {
    Renderer& renderer = window.renderer();
    renderer.set_render_scale(kAutoRenderScale);
    // The expected scale depends on the machine that runs the test, so the renderer is asked what
    // it is.
    const bool software = is_software_renderer(renderer.gl_description());
    for (const int height : {720, 1080})
        EXPECT_FLOAT_EQ(renderer.render_scale(height), software ? software_render_scale(height) : 1.0f)
            << renderer.gl_description();
    renderer.set_render_scale(0.75f);
    EXPECT_FLOAT_EQ(renderer.render_scale(720), 0.75f);
    EXPECT_FLOAT_EQ(renderer.render_scale(1080), 0.75f);
    // Going back to automatic must drop the 0.75 and work the scale out from the height again.
    renderer.set_render_scale(kAutoRenderScale);
    EXPECT_FLOAT_EQ(renderer.render_scale(720), software ? 0.5f : 1.0f);
}

TEST_F(OffscreenTest, TheScaledSceneFillsTheWindowUnstretchedAndTheUiStaysSharp) {
    engine.build([&] {
        camera_at({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
        shape("red", PrimitiveMesh::Box, {-2.5f, 0.5f, 0.0f}, {2.0f, 3.0f, 2.0f}, {0.9f, 0.1f, 0.1f, 1.0f});
        // Half out of the view on the right: its centre is outside, its left half must show.
        shape("edge", PrimitiveMesh::Box, {11.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 2.0f}, {0.1f, 0.2f, 0.9f, 1.0f});
        // Odd sizes and places: a stretched UI would blur or shift their edges.
        GameObject* panel = ui_element("panel", {0.5f, 0.5f}, {157.0f, -93.0f}, {101.0f, 51.0f});
        panel->add_component<Image>()->color = {1.0f, 0.0f, 1.0f, 1.0f};
    });
    window.renderer().set_render_scale(1.0f);
    engine.step();
    const Picture full = picture();
    EXPECT_EQ(window.renderer().last_scene_width(), 1280);
    EXPECT_EQ(window.renderer().last_scene_height(), 720);
    for (const float scale : {0.5f, 0.75f}) {
        SCOPED_TRACE(scale);
        window.renderer().set_render_scale(scale);
        engine.step();
        const Picture scaled = picture();
        EXPECT_EQ(window.renderer().last_scene_width(), int(std::ceil(1280 * scale)));
        EXPECT_EQ(window.renderer().last_scene_height(), int(std::ceil(720 * scale)));
        ASSERT_EQ(scaled.width, 1280);
        ASSERT_EQ(scaled.height, 720);
        // The scene's shapes where they are at full size, to within a scene pixel or two.
        const auto box_of = [](const Picture& p, bool red) {
            // Inclusive corners, starting inside out so that the first hit sets all four; x1 stays
            // -1 when nothing matches, which the ASSERT_GE below looks for.
            int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const unsigned char* c = p.at(x, y);
                    // Magenta has as much blue as red, so the panel passes neither test and cannot
                    // widen a box.
                    const bool hit = red ? c[0] > c[1] + 80 && c[0] > c[2] + 80 && c[2] < 150
                                         : c[2] > c[0] + 80 && c[2] > c[1] + 60;
                    if (hit) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            return std::array<int, 4>{x0, y0, x1, y1};
        };
        for (const bool red : {true, false}) {
            SCOPED_TRACE(red ? "red box" : "box at the edge");
            const auto want = box_of(full, red), got = box_of(scaled, red);
            ASSERT_GE(want[2], 0) << "not drawn at full size";
            // At a scale of 0.5 one scene pixel covers two of the window's, so an edge may move by
            // that much.
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 3) << i;
        }
        // 1279 is the last column: a scene stretched over less than the whole window would end
        // before it.
        EXPECT_EQ(box_of(scaled, false)[2], 1279) << "the box at the edge reaches it";
        // The UI is drawn at the window's own size: its rectangle is exactly where it was,
        // with edges as sharp.
        const Rect ui_full = full.find(255, 0, 255, 2), ui_scaled = scaled.find(255, 0, 255, 2);
        EXPECT_EQ(ui_scaled.x, ui_full.x);
        EXPECT_EQ(ui_scaled.y, ui_full.y);
        EXPECT_EQ(ui_scaled.width, 101.0f);
        EXPECT_EQ(ui_scaled.height, 51.0f);
        EXPECT_EQ(ui_scaled.width, ui_full.width);
        EXPECT_EQ(ui_scaled.height, ui_full.height);
    }
}

}  // namespace
