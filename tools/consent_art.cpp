// shiftbot_consent_art: makes the consent dialog's pictures and the splash in the game's folder
// of the shipped files. Behind each lies a view of the city built from the game's own shapes
// and drawn by its renderer off-screen; the dialog card, its tick box, its words and the
// game's name are drawn over it here, pixel by pixel, with the game's font. The words come
// from a readable text file (assets-src/consent.txt), the places of the dialog's parts from
// src/scenes/ConsentLayout.h, which the consent scene lays its buttons out by. Run by
// scripts/make-assets.
//
//   shiftbot_consent_art WORDS_FILE OUTPUT_DIR
//
// Writes ConsentS1.jpg (box unticked), ConsentS2.jpg (box ticked) and UserSplash.jpg.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "art_common.h"
#include "content/shapes.h"
#include "platform/draw/font.h"
#include "scenes/ConsentLayout.h"

namespace fs = std::filesystem;

namespace {

using art::flat;

// Boxes in ConsentLayout are fractions of the picture; pixels() turns them into pixels with these
// two, so a change of size moves every part of the dialog along with it. Type sizes, radii and
// margins below are plain pixels and do not scale.
constexpr int kWidth = ConsentLayout::kPictureWidth;
constexpr int kHeight = ConsentLayout::kPictureHeight;
// A fixed path, unlike the regular face, which Font::find_system_font looks up. The tool ends with
// status 1 when this file cannot be loaded.
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Returns false so that a caller can report and give up in one statement, return fail(...).
bool fail(const std::string& reason) {
    std::fprintf(stderr, "shiftbot_consent_art: %s\n", reason.c_str());
    return false;
}

// ---- The words -------------------------------------------------------------------------

struct Words {
    // Each of these must have text; read_words refuses a file that leaves one out.
    std::string title, tick, privacy, confirm, decline, splash_title, splash_line;
    // In the order of the file's body lines. It may stay empty, and the dialog then has no
    // paragraphs.
    std::vector<std::string> body;  // paragraphs
};

// Fills words from lines of the form key = text, in whatever order they come. A repeated body key
// adds a paragraph, while a repeated single key replaces the earlier text. It stops at the first
// bad line, so words may be partly filled when it returns false.
bool read_words(const std::string& path, Words& words) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    // The map points into the caller's words, so storing through found->second below fills the
    // struct directly.
    std::map<std::string, std::string*> single = {
        {"title", &words.title},     {"tick", &words.tick},
        {"privacy", &words.privacy}, {"confirm", &words.confirm}, {"decline", &words.decline},
        {"splash_title", &words.splash_title}, {"splash_line", &words.splash_line},
    };
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank lines and # lines are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // The spaces belong to the separator and only its first occurrence splits: "title = A = B"
        // gives the key "title" and the text "A = B", while "title=A" is an error.
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos) return fail(path + ":" + std::to_string(number) + ": expected key = text");
        const std::string key = line.substr(0, equals), text = line.substr(equals + 3);
        if (key == "body") words.body.push_back(text);
        else if (auto found = single.find(key); found != single.end()) *found->second = text;
        else return fail(path + ":" + std::to_string(number) + ": unknown key " + key);
    }
    // Can only be checked once the whole file is read. A key written with nothing after the
    // separator counts as absent too.
    for (const auto& [key, text] : single)
        if (text->empty()) return fail(path + ": no " + key);
    return true;
}

// ---- A picture being painted: opaque RGB, 0..1 ------------------------------------------

struct Canvas {
    int width = kWidth, height = kHeight;
    // Three floats a pixel, row after row from the top, black at first. In a picture 100 wide,
    // pixel (2, 1) starts at (1 * 100 + 2) * 3 = 306.
    std::vector<float> rgb = std::vector<float>(static_cast<size_t>(kWidth) * kHeight * 3, 0.0f);

