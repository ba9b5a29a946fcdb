// shiftbot_menu_art: makes the menus' pictures in assets/menu/. The backgrounds are views of
// small scenes built from the game's own shapes and drawn by the game's renderer off-screen;
// the lock marker and the button face are drawn here pixel by pixel. Run by
// scripts/make-menu-art; the same build gives the same pictures, so anyone can remake them.
//
//   shiftbot_menu_art OUTPUT_DIR

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "art_common.h"
#include "content/shapes.h"
#include "platform/gl/renderer.h"

namespace fs = std::filesystem;

namespace {

using art::flat;
using art::rounded_box;
using art::dusk;
using art::View;

// The size of the four scene backgrounds; the icons further down set their own.
constexpr int kBackgroundWidth = 960;
constexpr int kBackgroundHeight = 540;

// ---- Backgrounds: scenes of shapes, seen from a camera -----------------------------------

void ground(const Color& colour, float size) {
    // Lies at height 0. The other flat pieces are laid slightly higher, so that they do not
    // flicker against it.
    shapes::part(nullptr, "ground", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {size, 1.0f, size}, colour);
}

// A street running away from the camera: blocks on both sides, parked and moving cars.
void street(bool lamps) {
    // Adds to the scene being built, so it has to run as the build step of render_background.
    ground({0.35f, 0.36f, 0.34f, 1.0f}, 600.0f);
    shapes::road(nullptr, "road", {0.0f, 0.01f, -20.0f}, 300.0f, 10.0f);
    for (int i = 0; i < 14; ++i) {
        for (float side : {-1.0f, 1.0f}) {
            // Colour and height come from arithmetic on i, not from chance, which keeps the
            // picture the same on each run. For i = 1 the left block gets colour 3 and height 12 +
            // 4 * 6 = 36; heights range from 12 to 42.
            const int k = (i * 3 + (side > 0.0f ? 1 : 0)) % 5;
            const float height = 12.0f + static_cast<float>((i * 7 + k * 5) % 6) * 6.0f;
            shapes::building(nullptr, "block", {side * 17.0f, 0.0f, static_cast<float>(i) * 20.0f}, 16.0f, 16.0f, height,
                             art::kWalls[k]);
        }
    }
    const Color cars[] = {{0.8f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.3f, 0.75f, 1.0f}, {0.92f, 0.92f, 0.94f, 1.0f},
                          {0.95f, 0.75f, 0.1f, 1.0f}};
    for (int i = 0; i < 8; ++i) {
        // Odd cars drive on the right-hand side and even ones on the left, facing opposite ways
        // through the half turn below. As i % 4 picks the colour, the left lane alternates the
        // first and third, the right lane the second and fourth.
        const float x = (i % 2 ? 2.5f : -2.5f);
        GameObject* car = shapes::vehicle(nullptr, "car", {x, 0.0f, 8.0f + static_cast<float>(i) * 17.0f}, 4.2f, 1.9f, 1.5f,
                                          cars[i % 4]);
        if (i % 2) car->transform()->set_local_euler_angles({0.0f, 180.0f, 0.0f});
    }
    for (int i = 0; i < 10; ++i) {
        const float z = 4.0f + static_cast<float>(i) * 24.0f;
        for (float side : {-1.0f, 1.0f}) {
            shapes::part(nullptr, "pole", PrimitiveMesh::Cylinder, {side * 6.5f, 3.0f, z}, {0.2f, 6.0f, 0.2f},
                         {0.2f, 0.2f, 0.22f, 1.0f});
            // Hangs half a unit nearer the road than its pole.
            MeshRenderer* lamp = shapes::part(nullptr, "lamp", PrimitiveMesh::Sphere, {side * 6.0f, 6.1f, z}, Vector3(0.7f),
                                              {1.0f, 0.85f, 0.5f, 1.0f});
            // Unlit lamps keep a faint glow of 0.3 rather than none.
            lamp->emission = lamps ? 1.0f : 0.3f;
        }
    }
}

// Open country: meadow, a field, farms, trees and a river.
void countryside() {
    ground({0.38f, 0.55f, 0.3f, 1.0f}, 800.0f);
    // Field, lane and river lie at 0.02, 0.03 and 0.05, each at a height of its own, so where two
    // overlap one is clearly on top.
    shapes::part(nullptr, "field", PrimitiveMesh::Plane, {-20.0f, 0.02f, 60.0f}, {60.0f, 1.0f, 50.0f}, {0.75f, 0.65f, 0.3f, 1.0f});
    shapes::water(nullptr, "river", {0.0f, 0.05f, 130.0f}, 600.0f, 30.0f);
    shapes::road(nullptr, "lane", {18.0f, 0.03f, -10.0f}, 120.0f, 6.0f);
    shapes::building(nullptr, "farm", {35.0f, 0.0f, 70.0f}, 14.0f, 10.0f, 7.0f, {0.7f, 0.3f, 0.25f, 1.0f});
    shapes::building(nullptr, "barn", {-45.0f, 0.0f, 95.0f}, 18.0f, 12.0f, 9.0f, {0.75f, 0.72f, 0.65f, 1.0f});
    for (int i = 0; i < 24; ++i) {
        // Multiplying by 37 and 53 and taking the remainder scatters the trees without chance: x
        // falls in -70..69 and z in 25..114. For i = 4 that is x = 8 - 70 = -62 and z = 25 + 32 =
        // 57.
        const float x = static_cast<float>((i * 37) % 140) - 70.0f;
        const float z = 25.0f + static_cast<float>((i * 53) % 90);
        // The field reaches from x = -50 to 10 and z = 35 to 85; the test leaves 2 more free on
        // its left and right. Trees that fall inside are dropped, not moved (i = 1 lands at -33,
        // 78), so fewer than 24 stand.
        if (std::fabs(x + 20.0f) < 32.0f && z > 35.0f && z < 85.0f) continue;  // keep the field clear
        shapes::tree(nullptr, "tree", {x, 0.0f, z}, 7.0f + static_cast<float>(i % 4) * 1.5f);
    }
    // At z = 30, between the camera and the field's near edge at 35.
    shapes::horse(nullptr, "horse", {-6.0f, 0.0f, 30.0f}, 2.6f, {0.45f, 0.28f, 0.15f, 1.0f}, {0.1f, 0.07f, 0.05f, 1.0f})
        ->transform()->set_local_euler_angles({0.0f, 70.0f, 0.0f});
}

// The default values of LightingSettings, unchanged.
LightingSettings day() { return {}; }

LightingSettings night() {
    LightingSettings l;
    // The sun stays on as a dim, bluish light from above. Settings not named here keep their
    // defaults.
    l.sun_direction = {-0.2f, -0.9f, 0.3f};
    l.sun_color = {0.35f, 0.42f, 0.65f, 1.0f};
    l.ambient_sky = {0.16f, 0.2f, 0.32f, 1.0f};
    l.ambient_ground = {0.08f, 0.08f, 0.1f, 1.0f};
    l.sky_zenith = {0.02f, 0.03f, 0.1f, 1.0f};
    l.sky_horizon = {0.12f, 0.16f, 0.3f, 1.0f};
    l.fog_start = 40.0f;
    l.fog_end = 320.0f;
    return l;
}

// Builds a fresh engine and window for each picture, so nothing of one scene is left in the next.
// The screenshot is tried only once the window is open, and either step leaves its reason in
// error.
bool render_background(const std::string& path, const std::function<void()>& build, const View& view) {
    Engine engine(60);
    Window window;
    std::string error;
    if (!art::render_view(engine, window, kBackgroundWidth, kBackgroundHeight, build, view, error) ||
        !window.screenshot(path, error)) {
        std::fprintf(stderr, "shiftbot_menu_art: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---- Icons: drawn with signed distances, smoothed over one pixel ---------------------------

struct Canvas {
    int width, height;
    // Starts fully transparent, so what no shape covers stays see-through in the PNG.
    std::vector<float> rgba;  // straight alpha, 0..1

    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f) {}

    // Paints colour over every pixel where shape's distance (pixels, negative inside) says so.
    void paint(const std::function<float(float, float)>& distance, const std::function<Color(float, float)>& colour) {
        // Looks at every pixel of the canvas for each shape, with no box to narrow it, which is
        // cheap at icon size.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cover = art::cover(distance(px, py));
                if (cover <= 0.0f) continue;
                const Color c = colour(px, py);
                float* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                const float a = c.a * cover;
                // The usual "over" blending for a picture that has alpha itself. White at a half
                // over black at a half gives alpha 0.75 and colour 0.5 / 0.75, about 0.67.
                const float out = a + p[3] * (1.0f - a);
                for (int k = 0; k < 3; ++k) {
                    const float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
                    // Dividing by out keeps the colour free of its alpha, as the PNG stores it.
                    // The test avoids dividing by zero when a fully clear colour meets an empty
                    // pixel.
                    p[k] = out > 0.0f ? (src * a + p[k] * p[3] * (1.0f - a)) / out : 0.0f;
                }
                // Set after the loop, since all three channels still need the old alpha.
                p[3] = out;
            }
    }

    bool save(const std::string& path) const {
        std::vector<unsigned char> bytes(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i)
            bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f));
        std::string error;
        if (write_png(path, width, height, bytes, error)) return true;
        std::fprintf(stderr, "shiftbot_menu_art: %s\n", error.c_str());
        return false;
    }
};

