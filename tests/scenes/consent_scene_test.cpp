// The consent scene as the build list makes it, on the shipped files and the shipped
// configuration: the dialog's buttons over its pictures, the ad facade that waits for the
// player's consent, analytics switched on, the privacy text, and the shipped files themselves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/WQN_Ads.h"
#include "app/ScriptRunner.h"
#include "menus/Privacy_PolicyUIText.h"
#include "platform/core/log.h"
#include "platform/io/analytics.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/io/text_cipher.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/systems/pictures.h"
#include "platform/systems/ui.h"
#include "scenes/BuildList.h"
#include "scenes/ConsentLayout.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"
#include "support/mission_level.h"
#include "state/RunState.h"

namespace fs = std::filesystem;

namespace {

// The macro has to expand to a string literal, because the compiler joins it with the folder name
// next to it.
const std::string kAssets = SHIFTBOT_SOURCE_DIR "/assets";
const std::string kSources = SHIFTBOT_SOURCE_DIR "/assets-src";

// Reads in binary so that comparisons hold byte for byte, with no line ends translated. A file
// that cannot be opened gives an empty string and no error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets the assets folder, the configuration and the build list before a test loads a scene. The
// device and the configuration are shared by the whole process, so SetUp puts the shipped values
// back for each test, while the engine and the runner are new each time. A failed load in SetUp
// keeps the test body from running.
struct ConsentSceneTest : ::testing::Test {
    void SetUp() override {
        device().assets_dir = kAssets;
        ASSERT_TRUE(Config::load(Config::default_path(kAssets), nullptr));
        register_build_list(engine);
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed, but its next lines
    // still run. Scripts that are expected to fail therefore call the runner directly.
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    // Takes the first AdService found on the engine's objects, or null when none carries one.
    AdService* service() const {
        for (const auto& object : engine.objects())
            if (auto* s = object->get_component<AdService>()) return s;
        return nullptr;
    }
    // With false the search returns inactive objects too; the first test gets the sleeping
    // AdsManager this way. A missing name gives null.
    GameObject* object(const char* name) const { return find_scene_object(engine, name, false); }
    // Gives 0 when the image is disabled or has no sprite or texture, so a match with
    // kPictureWidth shows that the picture was really loaded. The object and its Image are used
    // unchecked, so the name must exist in the scene.
    int picture_width(const char* name) const {
        const Image* image = object(name)->get_component<Image>();
        return image->enabled() && image->sprite && image->sprite->texture ? image->sprite->texture->width : 0;
    }

    // Declared before the runner, which is built on a reference to it; members are made in this
    // order and destroyed in reverse.
    Engine engine{60};
    ScriptRunner runner{engine};
};

TEST_F(ConsentSceneTest, FirstLaunchTheFacadeWaitsForConsentAndTheMenuFollowsFiveSecondsAfterConfirm) {
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 2\n"
        "expect active consentad_untickpanel on\nexpect active consenttad_tickpanel off\nexpect active UserSplash off\n"
        "expect log \"shiftbot/\"\nexpect log \"Enabling data collection.\"\n");
    // The ticked panel and the splash are off at this point, yet their widths count: an inactive
    // object keeps its image enabled, and its picture is loaded before it is first shown.
    EXPECT_EQ(picture_width("consentad_untickpanel"), ConsentLayout::kPictureWidth);
    EXPECT_EQ(picture_width("consenttad_tickpanel"), ConsentLayout::kPictureWidth);
    EXPECT_EQ(picture_width("UserSplash"), ConsentLayout::kPictureWidth);
    EXPECT_TRUE(AnalyticsService::instance().collection_enabled());
    // The facade's object is in the scene from the start but inactive, and that is what holds back
    // the ad service: no request is recorded until Confirm wakes it.
    ASSERT_NE(object("AdsManager"), nullptr);
    EXPECT_FALSE(object("AdsManager")->active_self());
    EXPECT_TRUE(Records::ad_requests().lines().empty()) << "no ad service before consent";

    // Confirm does nothing until the box is ticked.
    const ScriptResult early = runner.run("click btn_consent_ok");
    // A click on a button that is not interactable makes the script itself fail, so the result is
    // examined here and not passed through run(), which would fail the test.
    EXPECT_FALSE(early.ok);
    EXPECT_NE(early.message.find("not interactable"), std::string::npos) << early.message;

