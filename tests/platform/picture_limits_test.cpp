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

// The first bytes of a PNG file: its signature and a header claiming width x height.
std::vector<unsigned char> png_header(uint32_t width, uint32_t height) {
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    for (unsigned char b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);  // depth, RGBA, ... and a CRC
    return bytes;
}

TEST(PictureLimits, APictureClaimingTooManyPixelsIsRefusedByItsHeader) {
    struct Case {
        uint32_t width, height;
        bool refused_by_size;
    };
    for (const Case& c : {Case{4097, 4096, true}, Case{30000, 30000, true}, Case{1, 16777217, true},
                          Case{4096, 4096, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string error;
        EXPECT_EQ(decode_picture(png_header(c.width, c.height), error), nullptr);
        // Within the limit, the header alone is still no picture; only over it is the size the reason.
        EXPECT_EQ(error.find("too large") != std::string::npos, c.refused_by_size) << error;
    }
}

// The pictures fuzzing found: each once wrote past the decoder's tables, decoded to a picture
// without pixels, or overflowed the size of a format the game never uses (now not read). Each is refused with its reason; sound pictures still decode.
TEST(PictureLimits, PicturesThatBrokeTheDecoderAreRefusedAndSoundOnesDecode) {
    struct Case {
        const char* file;
        const char* reason;  // "" : decodes
    };
    const Case cases[] = {
        {"fuzz/corpus/picture/found_huffman_table_over_256_codes.jpg", "more than 256 codes"},
        {"fuzz/corpus/picture/found_fill_before_start.jpg", "more than 256 codes"},
        {"fuzz/corpus/picture/found_picture_without_pixels", "not a picture"},
        {"fuzz/corpus/picture/found_pnm_size_overflow", "not a picture"},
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
