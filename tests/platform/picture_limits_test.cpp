// Pictures from outside are refused by their header when they claim more pixels than the
// game ever shows, before any memory is taken for them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/systems/pictures.h"

namespace {

// The CRC of a PNG chunk (over its type and data), which a decoder checks.
uint32_t png_crc(const unsigned char* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The first bytes of a PNG file: its signature, a sound header claiming width x height and
// the start of its pixels.
std::vector<unsigned char> png_header(uint32_t width, uint32_t height) {
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto put = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    };
    put(width);
    put(height);
    for (unsigned char b : {8, 6, 0, 0, 0}) bytes.push_back(b);  // depth, RGBA, compression, filter, interlace
    put(png_crc(bytes.data() + 12, bytes.size() - 12));
    // An empty data chunk ends the header: the decoder has read all it needs to know the size.
    const size_t data = bytes.size();
    for (unsigned char b : {0, 0, 0, 0, 0x49, 0x44, 0x41, 0x54}) bytes.push_back(b);  // 0 bytes of IDAT
    put(png_crc(bytes.data() + data + 4, 4));
    return bytes;
}

TEST(PictureLimits, APictureClaimingTooManyPixelsIsRefusedByItsHeader) {
    struct Case {
        uint32_t width, height;
        bool refused_by_size;
    };
    // (A side over a million pixels the decoder refuses on its own, as a corrupt header.)
    for (const Case& c : {Case{4097, 4096, true}, Case{30000, 30000, true}, Case{2048, 8193, true},
                          Case{4096, 4096, false}, Case{1, 16777217, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string error;
        EXPECT_EQ(decode_picture(png_header(c.width, c.height), error), nullptr);
        // Within the limit, the header alone is still no picture; only over it is the size the reason.
        EXPECT_EQ(error.find("too large") != std::string::npos, c.refused_by_size) << error;
    }
}

// The pictures fuzzing found in an earlier decoder: each once wrote past its tables, decoded
// to a picture without pixels, overflowed the size of a format the game never uses (not
// read), or copied from a null buffer on an empty chunk. Each is refused with its reason;
// sound pictures still decode.
TEST(PictureLimits, PicturesThatBrokeTheDecoderAreRefusedAndSoundOnesDecode) {
    struct Case {
        const char* file;
        const char* reason;  // "" : decodes
    };
    const Case cases[] = {
        {"fuzz/corpus/picture/found_huffman_table_over_256_codes.jpg", "corrupt JPEG"},
        {"fuzz/corpus/picture/found_fill_before_start.jpg", "not a picture"},
        {"fuzz/corpus/picture/found_picture_without_pixels", "not a picture"},
        {"fuzz/corpus/picture/found_pnm_size_overflow", "neither PNG nor JPEG"},
        {"fuzz/corpus/picture/found_empty_png_chunk.png", "corrupt PNG"},
        {"assets/shiftbot/ConsentS1.jpg", ""},
        {"assets/menu/lock.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(SHIFTBOT_SOURCE_DIR) + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(in);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const auto picture = decode_picture(bytes, error);
        if (*c.reason) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << "reason: " << error;
        } else {
            ASSERT_NE(picture, nullptr) << error;
            EXPECT_EQ(picture->rgba.size(), size_t(picture->width) * size_t(picture->height) * 4);
        }
    }
}

}  // namespace