    // Moves the pixel towards the colour by alpha times cover: 0.2 blended with 1.0 at a half
    // gives 0.6. Pixels outside the picture are dropped, so shapes and letters may hang over its
    // edge.
    void blend(int x, int y, const Color& c, float cover) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        float* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }

    // Paints colour where the shape's distance (pixels, negative inside) says so, smoothed over
    // one pixel; only the pixels of the box x0..x1, y0..y1 are looked at.
    void paint(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& distance,
               const std::function<Color(float, float)>& colour) {
        // The margin of about two pixels takes in the smoothed edge, which reaches half a pixel
        // beyond the shape. The casts cut off fractions and the upper bound is exclusive: y0 = 5.7
        // and y1 = 10.4 give rows 3 to 12.
        for (int y = std::max(0, static_cast<int>(y0) - 2); y < std::min(height, static_cast<int>(y1) + 3); ++y)
            for (int x = std::max(0, static_cast<int>(x0) - 2); x < std::min(width, static_cast<int>(x1) + 3); ++x) {
                // Distances are taken at the pixel's centre, so a straight edge on a whole
                // coordinate stays sharp: with an edge at 10, pixel 9 is half a pixel inside and
                // fully covered, pixel 10 half a pixel outside and untouched.
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cover = art::cover(distance(px, py));
                if (cover > 0.0f) blend(x, y, colour(px, py), cover);
            }
    }

    bool save_jpeg(const std::string& path) const {
        std::vector<unsigned char> bytes(rgb.size());
        for (size_t i = 0; i < rgb.size(); ++i)
            bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f));
        // The 3 is the number of channels and 90 the JPEG quality out of 100; a result of zero
        // means the file was not written.
        if (!stbi_write_jpg(path.c_str(), width, height, 3, bytes.data(), 90)) return fail("cannot write " + path);
        return true;
    }
};

// The distance to the box x0..x1, y0..y1, its corners rounded.
float rounded_box(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    // The shared helper wants a centre and half sizes: edges at 10 and 30 become centre 20 and
    // half size 10.
    return art::rounded_box(x, y, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, radius);
}

// The distance to a stroke with round ends from a to b. t is how far along the stroke the nearest
// point lies, held to 0..1 so that points past an end measure to that end. From (0, 0) to (10, 0)
// with half width 2, the point (13, 4) has t = 1 and distance 5 - 2 = 3. The ends must differ, as
// their squared distance is the divisor.
float segment(float x, float y, float ax, float ay, float bx, float by, float half_width) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - half_width;
}

// Edges, not a corner and a size; y grows downwards.
struct PixelBox {
    float x0, y0, x1, y1;
};

// In a picture 1000 wide, x = 0.25 and width = 0.5 give the edges 250 and 750.
PixelBox pixels(const ConsentLayout::Box& b) {
    return {b.x * kWidth, b.y * kHeight, (b.x + b.width) * kWidth, (b.y + b.height) * kHeight};
}

void fill_box(Canvas& c, const PixelBox& b, float radius, const Color& colour) {
    c.paint(b.x0, b.y0, b.x1, b.y1, [&](float x, float y) { return rounded_box(x, y, b.x0, b.y0, b.x1, b.y1, radius); },
            [&](float, float) { return colour; });
}

// ---- Words on the picture ----------------------------------------------------------------

struct Pen {
    // Borrowed: the fonts live in main and outlast each pen.
    Font* font;
    int size;
    Color colour;
};

