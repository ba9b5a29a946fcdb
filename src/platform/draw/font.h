#pragma once
// Text rasterising with stb_truetype: a TrueType font from the system's font packages, baked
// into one alpha atlas per pixel size on first use.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/systems/ui.h"

// One glyph placed on a line: where its quad goes (relative to the pen's baseline start) and
// which part of the atlas it shows.
struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels; y grows downwards
    float u0, v0, u1, v1;  // atlas coordinates 0..1
};

// The glyphs of the printable Latin-1 range at one pixel size.
struct FontAtlas {
    int pixel_size = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;  // width x height coverage, rows from the top
    float ascent = 0.0f, descent = 0.0f, line_gap = 0.0f;  // pixels (descent is negative)
    int revision = 0;  // tells the GL side to upload again
    struct Glyph {
        float x0, y0, x1, y1;  // offsets from the pen, pixels
        float u0, v0, u1, v1;
        float advance;
    };
    std::vector<Glyph> glyphs;  // for code points kFirst..kLast
    static constexpr int kFirst = 32, kLast = 255;

    // The glyph of a code point; '?' stands in for those the atlas lacks.
    const Glyph& glyph(unsigned code_point) const;
    float line_height() const { return ascent - descent + line_gap; }
};

class Font {
public:
    // The game's font file: SHIFTBOT_FONT if it names a file, else what fontconfig matches
    // for DejaVu Sans, else DejaVu Sans at its usual paths; "" if none.
    static std::string find_system_font();
    // The TrueType file fontconfig chooses for a family (or its stand-in); "" if none.
    static std::string match_font(const std::string& family);
    // Loads a TrueType file; false with a reason if it cannot be read or parsed.
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return !data_.empty(); }

    // The atlas for a pixel size (clamped to 6..160), baked on first use.
    const FontAtlas& atlas(int pixel_size);
    // Width in pixels of one line of UTF-8 text; allocates nothing once the size's atlas is baked.
    float line_width(std::string_view utf8, int pixel_size);

private:
    std::vector<unsigned char> data_;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// Splits UTF-8 text into code points; broken sequences become U+FFFD.
std::vector<unsigned> decode_utf8(const std::string& text);
// The code point at byte i of text (i < text.size()), moving i past it: decodes without a list.
unsigned next_code_point(std::string_view text, size_t& i);
