// The consent scene on the screen: a headless script takes off-screen pictures of the dialog,
// unticked and ticked, of the privacy text over it, and of the splash, and each shows what it
// should: the shipped picture, laid over the whole screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/systems/pictures.h"

namespace fs = std::filesystem;

namespace {

const std::string kPictures = SHIFTBOT_SOURCE_DIR "/assets/shiftbot/";

// The share of pixels whose colour differs noticeably between two pictures of one size.
double difference(const Texture2D& a, const Texture2D& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        if (d > 24) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgba.size() / 4);
}

std::shared_ptr<Texture2D> load(const std::string& path) {
    std::string error;
    auto picture = load_picture_file(path, error);
    EXPECT_TRUE(picture) << error;
    return picture;
}

TEST(ConsentScreenshots, TheDialogThePrivacyTextAndTheSplashShowWhatTheyShould) {
    const fs::path dir = fs::temp_directory_path() /
                         ("shiftbot_consent_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto shot = [&](const char* name) { return (dir / name).string(); };
    std::ofstream(dir / "consent.script") << "frames 2\n"
                                             "screenshot " << shot("unticked.png") << "\n"
                                             "click btn_tick\n"
                                             "screenshot " << shot("ticked.png") << "\n"
                                             "click btn_privacy\n"
                                             "screenshot " << shot("privacy.png") << "\n"
                                             "click btn_privacy_close\n"
                                             "click btn_consent_ok\n"
                                             "screenshot " << shot("splash.png") << "\n";
    const std::string command = std::string(SHIFTBOT_BINARY) + " --headless --screen 1280x720 --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "consent.script").string() + " 2> " +
                                (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "err.txt").rdbuf();

    const auto unticked = load(shot("unticked.png")), ticked = load(shot("ticked.png"));
    const auto privacy = load(shot("privacy.png")), splash = load(shot("splash.png"));
    ASSERT_TRUE(unticked && ticked && privacy && splash);
    const auto s1 = load(kPictures + "ConsentS1.jpg"), s2 = load(kPictures + "ConsentS2.jpg");
    const auto user_splash = load(kPictures + "UserSplash.jpg");
    ASSERT_TRUE(s1 && s2 && user_splash);

    // Each state shows its own picture, nearly pixel for pixel, and not the others.
    EXPECT_LT(difference(*unticked, *s1), 0.02);
    EXPECT_LT(difference(*ticked, *s2), 0.02);
    EXPECT_LT(difference(*splash, *user_splash), 0.02);
    EXPECT_GT(difference(*unticked, *ticked), 0.002) << "the tick box and the confirm button change";
    EXPECT_GT(difference(*ticked, *splash), 0.5);
    // The privacy text covers the dialog.
    EXPECT_GT(difference(*privacy, *ticked), 0.5);
    EXPECT_GT(difference(*privacy, *splash), 0.5);

    if (const char* keep = std::getenv("SHIFTBOT_KEEP_SHOTS"))  // to look at them
        for (const char* name : {"unticked.png", "ticked.png", "privacy.png", "splash.png"})
            fs::copy_file(dir / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

}  // namespace
