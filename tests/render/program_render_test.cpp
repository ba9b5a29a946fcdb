// The program takes pictures: `screenshot FILE` in a headless script renders off-screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Png load(const fs::path& path) {
    Png png;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &png.width, &png.height, &channels, 4);
    if (pixels) png.rgba.assign(pixels, pixels + size_t(png.width) * size_t(png.height) * 4);
    stbi_image_free(pixels);
    return png;
}

TEST(ProgramScreenshots, AHeadlessScriptTakesPicturesOfEachSceneOffscreen) {
    const fs::path dir = fs::temp_directory_path() / ("shiftbot_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "shots.script") << "frames 2\n"
                                           "screenshot " << (dir / "first.png").string() << "\n"
                                           "click Agree\n"
                                           "frames 2\n"
                                           "screenshot " << (dir / "second.png").string() << "\n";
    const std::string command = std::string(SHIFTBOT_BINARY) + " --headless --screen 960x540 --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "shots.script").string() + " 2> " +
                                (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();
    const Png first = load(dir / "first.png"), second = load(dir / "second.png");
    for (const Png* png : {&first, &second}) {
        EXPECT_EQ(png->width, 960);  // the screen the UI is laid out on
        EXPECT_EQ(png->height, 540);
        ASSERT_FALSE(png->rgba.empty());
        bool varies = false;
        for (size_t i = 4; i < png->rgba.size() && !varies; ++i) varies = png->rgba[i] != png->rgba[i % 4];
        EXPECT_TRUE(varies) << "a blank picture";
    }
    EXPECT_NE(first.rgba, second.rgba);  // another scene, another picture
    fs::remove_all(dir);
}

}  // namespace
