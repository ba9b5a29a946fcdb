// Pictures from files: decoded into RGBA, kept once per path, and a bad file is one error line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/systems/pictures.h"

namespace fs = std::filesystem;

namespace {

// A 2 x 1 PNG: a red and a half see-through blue pixel.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03,
    0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(Pictures, APngDecodesToItsPixelsAndOtherBytesGiveAReason) {
    std::string error;
    auto picture = decode_picture({std::begin(kTinyPng), std::end(kTinyPng)}, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 1);
    ASSERT_EQ(picture->rgba.size(), 8u);
    EXPECT_EQ(picture->rgba[0], 255);
    EXPECT_EQ(picture->rgba[1], 0);
    // Each pixel takes four bytes, so the second one starts at index 4: 6 is its blue and 7 its
    // alpha, where 128 is half of 255 rounded up.
    EXPECT_EQ(picture->rgba[6], 255);
    EXPECT_EQ(picture->rgba[7], 128);

    const struct {
        const char* what;
        // The last entry keeps the first 30 of the file's bytes, so its signature and the start of
        // its header are sound and the refusal has to come from the data running out.
        std::vector<unsigned char> bytes;
    } bad[] = {{"nothing", {}}, {"text", {'h', 'e', 'l', 'l', 'o'}},
               {"a cut-off PNG", {std::begin(kTinyPng), std::begin(kTinyPng) + 30}}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        // Emptied between cases, so that the reason left by one bad input cannot pass for the
        // reason of the next.
        error.clear();
        EXPECT_FALSE(decode_picture(c.bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Pictures, TheLibraryLoadsAFileOnceAndAMissingOneIsAnErrorLineAndAPlainSprite) {
    const fs::path dir = fs::temp_directory_path() / ("shiftbot_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the library opens the file.
    std::ofstream(dir / "tiny.png", std::ios::binary).write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    Engine engine(60);
    SpriteLibrary& library = engine.service<SpriteLibrary>();
    const Sprite* first = library.sprite((dir / "tiny.png").string());
    ASSERT_TRUE(first && first->texture);
    EXPECT_EQ(first->name, "tiny.png");
    EXPECT_EQ(library.sprite((dir / "tiny.png").string()), first);

    const Sprite* missing = library.sprite((dir / "gone.png").string());
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->texture);
    // The second request for the same missing path has to be answered from what the first one left
    // behind, or the log would hold two error lines.
    library.sprite((dir / "gone.png").string());
    size_t errors = 0;
    for (const LogLine& line : engine.log().lines()) errors += line.error;
    EXPECT_EQ(errors, 1u);  // asked twice, told once
    // The missing path takes an entry as well: tiny.png and gone.png make 2.
    EXPECT_EQ(library.size(), 2u);
    fs::remove_all(dir);
}

TEST(Pictures, AKeptSpriteTakesTheFirstOnesPlaceUnderItsKey) {
    Engine engine(60);
    SpriteLibrary& library = engine.service<SpriteLibrary>();
    Sprite first;
    first.name = "one";
    first.pixels_per_unit = 128.0f;
    const Sprite* kept = library.keep("file:///a.jpg", first);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->name, "one");
    EXPECT_EQ(kept->pixels_per_unit, 128.0f);
    // The sprite handed in set no pivot, so this is the middle that a plain Sprite starts with.
    EXPECT_EQ(kept->pivot, Vector2(0.5f, 0.5f));
    Sprite second;
    second.name = "two";
    // The entry is overwritten in place and keeps its address. A pointer taken from the first call
    // stays good and shows the new name, with no need to ask the library again.
    EXPECT_EQ(library.keep("file:///a.jpg", second), kept) << "an Image holding the first sees the second";
    EXPECT_EQ(kept->name, "two");
    // Entries go by key, not by content: the same sprite under another key gets an object of its
    // own, which makes the size 2.
    EXPECT_NE(library.keep("file:///b.jpg", second), kept);
    EXPECT_EQ(library.size(), 2u);
}

}  // namespace