    // Ticking and unticking only swap the two panels. The stored value is still 0 after the last
    // tick, and the click on Confirm alone turns it to 1.
    run("click btn_tick\nexpect active consenttad_tickpanel on\nexpect active consentad_untickpanel off\n"
        "click btn_untick\nexpect active consentad_untickpanel on\nexpect active consenttad_tickpanel off\n"
        "click btn_tick\nexpect setting ConsentAd 0\n"
        "click btn_consent_ok\nexpect setting ConsentAd 1\nexpect active UserSplash on\n"
        "expect active consenttad_tickpanel off\n");
    // The facade woke with the click and starts the ad service in the next frame.
    EXPECT_TRUE(Records::ad_requests().lines().empty());
    run("frames 1\n");
    // Comparing the whole list also proves that the service was started once and nothing else was
    // asked of it.
    EXPECT_EQ(Records::ad_requests().lines(), std::vector<std::string>{"init consent=1"});
    // The two scene checks stand one frame apart, so they pin down the moment of the change: a
    // delay shorter or longer by a few frames fails one of them.
    run("seconds 4.96\nexpect scene Consent\nframes 1\nexpect scene MainKRQ\n");
    // The facade lives on into the menu with the consent.
    ASSERT_NE(WQN_Ads::Instance(), nullptr);
    EXPECT_TRUE(WQN_Ads::Instance()->userConsent);
}

TEST_F(ConsentSceneTest, LaterLaunchShowsTheSplashAndTheAdServiceStartsWithConsent) {
    // Has to be stored before the scene loads, since the scene chooses between dialog and splash
    // as it starts.
    Settings::set_int(StoredKeys::ConsentAd, 1);
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 1\nexpect active UserSplash on\nexpect active consentad_untickpanel off\n"
        "expect active consenttad_tickpanel off\n");
    // One frame is enough here because no click has to wake the facade first.
    ASSERT_NE(service(), nullptr);
    EXPECT_TRUE(service()->initialized());
    EXPECT_TRUE(service()->consent());
    EXPECT_EQ(Records::ad_requests().lines(), std::vector<std::string>{"init consent=1"});
    run("frames 1\nexpect log \"Enabling data collection.\"\nseconds 4.96\nexpect scene Consent\nframes 1\n"
        "expect scene MainKRQ\n");
    EXPECT_EQ(object("UserSplash"), nullptr) << "the consent scene is gone";
    EXPECT_FALSE(RunState::of(engine).privacy.check) << "a later launch leaves the privacy text to the menus";
}

TEST_F(ConsentSceneTest, ThePrivacyPanelShowsTheShippedTextInPlaceOfTheDialogAndGivesItBack) {
    engine.load_scene_now(SceneList::ConsentIndex);
    // The box is ticked before the panel opens, so closing it must bring back the ticked dialog. A
    // return to the unticked one, the state at launch, would be caught.
    run("frames 2\nclick btn_tick\nclick btn_privacy\nexpect active PrivacyPanel on\n"
        "expect active consenttad_tickpanel off\n");
    // No link configured: the button says so and takes no click.
    ASSERT_NE(object("btn_privacy_online"), nullptr);
    EXPECT_FALSE(object("btn_privacy_online")->get_component<Button>()->interactable);
    run("expect text btn_privacy_online/Label \"Not available\"\n");
    const Text* text = object("PrivacyText")->get_component<Text>();
    // The panel's text comes from the encrypted shipped file, so equality with the plain source
    // covers loading, decrypting and showing it.
    EXPECT_EQ(text->text, read_file(kSources + "/privacy.txt"));
    run("click btn_privacy_close\nexpect active PrivacyPanel off\nexpect active consenttad_tickpanel on\n"
        "expect active consentad_untickpanel off\n");
}

TEST_F(ConsentSceneTest, WithAPrivacyLinkThePanelOpensIt) {
    // Works on a copy and sets it before the scene loads. The change is process-wide, but SetUp
    // loads the shipped configuration again for the next test of this fixture.
    GameConfig config = Config::get();
    config.privacy_policy_link = "https://example.com/privacy";
    Config::set(config);
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 2\nclick btn_privacy\nclick btn_privacy_online\n");
    EXPECT_EQ(device().links(), std::vector<std::string>{"https://example.com/privacy"});
}

TEST_F(ConsentSceneTest, WithoutItsFilesTheDialogStillLeadsToTheMenu) {
    TempDir empty;
    // SetUp has already read the configuration from the real folder, so only the files that the
    // scene itself loads are missing. The folder object must outlive the scene's loading.
    device().assets_dir = empty.path();
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 2\nexpect active consentad_untickpanel on\nclick btn_tick\nclick btn_consent_ok\nseconds 5\n"
        "expect scene MainKRQ\n");
    size_t not_found = 0;
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test; the bool adds 0 or 1 to the count.
    for (const LogLine& line : engine.log().lines()) not_found += line.text.rfind("filenotfound", 0) == 0;
    EXPECT_EQ(not_found, 3u);
}

TEST_F(ConsentSceneTest, TheMainMenusWithdrawalStoresZeroOnceAndTheNextLaunchAsksAgain) {
    Settings::set_int(StoredKeys::ConsentAd, 1);
    engine.load_scene_now(SceneList::MainMenuIndex);
    run("frames 1\nclick btn_accept\nclick btn_privacy\nframes 1\n");
    // The main menu's privacy view shows the shipped notice, loaded on this first screen with
    // privacy text of the run.
    EXPECT_EQ(object("PrivacyText")->get_component<Text>()->text, read_file(kSources + "/privacy.txt"));
    run("click btn_withdraw\nexpect setting ConsentAd 0\nexpect text btn_withdraw/Label \"Asked at next launch\"\n"
        "seconds 6\nexpect scene MainKRQ\n");  // its controller never started: no splash, no load
    const ScriptResult again = runner.run("click btn_withdraw");
    EXPECT_FALSE(again.ok) << "pressed once only";
    // Stands for the next launch: the engine is the same, but the scene reads the stored 0 afresh
    // and shows the dialog.
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 2\nexpect active consentad_untickpanel on\nexpect active UserSplash off\n");
}

