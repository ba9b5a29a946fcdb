// The program takes pictures: `screenshot FILE` in a headless script renders off-screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "png_file.h"

namespace fs = std::filesystem;

namespace {

// What load_png fills in: width and height, then rgba with four bytes a pixel, row by row. A file
// that cannot be read leaves rgba empty.
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The right size, and not blank: its pixels vary.
void expect_full_picture(const Png& png, int width, int height) {
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    // In a helper a failed ASSERT leaves only the helper, so the calling test still goes on to its
    // next picture.
    ASSERT_FALSE(png.rgba.empty());
    bool varies = false;
    // Each byte is held against the same channel of the first pixel: byte 9, the third pixel's
    // green, against byte 1. Comparing neighbouring bytes instead would let a flat 10, 20, 30, 255
    // pass as varied.
    for (size_t i = 4; i < png.rgba.size() && !varies; ++i) varies = png.rgba[i] != png.rgba[i % 4];
    EXPECT_TRUE(varies) << "a blank picture";
}

TEST(ProgramScreenshots, AHeadlessScriptTakesPicturesOfEachSceneOffscreen) {
    const fs::path dir = fs::temp_directory_path() / ("shiftbot_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The seed in the name is 0 unless gtest shuffles, so runs can share a directory; a picture
    // left by an earlier one must not stand in for one this run failed to write.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program reads it.
    std::ofstream(dir / "shots.script") << "frames 2\n"
                                           "screenshot " << (dir / "first.png").string() << "\n"
                                           "click btn_tick\n"
                                           "click btn_consent_ok\n"
                                           "seconds 5\n"
                                           "frames 2\n"
                                           "screenshot " << (dir / "second.png").string() << "\n";
    // The program runs as its own process, so the test sees only its exit status, its pictures and
    // the error output sent to err.txt.
    const std::string command = std::string(SHIFTBOT_BINARY) + " --headless --screen 960x540 --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "shots.script").string() + " 2> " +
                                (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();
    const Png first = load_png<Png>(dir / "first.png"), second = load_png<Png>(dir / "second.png");
    for (const Png* png : {&first, &second}) expect_full_picture(*png, 960, 540);  // the screen the UI is laid out on
    EXPECT_NE(first.rgba, second.rgba);  // another scene, another picture
    // Failed EXPECTs still get here and the pictures go; a failed ASSERT in the test body returns
    // earlier and leaves the directory, err.txt included.
    fs::remove_all(dir);
}

// The city level at the start, after turning into the plane, and with the success dialog.
TEST(ProgramScreenshots, TheCityLevelAtStartAsAPlaneAndOnSuccess) {
    // A different prefix from the test above keeps the two from deleting each other's files.
    const fs::path dir = fs::temp_directory_path() / ("shiftbot_city_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Level index 10 has no car target, so the first refresh after a rocket is a success,
    // and the plane is not locked there.
    std::ofstream(dir / "city.script") << "seconds 3\n"
                                          "click btn_StartMission\n"
                                          "seconds 1\n"
                                          "screenshot " << (dir / "start.png").string() << "\n"
                                          "click btn_plane\n"
                                          "seconds 4\n"
                                          "expect active plane on\n"
                                          "screenshot " << (dir / "plane.png").string() << "\n"
                                          "click btn_rocket\n"
                                          "seconds 6.2\n"
                                          "expect active SuccessPanel on\n"
                                          "screenshot " << (dir / "success.png").string() << "\n";
    // The scene's name has spaces, so the escaped quotes keep it one argument for the shell.
    const std::string command = std::string(SHIFTBOT_BINARY) +
                                " --headless --screen 960x540 --start-scene \"The City KRQ\" --level 10 --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "city.script").string() + " 2> " +
                                (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();
    const Png start = load_png<Png>(dir / "start.png"), plane = load_png<Png>(dir / "plane.png"), success = load_png<Png>(dir / "success.png");
    for (const Png* png : {&start, &plane, &success}) expect_full_picture(*png, 960, 540);
    EXPECT_NE(start.rgba, plane.rgba);
    EXPECT_NE(plane.rgba, success.rgba);
    // The third pair needs its own check: start and success could be equal while both differ from
    // plane.
    EXPECT_NE(start.rgba, success.rgba);
    // The copy has to come before the directory is removed. The directory named must already
    // exist, since copy_file throws rather than create it.
    if (const char* keep = std::getenv("SHIFTBOT_KEEP_SHOTS"))  // to look at them
        for (const char* name : {"start.png", "plane.png", "success.png"})
            fs::copy_file(dir / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

}  // namespace
