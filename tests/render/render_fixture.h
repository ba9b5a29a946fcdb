/*
 * Opens an off-screen window onto a new engine for each test and turns the frame into a Picture
 * whose pixels can be read, counted and compared. Tests create objects with the helpers inside
 * engine.build(), step the engine, then call picture(). A second picture taken after a change is
 * compared with the first to see what the change did.
 */
#pragma once
// An engine with an off-screen window (SDL's offscreen driver, OpenGL through EGL): the
// pictures tests look at, with no display needed.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"
#include "platform/systems/ui.h"
#include "platform/sdl/window.h"

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // The pointer leads into rgba, so the Picture must outlive it, and x and y are not checked. In
    // a picture 1280 wide, at(640, 360) starts at byte (360 * 1280 + 640) * 4 = 1845760.
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    size_t distinct_colours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            seen.insert(static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
        return seen.size();
    }
    // The share of pixels that differ noticeably from other's.
    double difference(const Picture& other) const {
        if (other.rgba.size() != rgba.size()) return 1.0;
        size_t differing = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
            // The three channel differences are summed and alpha is left out: 8 on each gives 24
            // and still counts as equal, 25 does not.
            if (d > 24) ++differing;
        }
        return static_cast<double>(differing) / static_cast<double>(rgba.size() / 4);
    }
    // The bounding box of the pixels close to an exact colour; width 0 when there are none.
    Rect find(unsigned char r, unsigned char g, unsigned char b, int tolerance = 6) const {
        // The box starts inside out, so the first match sets all four edges, and x1 stays -1 if
        // nothing matches.
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = at(x, y);
                if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        if (x1 < 0) return {};
        // Both edges are inclusive, hence the + 1: columns 10 to 19 are 10 wide.
        return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
    }
};

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        std::string error;
        // A fatal failure here makes GoogleTest skip the test body, so no test draws into a window
        // that failed to open.
        ASSERT_TRUE(window.open(engine, options, error)) << error;
    }
    Picture picture() {
        Picture p;
        p.rgba = window.capture(p.width, p.height);
        return p;
    }
    // A root UI element at an anchor point with a size, pivot in the middle.
    GameObject* ui_element(const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                           GameObject* parent = nullptr) {
        GameObject* object = GameObject::create(name, parent);
        auto* rt = object->add_component<RectTransform>();
        // With both anchors on one point, size_delta is the whole size. Anchor x 0.5 and width 400
        // in a 1280-wide window run from 640 - 200 = 440 to 840.
        rt->anchor_min = rt->anchor_max = anchor;
        rt->anchored_position = position;
        rt->size_delta = size;
        return object;
    }
    MeshRenderer* shape(const std::string& name, PrimitiveMesh mesh, Vector3 position, Vector3 size, Color color) {
        GameObject* object = GameObject::create(name);
        object->transform()->set_position(position);
        object->transform()->set_local_scale(size);
        auto* renderer = object->add_component<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->color = color;
        return renderer;
    }
    GameObject* camera_at(Vector3 position, Vector3 look_at) {
        GameObject* object = GameObject::create("Main Camera");
        object->set_tag("MainCamera");
        object->transform()->set_position(position);
        // The position comes first, because the direction to look_at is worked out from it.
        object->transform()->look_at(look_at);
        object->add_component<Camera>();
        return object;
    }

    // Members are destroyed in reverse order, so the window goes before the engine it was opened
    // on.
    Engine engine{60};
    Window window;
};