// ---- The shipped files --------------------------------------------------------------------

TEST(ShippedFiles, TheEncryptedFilesDecryptWithTheShippedConfigurationToTheirSources) {
    // A plain test without the fixture, so it loads the configuration itself and spells out its
    // paths.
    Engine engine(60);
    ASSERT_TRUE(Config::load(Config::default_path(kAssets), nullptr));
    const GameConfig& config = Config::get();
    EXPECT_EQ(config.privacy_passphrase.size(), 16u);
    EXPECT_EQ(config.config_passphrase.size(), 15u);

    // The folder id goes straight in front of the file name, so a slash between the two has to be
    // part of the id.
    const CipherResult privacy = decrypt_text(read_file(kAssets + "/" + config.asset_folder_id + "UserContent.txt"),
                                              config.privacy_passphrase);
    ASSERT_TRUE(privacy.ok) << privacy.error;
    EXPECT_EQ(privacy.text, read_file(kSources + "/privacy.txt"));

    const CipherResult data = decrypt_text(read_file(kAssets + "/Data.xml"), config.config_passphrase);
    ASSERT_TRUE(data.ok) << data.error;
    EXPECT_EQ(data.text, read_file(kSources + "/Data.xml"));
    // Equality with the source cannot notice a source that lost its content, so these parts are
    // looked for separately.
    for (const char* part : {"<ADDIDs", "AO_UR=\"https://", "GO_UR=\"https://", "CheckAdIcon=\"false\""})
        EXPECT_NE(data.text.find(part), std::string::npos) << part;
    // Each pass phrase opens only its own file.
    EXPECT_FALSE(decrypt_text(read_file(kAssets + "/Data.xml"), config.privacy_passphrase).ok);
}

// The buttons of the scene lie where the pictures draw their parts.
TEST(ShippedFiles, TheDialogPicturesDrawTheirPartsWhereTheButtonsLie) {
    std::string error;
    const auto unticked = load_picture_file(kAssets + "/shiftbot/ConsentS1.jpg", error);
    ASSERT_TRUE(unticked) << error;
    const auto ticked = load_picture_file(kAssets + "/shiftbot/ConsentS2.jpg", error);
    ASSERT_TRUE(ticked) << error;
    const auto splash = load_picture_file(kAssets + "/shiftbot/UserSplash.jpg", error);
    ASSERT_TRUE(splash) << error;
    for (const auto* picture : {unticked.get(), ticked.get(), splash.get()}) {
        EXPECT_EQ(picture->width, ConsentLayout::kPictureWidth);
        EXPECT_EQ(picture->height, ConsentLayout::kPictureHeight);
    }
    // The colour at a point of a part (fractions of it; by default off its words and its
    // tick mark), as 0..255 RGB.
    auto at = [](const Texture2D& p, const ConsentLayout::Box& b, float fx = 0.12f, float fy = 0.25f) {
        // Boxes are fractions of the picture, and fx and fy are fractions of the box. A box at x
        // 0.5 with width 0.2 and fx 0.12 gives 0.524, which is column 524 of a picture 1000 wide.
        const int x = static_cast<int>((b.x + b.width * fx) * static_cast<float>(p.width));
        const int y = static_cast<int>((b.y + b.height * fy) * static_cast<float>(p.height));
        // Pixels lie row by row with four bytes each: in a picture 1000 wide, column 524 of row 2
        // starts at (2 * 1000 + 524) * 4 = 10096. The point must lie inside the picture, as
        // nothing checks the index.
        const unsigned char* c = &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4];
        return std::vector<int>{c[0], c[1], c[2]};
    };
    // Green must lead red and blue clearly, not just be bright: 40, 170, 90 passes, while the near
    // grey 200, 210, 200 fails because 210 is not above 250.
    auto green = [](const std::vector<int>& c) { return c[1] > 120 && c[1] > c[0] + 50 && c[1] > c[2] + 30; };
    auto light = [](const std::vector<int>& c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; };
    const ConsentLayout::Box& box = ConsentLayout::kTickBox;
    EXPECT_TRUE(light(at(*unticked, box, 0.3f, 0.3f)));
    EXPECT_TRUE(green(at(*ticked, box, 0.3f, 0.3f)));
    // The same box is green at 0.3, 0.3 and light here, so the mark itself is found and not merely
    // a coloured box.
    EXPECT_TRUE(light(at(*ticked, box, 0.42f, 0.72f))) << "the tick mark";
    // The picture has to agree with the button, which refuses clicks until the box is ticked.
    EXPECT_FALSE(green(at(*unticked, ConsentLayout::kConfirm)));
    EXPECT_TRUE(green(at(*ticked, ConsentLayout::kConfirm)));
    EXPECT_TRUE(light(at(*unticked, ConsentLayout::kCard)));
}

}  // namespace