// Copies each letter's alpha out of the font's atlas and uses it as cover for the pen's colour.
// There is no wrapping or clipping to a box here; draw_text's callers see to the line breaks.
void draw_line(Canvas& c, const Pen& pen, const std::string& text, float x, float baseline) {
    const FontAtlas& atlas = pen.font->atlas(pen.size);
    // Only the start is rounded. The advances add up unrounded and each letter is rounded when
    // placed, so errors do not pile up: steps of 7.4 put letters at 0, 7 and 15, not at 0, 7 and
    // 14.
    float at = std::round(x);
    for (unsigned code : decode_utf8(text)) {
        const FontAtlas::Glyph& g = atlas.glyph(code);
        // The glyph's box is relative to the pen's place on the baseline. Both it and its size are
        // rounded to whole pixels so that atlas pixels are copied one to one.
        const int gx0 = static_cast<int>(std::lround(at + g.x0)), gy0 = static_cast<int>(std::lround(baseline + g.y0));
        const int gw = static_cast<int>(std::lround(g.x1 - g.x0)), gh = static_cast<int>(std::lround(g.y1 - g.y0));
        // u0 and v0 are fractions of the atlas: 0.25 in one 512 wide is column 128.
        const int ax = static_cast<int>(std::lround(g.u0 * static_cast<float>(atlas.width)));
        const int ay = static_cast<int>(std::lround(g.v0 * static_cast<float>(atlas.height)));
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                // Rounding the corner and the size apart can reach one pixel past the atlas, which
                // must not be read.
                if (ax + x >= atlas.width || ay + y >= atlas.height) continue;
                const float cover = atlas.alpha[static_cast<size_t>(ay + y) * static_cast<size_t>(atlas.width) +
                                                static_cast<size_t>(ax + x)] / 255.0f;
                if (cover > 0.0f) c.blend(gx0 + x, gy0 + y, pen.colour, cover);
            }
        // Outside the pixel loops, so a glyph with an empty box still moves the pen on.
        at += g.advance;
    }
}