// A padlock: a steel shackle over a golden body with a keyhole, on a dark round badge.
bool draw_lock(const std::string& path) {
    // The order of the paints matters: badge, shackle, body, keyhole, each over the one before.
    Canvas c(128, 128);
    c.paint([](float x, float y) { return std::hypot(x - 64.0f, y - 64.0f) - 62.0f; },
            [](float, float) { return flat(0.05f, 0.06f, 0.1f, 0.75f); });
    // The shackle: the upper half of a ring.
    c.paint([](float x, float y) {
                // A ring 12 thick about (64, 56), from radius 14 to 26.
                const float ring = std::fabs(std::hypot(x - 64.0f, y - 56.0f) - 20.0f) - 6.0f;
                // Below y = 60 the inside of the ring is pushed far away and left unpainted. The
                // body, which starts at y = 54 and is painted next, hides the lower part of the
                // ring.
                return y > 60.0f ? std::max(ring, std::fabs(x - 64.0f) < 14.0f ? 1e3f : ring) : ring;
            },
            [](float, float y) { return flat(0.72f + y * 0.001f, 0.75f, 0.8f); });
    c.paint([](float x, float y) { return rounded_box(x, y, 64.0f, 80.0f, 32.0f, 26.0f, 7.0f); },
            [](float, float y) {
                // Runs from 0 at the body's top (54) to 1 at its bottom (106), darkening the gold
                // downwards.
                const float t = (y - 54.0f) / 52.0f;
                return flat(0.98f - 0.25f * t, 0.78f - 0.25f * t, 0.25f - 0.1f * t);
            });
    c.paint([](float x, float y) {
                // The smaller distance joins a round hole and the slot under it into one keyhole.
                return std::min(std::hypot(x - 64.0f, y - 75.0f) - 7.0f, rounded_box(x, y, 64.0f, 88.0f, 3.5f, 10.0f, 2.0f));
            },
            [](float, float) { return flat(0.2f, 0.12f, 0.05f); });
    return c.save(path);
}

