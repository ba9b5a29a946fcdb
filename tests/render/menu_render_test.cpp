// The menu scenes as the program draws them off-screen: each shows what it should (its
// pictures, models, locks, loading bar and banner), and no two look alike.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "png_file.h"
#include "render_fixture.h"

namespace fs = std::filesystem;

namespace {

bool near(const unsigned char* a, const unsigned char* b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    return true;
}

// The lock's golden body (left of its keyhole, which is at the marker's middle).
bool gold(const unsigned char* p) { return p[0] > 180 && p[1] > 130 && p[2] < 90; }

// The walk through every menu scene, a picture of each: (file, script lines before it).
const std::vector<std::pair<std::string, std::string>> kShots = {
    {"main_privacy", "frames 2\n"},
    {"main", "click btn_accept\nframes 2\n"},
    {"main_exit", "click btn_exit\nseconds 1\n"},
    {"mode", "click btn_no\nclick btn_play\nframes 2\n"},
    {"mission_set_1", "click MissionOne\nframes 2\n"},
    {"mission_set_2", "set LevelOpen 2\nclick btn_back\nframes 1\nclick MissionTwo\nframes 2\n"},
    {"mission_set_3", "click btn_back\nframes 1\nclick btn_play\nframes 1\nclick MissionThree\nframes 2\n"},
    {"horse_picker", "click btn_back\nframes 1\nclick btn_play\nframes 1\nclick Horses\nframes 2\n"},
    {"horse_picker_next", "click btn_next\nframes 2\n"},
    {"horse_levels", "click btn_select\nframes 2\n"},
    {"loading", "click btn_back\nframes 1\nclick btn_play\nframes 1\nclick MissionOne\nframes 1\nclick Level1\nseconds 5\n"},
};

TEST(MenuScreenshots, EveryMenuSceneShowsWhatItShould) {
    const fs::path dir = fs::temp_directory_path() / ("shiftbot_menu_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream script(dir / "menus.script");
    for (const auto& [name, steps] : kShots) script << steps << "screenshot " << (dir / (name + ".png")).string() << "\n";
    script.close();
    const std::string command = std::string(SHIFTBOT_BINARY) + " --headless --start-scene MainKRQ --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "menus.script").string() + " 2> " +
                                (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();

    std::map<std::string, Picture> shots;
    for (const auto& [name, steps] : kShots) {
        SCOPED_TRACE(name);
        Picture& p = shots[name] = load_png<Picture>(dir / (name + ".png"));
        ASSERT_EQ(p.width, 1280);
        ASSERT_EQ(p.height, 720);
        EXPECT_GT(p.distinct_colours(), 400u);  // pictures and shading, not flat panels
        // The screen's banner: a full-width strip along the bottom (the main menu's comes once
        // its privacy panel is accepted, and gives way to the exit dialog).
        const Rect banner = p.find(245, 204, 46, 10);
        if (name == "main_privacy" || name == "main_exit") {
            EXPECT_EQ(banner.width, 0.0f);
        } else {
            EXPECT_GT(banner.width, 1200.0f);
            EXPECT_GE(banner.y, 660.0f);
            EXPECT_GE(banner.y + banner.height, 719.0f);
        }
    }
    for (auto a = shots.begin(); a != shots.end(); ++a)
        for (auto b = std::next(a); b != shots.end(); ++b)
            EXPECT_GT(a->second.difference(b->second), 0.02) << a->first << " and " << b->first << " look alike";

    // The main menu: the slideshow's first picture behind, the two models in front of it.
    const Picture city = load_png<Picture>(SHIFTBOT_SOURCE_DIR "/assets/menu/city_day.png");
    ASSERT_EQ(city.width, 960);
    const Picture& main = shots["main"];
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{6, 6}, {6, 400}, {1272, 300}})
        EXPECT_TRUE(near(main.at(x, y), city.at(x * 3 / 4, y * 3 / 4), 40)) << x << "," << y;
    int model_pixels = 0;
    for (int y = 200; y < 500; y += 4)
        for (int x = 260; x < 460; x += 4)
            model_pixels += !near(main.at(x, y), city.at(x * 3 / 4, y * 3 / 4), 60);
    EXPECT_GT(model_pixels, 300) << "no robot in front of the picture";

    // Locks: the mode screen's second mission set, and the second level of each level screen.
    // The screens lay out above the 56-pixel banner: what is centred sits 28 pixels higher.
    const Picture& mode = shots["mode"];
    EXPECT_FALSE(gold(mode.at(206, 350)));
    EXPECT_TRUE(gold(mode.at(490, 350)));
    for (const char* screen : {"mission_set_1", "mission_set_2", "mission_set_3"}) {
        SCOPED_TRACE(screen);
        EXPECT_FALSE(gold(shots[screen].at(332, 260)));
        EXPECT_TRUE(gold(shots[screen].at(632, 260)));
    }
    const Picture& horseLevels = shots["horse_levels"];
    EXPECT_FALSE(gold(horseLevels.at(482, 260)));
    EXPECT_TRUE(gold(horseLevels.at(782, 260)));

    // The loading bar, half full.
    const Rect fill = shots["loading"].find(64, 191, 89, 12);
    EXPECT_GT(fill.width, 250.0f);
    EXPECT_LT(fill.width, 310.0f);

    // Another horse, another picture in the middle.
    int changed = 0;
    for (int y = 150; y < 520; y += 4)
        for (int x = 440; x < 840; x += 4) changed += !near(shots["horse_picker"].at(x, y), shots["horse_picker_next"].at(x, y), 30);
    EXPECT_GT(changed, 500);

    if (const char* keep = std::getenv("SHIFTBOT_KEEP_SHOTS"))  // to look at them
        for (const auto& [name, steps] : kShots)
            fs::copy_file(dir / (name + ".png"), fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

}  // namespace