// The lines of text in a box width pixels wide, broken between words.
std::vector<std::string> wrap(const Pen& pen, const std::string& text, float width) {
    // Fills each line with as many words as fit. At width 100, three words of 40 with spaces of 5
    // measure 40, 85 and then 130, so the third begins a new line.
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // After the last word start is text.size() + 1, which ends the loop. An empty text makes one
    // pass with an empty word and gives no lines.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A line's first word is taken whatever its width, so a word wider than the box stands
        // alone and sticks out rather than being split.
        if (!line.empty() && pen.font->line_width(longer, pen.size) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    // The loop stores a line only when the next one begins, so the last is still waiting here.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

enum class Align { Left, Centre };

// Lines in a box, one under the other from its top (or centred in its height); returns the
// y below the last line.
float draw_text(Canvas& c, const Pen& pen, const std::vector<std::string>& lines, const PixelBox& box, Align align,
                bool centre_vertically = false) {
    const FontAtlas& atlas = pen.font->atlas(pen.size);
    const float line_height = atlas.line_height();
    float top = box.y0;
    // Centres the block of lines as a whole: two lines of 30 in a box from 100 to 200 start at
    // (300 - 60) / 2 = 120.
    if (centre_vertically) top = (box.y0 + box.y1 - line_height * static_cast<float>(lines.size())) * 0.5f;
    for (const std::string& line : lines) {
        const float x = align == Align::Left ? box.x0 : (box.x0 + box.x1 - pen.font->line_width(line, pen.size)) * 0.5f;
        // Letters hang from a baseline, which lies the font's ascent below the line's top. It is
        // rounded to put the whole line on one pixel row, while top itself keeps its fraction.
        draw_line(c, pen, line, x, std::round(top + atlas.ascent));
        top += line_height;
    }
    return top;
}

// ---- The view behind: the city drawn by the game's renderer ------------------------------

struct Behind {
    // Called by art::render_view inside Engine::build, where scene objects are made.
    std::function<void()> build;
    art::View view;
};

// Dusk under a deeper sky, for the words to stand out on.
LightingSettings dusk() {
    // Sun, ambient light and fog stay as in the shared dusk; only the two sky colours change.
    LightingSettings l = art::dusk();
    l.sky_zenith = {0.22f, 0.18f, 0.42f, 1.0f};
    l.sky_horizon = {0.98f, 0.58f, 0.32f, 1.0f};
    return l;
}

void city_street() {
    shapes::part(nullptr, "ground", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {600.0f, 1.0f, 600.0f},
                 {0.33f, 0.34f, 0.33f, 1.0f});
    // Raised a little above the ground plane, as two surfaces at the same height would flicker
    // through each other.
    shapes::road(nullptr, "road", {0.0f, 0.01f, -20.0f}, 300.0f, 12.0f);
    for (int i = 0; i < 12; ++i)
        for (float side : {-1.0f, 1.0f}) {
            // Picks one of the five wall colours by arithmetic instead of chance, so each run
            // builds the same street. The second row (i = 1) gets 3 on the left and 4 on the
            // right, so facing blocks differ.
            const int k = (i * 3 + (side > 0.0f ? 1 : 0)) % 5;
            // Heights run from 14 to 49 in steps of 7: for i = 1 on the left, (7 + 15) % 6 = 4
            // gives 42.
            const float tall = 14.0f + static_cast<float>((i * 7 + k * 5) % 6) * 7.0f;
            shapes::building(nullptr, "block", {side * 19.0f, 0.0f, 10.0f + static_cast<float>(i) * 20.0f}, 16.0f, 16.0f,
                             tall, art::kWalls[k]);
        }
}

// The robot in the street with its forms about it: what the game is about.
void splash_scene() {
    city_street();
    // draw_splash looks from z = -5 towards z = 30, so car (10), robot (14), helicopter (22) and
    // plane (40) all stand ahead of the camera, at growing distances.
    shapes::robot(nullptr, "robot", {0.0f, 0.0f, 14.0f}, 6.5f, {0.85f, 0.2f, 0.15f, 1.0f})
        ->transform()->set_local_euler_angles({0.0f, 180.0f, 0.0f});
    shapes::car(nullptr, "car", {-5.5f, 0.0f, 10.0f})
        ->transform()->set_local_euler_angles({0.0f, 150.0f, 0.0f});
    shapes::helicopter(nullptr, "helicopter", {7.0f, 7.5f, 22.0f})
        ->transform()->set_local_euler_angles({0.0f, 210.0f, 0.0f});
    shapes::plane(nullptr, "plane", {-9.0f, 13.0f, 40.0f})
        ->transform()->set_local_euler_angles({-8.0f, 160.0f, 0.0f});
}

bool render(const Behind& behind, Canvas& canvas) {
    // Each call has an engine and a window of its own. The window is declared second and so is
    // destroyed first, before the engine it was opened with.
    Engine engine(60);
    Window window;
    std::string error;
    if (!art::render_view(engine, window, kWidth, kHeight, behind.build, behind.view, error)) return fail(error);
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = window.capture(w, h);
    // The copy below assumes this exact size and four bytes a pixel, so anything else is refused
    // before a byte is read.
    if (w != kWidth || h != kHeight || pixels.size() < static_cast<size_t>(w) * h * 4) return fail("nothing rendered");
    // Takes red, green and blue and leaves out the alpha, as the canvas is opaque.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        for (size_t k = 0; k < 3; ++k) canvas.rgb[i * 3 + k] = pixels[i * 4 + k] / 255.0f;
    return true;
}

// ---- The pictures ------------------------------------------------------------------------

struct Fonts {
    Font regular, bold;
};

// Paints from back to front, each part over the last. ticked changes only the tick box and the
// Confirm button; all else falls on the same pixels, so one picture can replace the other without
// a jump.
bool draw_dialog(const Words& words, Fonts& fonts, const Canvas& behind, bool ticked, const std::string& path) {
    using namespace ConsentLayout;
    // A copy, as the same rendered street serves both dialog pictures.
    Canvas c = behind;
    // The city only hints behind the dialog.
    c.paint(0, 0, kWidth, kHeight, [](float, float) { return -1.0f; }, [](float, float y) {
        // A constant distance of -1 means fully covered, so this veil tints the whole picture: 72%
        // at the top, growing to 82% at the bottom.
        return flat(0.04f, 0.05f, 0.09f, 0.72f + 0.1f * y / kHeight);
    });
    const PixelBox card = pixels(kCard);
    // Six faint layers, the largest first, add up towards the card: about 7% dark at the outer
    // rim, 1 - 0.93^6 or some 35% where all overlap. The shift of 8 makes it reach 10 pixels above
    // the card and 26 below.
    for (int i = 6; i >= 1; --i) {  // a soft shadow
        const float grow = static_cast<float>(i) * 3.0f;
        fill_box(c, {card.x0 - grow, card.y0 - grow + 8.0f, card.x1 + grow, card.y1 + grow + 8.0f}, 26.0f + grow,
                 flat(0.0f, 0.0f, 0.0f, 0.07f));
    }
    fill_box(c, card, 26.0f, flat(0.97f, 0.97f, 0.98f));
    fill_box(c, {card.x0, card.y0, card.x1, card.y0 + 10.0f}, 5.0f, flat(0.85f, 0.2f, 0.15f));  // the game's red

    const Color ink = flat(0.12f, 0.14f, 0.2f), grey_ink = flat(0.3f, 0.33f, 0.4f);
    draw_text(c, {&fonts.bold, 44, ink}, {words.title}, pixels(kTitle), Align::Centre, true);
    const PixelBox body = pixels(kBody);
    const Pen body_pen{&fonts.regular, 24, grey_ink};
    float top = body.y0;
    // Each paragraph starts 12 pixels under the one before. Text is wrapped to the body's width
    // but not cut at its bottom, so the words in the file have to fit kBody's height.
    for (const std::string& paragraph : words.body) {
        top = draw_text(c, body_pen, wrap(body_pen, paragraph, body.x1 - body.x0), {body.x0, top, body.x1, body.y1},
                        Align::Left);
        top += 12.0f;
    }

    // The tick box and its line.
    const Color green = flat(0.13f, 0.6f, 0.32f);
    const PixelBox box = pixels(kTickBox);
    fill_box(c, box, 6.0f, ticked ? green : flat(0.45f, 0.48f, 0.55f));
    // A white box 3 pixels smaller on each side leaves the grey one showing as a border.
    if (!ticked) fill_box(c, {box.x0 + 3.0f, box.y0 + 3.0f, box.x1 - 3.0f, box.y1 - 3.0f}, 4.0f, flat(1.0f, 1.0f, 1.0f));
    if (ticked) {
        // The tick's two strokes share the corner b. Their ends are fractions of the box: in one
        // of 100 pixels they run (22, 52), (42, 72), (80, 28). The smaller of the two distances
        // joins them into one shape.
        const float w = box.x1 - box.x0, h = box.y1 - box.y0;
        const float ax = box.x0 + 0.22f * w, ay = box.y0 + 0.52f * h, bx = box.x0 + 0.42f * w, by = box.y0 + 0.72f * h;
        const float cx = box.x0 + 0.8f * w, cy = box.y0 + 0.28f * h;
        c.paint(box.x0, box.y0, box.x1, box.y1,
                [&](float x, float y) {
                    return std::min(segment(x, y, ax, ay, bx, by, 3.2f), segment(x, y, bx, by, cx, cy, 3.2f));
                },
                [](float, float) { return flat(1.0f, 1.0f, 1.0f); });
    }
    const PixelBox row = pixels(kTickRow);
    draw_text(c, {&fonts.bold, 24, ink}, {words.tick}, {box.x1 + 18.0f, row.y0, row.x1, row.y1}, Align::Left, true);

    // The privacy-policy link, underlined.
    const PixelBox link = pixels(kPrivacy);
    const Pen link_pen{&fonts.regular, 21, flat(0.12f, 0.38f, 0.85f)};
    draw_text(c, link_pen, {words.privacy}, link, Align::Centre, true);
    // Measured with the font and size of link_pen; the three must change together or the underline
    // no longer matches the words.
    const float link_width = fonts.regular.line_width(words.privacy, 21);
    const float mid = (link.x0 + link.x1) * 0.5f, under = (link.y0 + link.y1) * 0.5f + 14.0f;
    fill_box(c, {mid - link_width * 0.5f, under, mid + link_width * 0.5f, under + 1.6f}, 0.0f, link_pen.colour);

    // Confirm: greyed until the box is ticked.
    const PixelBox confirm = pixels(kConfirm);
    fill_box(c, confirm, 14.0f, ticked ? green : flat(0.8f, 0.82f, 0.85f));
    draw_text(c, {&fonts.bold, 28, ticked ? flat(1.0f, 1.0f, 1.0f) : flat(0.58f, 0.6f, 0.65f)}, {words.confirm},
              confirm, Align::Centre, true);
    // Declining, under Confirm: always there, a plain second choice.
    const PixelBox decline = pixels(kDecline);
    fill_box(c, decline, 10.0f, flat(0.88f, 0.9f, 0.94f));
    draw_text(c, {&fonts.bold, 21, flat(0.12f, 0.3f, 0.62f)}, {words.decline}, decline, Align::Centre, true);
    return c.save_jpeg(path);
}

bool draw_splash(const Words& words, Fonts& fonts, const std::string& path) {
    Canvas c;
    if (!render({splash_scene, {{1.5f, 2.6f, -5.0f}, {0.0f, 7.0f, 30.0f}, dusk()}}, c)) return false;
    // A dark band across the top for the name to stand on, the robot below it.
    c.paint(0, 0, kWidth, kHeight, [](float, float) { return -1.0f; }, [](float, float y) {
        // Darkest, at 0.8, a fifth of the way down, fading out a third of the height from there:
        // 0.32 at the top edge and nothing below about 53%.
        const float t = std::fabs(y / kHeight - 0.2f);
        return flat(0.03f, 0.03f, 0.08f, std::clamp(0.8f - t * 2.4f, 0.0f, 0.8f));
    });
    const PixelBox name{0.0f, 0.05f * kHeight, static_cast<float>(kWidth), 0.3f * kHeight};
    // The name twice: a red shadow a little down and right, then white.
    draw_text(c, {&fonts.bold, 150, flat(0.85f, 0.2f, 0.15f)}, {words.splash_title},
              {name.x0 + 6.0f, name.y0 + 6.0f, name.x1 + 6.0f, name.y1 + 6.0f}, Align::Centre, true);
    // Must come after the red one, which then shows only where it sticks out by 6 pixels.
    draw_text(c, {&fonts.bold, 150, flat(1.0f, 1.0f, 1.0f)}, {words.splash_title}, name, Align::Centre, true);
    draw_text(c, {&fonts.regular, 36, flat(0.95f, 0.9f, 0.82f)}, {words.splash_line},
              {0.0f, 0.3f * kHeight, static_cast<float>(kWidth), 0.37f * kHeight}, Align::Centre, true);
    return c.save_jpeg(path);
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 means wrong arguments, 1 that something failed, 0 that all three pictures were
    // written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: shiftbot_consent_art WORDS_FILE OUTPUT_DIR\n");
        return 2;
    }
    Words words;
    if (!read_words(argv[1], words)) return 1;
    Fonts fonts;
    std::string error;
    // The bold face is tried only if the regular one loaded, so error tells of the first that
    // failed.
    if (!fonts.regular.load(Font::find_system_font(), error) || !fonts.bold.load(kBoldFont, error)) {
        fail("no font: " + error);
        return 1;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    // With an error code this does not throw; a folder that could not be made shows up when the
    // first picture is saved.
    fs::create_directories(out, ec);

    Canvas street;
    if (!render({city_street, {{-3.0f, 7.0f, -16.0f}, {2.0f, 9.0f, 60.0f}, dusk()}}, street)) return 1;
    bool ok = draw_dialog(words, fonts, street, false, (out / "ConsentS1.jpg").string());
    // The call stands before && ok so that it runs even after a failure: one bad picture does not
    // keep the others from being made.
    ok = draw_dialog(words, fonts, street, true, (out / "ConsentS2.jpg").string()) && ok;
    ok = draw_splash(words, fonts, (out / "UserSplash.jpg").string()) && ok;
    if (ok) std::printf("shiftbot_consent_art: pictures written to %s\n", out.string().c_str());
    return ok ? 0 : 1;
}