// A button face: a light rounded plate with a darker rim and a shine along its top; Images
// tint it to the button's colour.
bool draw_button(const std::string& path) {
    Canvas c(512, 128);
    // The rim is a full plate; the face painted over it is 6 pixels smaller on each side and
    // leaves that much showing.
    c.paint([](float x, float y) { return rounded_box(x, y, 256.0f, 64.0f, 254.0f, 62.0f, 30.0f); },
            [](float, float) { return flat(0.45f, 0.45f, 0.5f); });
    c.paint([](float x, float y) { return rounded_box(x, y, 256.0f, 64.0f, 248.0f, 56.0f, 25.0f); },
            [](float, float y) {
                const float t = (y - 8.0f) / 112.0f;
                // Equal red, green and blue, from 1.0 at the top to 0.72 at the bottom, so the
                // face brings no hue of its own to the tint.
                const float v = 1.0f - 0.28f * t;
                return flat(v, v, v);
            });
    // White at 35%, from y = 16 to 52. It has to come last to lie over the face.
    c.paint([](float x, float y) { return rounded_box(x, y, 256.0f, 34.0f, 236.0f, 18.0f, 16.0f); },
            [](float, float) { return flat(1.0f, 1.0f, 1.0f, 0.35f); });
    return c.save(path);
}

