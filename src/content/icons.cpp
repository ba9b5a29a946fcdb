/*
 * Paints small pictures in memory, 96 pixels square, by laying flat-coloured shapes over one
 * another on a clear canvas. Each drawing function fills a Canvas from back to front, so the order
 * of its calls decides what covers what, and gives out the canvas's shared texture. The two public
 * functions keep their pictures in function statics: later calls return the same textures, so a
 * change made to one shows wherever it is used.
 */
#include "content/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace icons {

namespace {

constexpr int kSize = 96;
constexpr int kSamples = 4;  // per pixel and axis: smooth edges

// A picture painted shape by shape in unit coordinates (0..1 across, y down), each shape
// blended over what is there.
class Canvas {
public:
    // The zero fill makes the pixels clear as well as black; blend weighs the old colour by its
    // alpha, so this black never darkens a shape's edge.
    Canvas() {
        picture_ = std::make_shared<Texture2D>();
        picture_->width = picture_->height = kSize;
        picture_->rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    }
    // Coverage is counted on 4 x 4 points inside the pixel: a shape holding 8 of the 16 is blended
    // at half its colour's alpha. Every call tests all 147,456 points of the picture, however
    // small the shape, so painting belongs in the once-only statics below and not in a frame.
    void paint(const std::function<bool(float, float)>& inside, const Color& c) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += inside((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / kSize,
                                       (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / kSize);
                if (hits) blend(x, y, c, c.a * static_cast<float>(hits) / (kSamples * kSamples));
            }
    }
    void rect(float x0, float y0, float x1, float y1, const Color& c) {
        paint([=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, c);
    }
    void circle(float cx, float cy, float r, const Color& c) {
        paint([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
    }
    // A rectangle w x h round its centre, turned by degrees (clockwise on the picture).
    void turned_rect(float cx, float cy, float w, float h, float degrees, const Color& c) {
        const float a = degrees * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
        paint([=](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            // The point is turned back by the angle rather than the rectangle forward, which
            // leaves a plain test against half the width and height.
            const float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            return std::abs(u) <= w / 2 && std::abs(v) <= h / 2;
        }, c);
    }
    std::shared_ptr<Texture2D> picture() const { return picture_; }

private:
    // Alpha is kept straight, so the mixed colour is divided by the new alpha. White at a = 0.5
    // over opaque black gives 128 per channel; over a clear pixel it stays full white and only the
    // alpha becomes a half.
    void blend(int x, int y, const Color& c, float a) {
        unsigned char* p = &picture_->rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
        const float da = p[3] / 255.0f;
        const float out = a + da * (1.0f - a);
        const float rgb[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float d = p[i] / 255.0f;
            const float v = out > 0.0f ? (rgb[i] * a + d * da * (1.0f - a)) / out : 0.0f;
            p[i] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
        p[3] = static_cast<unsigned char>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255.0f));
    }
    std::shared_ptr<Texture2D> picture_;
};

const Color kMetal{0.9f, 0.92f, 0.95f, 1.0f};
const Color kDark{0.2f, 0.22f, 0.25f, 1.0f};
const Color kFire{1.0f, 0.6f, 0.15f, 1.0f};
const Color kRed{0.9f, 0.2f, 0.15f, 1.0f};

std::shared_ptr<Texture2D> machine_gun() {
    Canvas c;
    c.rect(0.12f, 0.38f, 0.62f, 0.52f, kMetal);   // body
    c.rect(0.62f, 0.42f, 0.92f, 0.48f, kMetal);   // barrel
    c.turned_rect(0.22f, 0.62f, 0.1f, 0.22f, 15.0f, kMetal);  // grip
    c.rect(0.38f, 0.52f, 0.48f, 0.72f, kMetal);   // magazine
    for (float y : {0.22f, 0.28f}) c.rect(0.7f, y, 0.9f, y + 0.03f, kFire);  // tracers
    return c.picture();
}

std::shared_ptr<Texture2D> cannon() {
    Canvas c;
    c.turned_rect(0.5f, 0.45f, 0.7f, 0.16f, -25.0f, kMetal);  // barrel, raised
    c.circle(0.38f, 0.7f, 0.16f, kMetal);                        // wheel
    c.circle(0.38f, 0.7f, 0.06f, kDark);
    c.circle(0.86f, 0.22f, 0.08f, kFire);                        // a shell leaving it
    return c.picture();
}

std::shared_ptr<Texture2D> missile_pod() {
    Canvas c;
    for (float y : {0.26f, 0.5f, 0.74f}) {
        c.rect(0.16f, y - 0.06f, 0.7f, y + 0.06f, kMetal);
        c.circle(0.7f, y, 0.06f, kRed);                                // nose
        c.rect(0.08f, y - 0.04f, 0.16f, y + 0.04f, kFire);             // flame
    }
    return c.picture();
}

std::shared_ptr<Texture2D> area_blast() {
    Canvas c;
    // A bar through the centre makes two rays, so eight of them 22.5 degrees apart give sixteen.
    for (int i = 0; i < 8; ++i) c.turned_rect(0.5f, 0.5f, 0.86f, 0.08f, 22.5f * static_cast<float>(i), kFire);
    c.circle(0.5f, 0.5f, 0.26f, kFire);
    c.circle(0.5f, 0.5f, 0.16f, {1.0f, 0.95f, 0.7f, 1.0f});
    return c.picture();
}

}  // namespace

std::shared_ptr<Texture2D> weapon(int index) {
    // Drawn once; every level shows the same pictures.
    static const std::shared_ptr<Texture2D> pictures[] = {machine_gun(), cannon(), missile_pod(), area_blast()};
    // The 4 must match the length of the list above.
    if (index < 0 || index >= 4) return nullptr;
    return pictures[index];
}

std::shared_ptr<Texture2D> padlock() {
    static const std::shared_ptr<Texture2D> picture = [] {
        Canvas c;
        const Color rim{0.08f, 0.08f, 0.1f, 1.0f};
        const Color body{0.95f, 0.78f, 0.3f, 1.0f};
        // The shackle: a ring whose lower half the body covers, on a dark rim.
        c.paint([](float x, float y) {
            const float d = std::hypot(x - 0.5f, y - 0.42f);
            // The cut at 0.5 lies below the body's top edge at 0.42, so the body painted later
            // hides the ring's ends.
            return d <= 0.27f && d >= 0.1f && y <= 0.5f;
        }, rim);
        c.paint([](float x, float y) {
            const float d = std::hypot(x - 0.5f, y - 0.42f);
            return d <= 0.22f && d >= 0.15f && y <= 0.5f;
        }, body);
        c.rect(0.16f, 0.42f, 0.84f, 0.92f, rim);
        c.rect(0.21f, 0.47f, 0.79f, 0.87f, body);
        c.circle(0.5f, 0.62f, 0.07f, rim);  // the keyhole
        c.rect(0.47f, 0.62f, 0.53f, 0.77f, rim);
        return c.picture();
    }();
    return picture;
}

}  // namespace icons
