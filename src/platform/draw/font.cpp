/*
 * Finds a TrueType file, keeps its bytes in memory and bakes them into one alpha atlas per pixel
 * size, which also serves to measure text. A path from the search goes to load, whose bytes every
 * later bake reads, so atlas needs a successful load first. Text is taken one code point at a
 * time, and each code point picks a glyph from the baked table. The atlases are kept until another
 * font is loaded, so a size is baked once however often it is drawn or measured.
 */
#include "platform/draw/font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

// The implementation stays private to this file: other parts of the game may bring their own.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace {

// Where DejaVu Sans lies on the common distributions: used when fontconfig finds nothing.
const char* const kFallbackFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// A file counts only if it opens for reading, so one without read permission is passed over like a
// missing one.
bool file_exists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

}  // namespace

const FontAtlas::Glyph& FontAtlas::glyph(unsigned code_point) const {
    // U+FFFD, which next_code_point gives for broken bytes, ends up here as '?' too. The index
    // below then stays inside the table: 'A' (65) is entry 33 and '?' (63) entry 31.
    if (code_point < static_cast<unsigned>(kFirst) || code_point > static_cast<unsigned>(kLast)) code_point = '?';
    return glyphs[code_point - kFirst];
}

std::string Font::find_system_font() {
    if (const char* chosen = std::getenv("SHIFTBOT_FONT"); chosen && *chosen && file_exists(chosen)) return chosen;
    if (std::string matched = Font::match_font("DejaVu Sans"); !matched.empty()) return matched;
    for (const char* path : kFallbackFontPaths)
        if (file_exists(path)) return path;
    return "";
}

std::string Font::match_font(const std::string& family) {
    // The desktop's own font configuration decides: it knows where fonts are installed and
    // which one stands in for a family that is missing. The game asks once per renderer, so a
    // configuration of its own is loaded, used and released, with fontconfig's process-wide
    // caches, rather than kept for the life of the process.
#ifdef __EMSCRIPTEN__
    // A page has no font configuration: the font comes from SHIFTBOT_FONT or the known paths.
    (void)family;
    return "";
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return "";
    std::string found;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Outline fonts only: the rasteriser reads TrueType outlines, not bitmaps.
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must come before FcFontMatch: the first applies the configuration's
        // rules to the pattern, the second fills in what is still unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
                // The file string belongs to the match, so it is copied before the pattern is
                // destroyed.
                const std::string path(reinterpret_cast<const char*>(file));
                // A match with another ending, such as .otf, gives "", and find_system_font goes
                // on to the fixed paths.
                const bool truetype = path.ends_with(".ttf") || path.ends_with(".TTF");
                if (truetype && file_exists(path)) found = path;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    FcFini();
    return found;
#endif
}

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font " + path;
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || stbtt_GetNumberOfFonts(data.data()) < 1 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "not a TrueType font: " + path;
        return false;
    }
    // Members change only after the new bytes have parsed, so a failed load leaves the previous
    // font and its atlases in use.
    data_ = std::move(data);
    // These were baked from the old bytes. References handed out by atlas end here.
    atlases_.clear();
    return true;
}

const FontAtlas& Font::atlas(int pixel_size) {
    // Clamped before the lookup, so sizes 3 and 6 share one atlas.
    pixel_size = std::clamp(pixel_size, 6, 160);
    auto& slot = atlases_[pixel_size];
    if (slot) return *slot;
    slot = std::make_unique<FontAtlas>();
    FontAtlas& atlas = *slot;
    atlas.pixel_size = pixel_size;
    const int count = FontAtlas::kLast - FontAtlas::kFirst + 1;
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    // Grow the atlas until the whole range fits.
    for (int side = 128; side <= 4096; side *= 2) {
        atlas.width = atlas.height = side;
        // Each try starts from a blank bitmap, since a side that was too small may have left some
        // glyphs in it.
        atlas.alpha.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, atlas.alpha.data(), side, side, 0, 1, nullptr)) continue;
        const int ok = stbtt_PackFontRange(&pack, data_.data(), 0, static_cast<float>(pixel_size), FontAtlas::kFirst,
                                           count, packed.data());
        stbtt_PackEnd(&pack);
        if (ok) break;
    }
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    // The same scale the packing used, so ascent minus descent equals the pixel size: at 20
    // pixels, 1500 and -500 font units give 15 and -5.
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixel_size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas.ascent = static_cast<float>(ascent) * scale;
    atlas.descent = static_cast<float>(descent) * scale;
    atlas.line_gap = static_cast<float>(gap) * scale;
    atlas.glyphs.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The pen restarts at zero for each glyph, which makes the quad an offset from the pen.
        float x = 0.0f, y = 0.0f;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), atlas.width, atlas.height, i, &x, &y, &q, 0);
        atlas.glyphs[static_cast<size_t>(i)] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[static_cast<size_t>(i)].xadvance};
    }
    ++atlas.revision;
    return atlas;
}

float Font::line_width(std::string_view utf8, int pixel_size) {
    if (!loaded()) return 0.0f;
    const FontAtlas& a = atlas(pixel_size);
    float width = 0.0f;
    // The loop has no step of its own: next_code_point moves i by at least one byte.
    for (size_t i = 0; i < utf8.size();) width += a.glyph(next_code_point(utf8, i)).advance;
    return width;
}

unsigned next_code_point(std::string_view text, size_t& i) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char c = s[i];
    // The number of continuation bytes the lead byte announces; -1 for a byte that can't start a
    // character.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is
    // 0xE9.
    unsigned code = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + static_cast<size_t>(k) >= n || (s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a character after a cut sequence survives: E2 82
            // 41 reads as U+FFFD, U+FFFD, 'A'.
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (s[i + static_cast<size_t>(k)] & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return code;
}

std::vector<unsigned> decode_utf8(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
    return out;
}
