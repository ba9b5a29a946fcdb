// The main menu with a promotion icon, as the player sees it: the program reads the promotion
// documents from a server on the loopback address and a headless script takes a picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_file.h"
#include "support/promotion_program.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The bounding box (x0, y0, x1, y1) of pixels near a colour; x1 < 0 when there are none.
    std::array<int, 4> find(unsigned char r, unsigned char g, unsigned char b) const {
        std::array<int, 4> box{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box;
    }
};

TEST(PromotionScreenshot, TheMainMenuShowsAPromotedAppsPictureInItsTopRightCorner) {
    PromotionProgram program;
    const std::filesystem::path shot_path = program.dir() / "main_menu.png";
    // The privacy panel of a first visit would cover the menu: it was accepted before.
    ASSERT_EQ(program.run("set PrivacyPolicy 1\n"
                          "frames 3\n"
                          "click btn_tick\n"
                          "click btn_consent_ok\n"
                          "seconds 5.1\n"
                          "expect scene MainKRQ\n"
                          "expect active PromotionIcon on\n"
                          "screenshot " + shot_path.string() + "\n",
                          {"--screen", "960x540"}),
              0)
        << program.err();
    const Shot shot = load_png<Shot>(shot_path);
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 540);

    // Exactly one of the apps' pictures is on screen, a square in the top-right quarter.
    int pictures_seen = 0;
    for (const PromotionProgram::App& app : program.apps()) {
        const std::array<int, 4> box = shot.find(app.r, app.g, app.b);
        if (box[2] < 0) continue;
        ++pictures_seen;
        SCOPED_TRACE(app.package);
        const int width = box[2] - box[0] + 1, height = box[3] - box[1] + 1;
        EXPECT_GT(width, 60);
        EXPECT_NEAR(width, height, 4);
        EXPECT_GT(box[0], shot.width / 2);
        EXPECT_LT(box[3], shot.height / 2);
    }
    EXPECT_EQ(pictures_seen, 1);
}

}  // namespace