// A round arrow badge pointing right (the horse picker flips it for "previous").
bool draw_arrow(const std::string& path, bool right) {
    Canvas c(128, 128);
    c.paint([](float x, float y) { return std::hypot(x - 64.0f, y - 64.0f) - 60.0f; },
            [](float, float y) { return flat(0.95f - y * 0.002f, 0.95f - y * 0.002f, 0.97f - y * 0.002f); });
    // Mirrors x about the middle, so the left arrow is the exact reflection of the right one; the
    // badge's shading depends on y alone and stays the same.
    const float s = right ? 1.0f : -1.0f;
    c.paint([s](float x, float y) {
                // A triangle with its tip at +24: the largest of its three edges' distances.
                const float u = s * (x - 64.0f), v = y - 64.0f;
                // The length of a slanted edge, 40 across and 26 down, about 47.7. Dividing by it
                // makes the edge values true pixel distances, which the one-pixel smoothing needs.
                const float length = std::hypot(26.0f, 40.0f);
                const float back = -(u + 16.0f);
                // Zero along the edge from (-16, -26) to the tip (24, 0), negative below it.
                const float upper = ((u + 16.0f) * 26.0f - (v + 26.0f) * 40.0f) / length;
                const float lower = ((u + 16.0f) * 26.0f + (v - 26.0f) * 40.0f) / length;
                // Inside means inside all three edges, hence the largest: the centre gives -16,
                // -13.1 and -13.1, so -13.1.
                return std::max({back, upper, lower});
            },
            [](float, float) { return flat(0.15f, 0.2f, 0.3f); });
    return c.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shiftbot_menu_art OUTPUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    // Does not throw on failure; the pictures then fail to save and say so themselves.
    fs::create_directories(out, ec);
    auto file = [&](const char* name) { return (out / name).string(); };

    bool ok = true;
    // Each picture is made before ok is looked at, so a failure is remembered but the rest are
    // still attempted.
    ok = render_background(file("city_day.png"), [] { street(false); },
                           {{-3.0f, 7.0f, -16.0f}, {2.0f, 9.0f, 60.0f}, day()}) && ok;
    ok = render_background(file("city_dusk.png"), [] { street(true); },
                           {{9.0f, 22.0f, -30.0f}, {-4.0f, 4.0f, 70.0f}, dusk()}) && ok;
    // The camera stands in the street itself, at height 3 and z = 30, where the lit lamps line
    // both sides.
    ok = render_background(file("city_night.png"), [] { street(true); },
                           {{-2.0f, 3.0f, 30.0f}, {3.0f, 9.0f, 140.0f}, night()}) && ok;
    // Plain daylight with only the sky overhead changed.
    LightingSettings country = day();
    country.sky_zenith = {0.3f, 0.55f, 0.85f, 1.0f};
    ok = render_background(file("countryside.png"), countryside, {{0.0f, 9.0f, -12.0f}, {-6.0f, 2.0f, 60.0f}, country}) && ok;
    ok = draw_lock(file("lock.png")) && ok;
    ok = draw_button(file("button.png")) && ok;
    ok = draw_arrow(file("arrow_right.png"), true) && ok;
    ok = draw_arrow(file("arrow_left.png"), false) && ok;
    if (ok) std::printf("shiftbot_menu_art: pictures written to %s\n", out.string().c_str());
    return ok ? 0 : 1;
}
