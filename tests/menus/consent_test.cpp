// The consent and privacy behaviours on small scenes of their own: the consent dialog's
// flow on a first and a later launch, withdrawal, the folder id, missing pictures, the
// privacy labels and their cache, and the privacy text getter.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/WQN_Ads.h"
#include "menus/AdsConsentFirstController.h"
#include "menus/ConsentFiles.h"
#include "menus/GameId.h"
#include "menus/PrivacyTextGetter.h"
#include "menus/Privacy_PolicyUIText.h"
#include "platform/core/log.h"
#include "platform/gl/renderer.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/io/text_cipher.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/systems/ui.h"
#include "state/StoredKeys.h"
#include "support/mission_level.h"
#include "state/RunState.h"

namespace fs = std::filesystem;

namespace {

// Both sides use this phrase: enciphered() by default, and the game through the configuration. The
// tests of a wrong phrase encipher with another one of the same length.
constexpr const char* kPassPhrase = "abcdEFGH12345678";
constexpr const char* kPrivacyText = "Your progress stays on this device.\n\nAds are personalised only with consent.";
// Frame counts are derived from this rate: the menu's wait of 5 seconds is 5 * 60 = 300 frames.
constexpr int kFps = 60;

// A picture file whose width tells which one it is (1: unticked, 2: ticked, 3: splash).
void write_picture(const std::string& path, int width) {
    fs::create_directories(fs::path(path).parent_path());
    // One row of pixels at four bytes each, so a picture of width 3 takes 12 bytes. Only the width
    // matters to the tests.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * 4, 200);
    std::string error;
    ASSERT_TRUE(write_png(path, width, 1, rgba, error)) << error;
}

void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so a launch that follows reads
    // the whole text. An existing file is replaced, which the tests use to spoil shipped files.
    std::ofstream(path, std::ios::binary) << text;
}

std::string enciphered(const std::string& plain, const std::string& pass = kPassPhrase) {
    CipherResult r = encrypt_text(plain, pass);
    EXPECT_TRUE(r.ok) << r.error;
    return r.text;
}

// Which picture an object's image shows: its width, 0 for none.
int picture_on(GameObject* object) {
    Image* image = object ? object->get_component<Image>() : nullptr;
    // A disabled image counts as no picture, as do a missing sprite and a missing texture. The
    // tests rely on this because the panels start with their image disabled.
    if (!image || !image->enabled() || !image->sprite || !image->sprite->texture) return 0;
    return image->sprite->texture->width;
}

GameObject* panel(const std::string& name, bool active) {
    GameObject* object = GameObject::create(name);
    object->add_component<RectTransform>();
    // The image stays off until a picture has been put on it. This is separate from the object's
    // active flag below: a hidden panel can already have its picture, and a visible one may still
    // have none.
    object->add_component<Image>()->set_enabled(false);
    object->set_active(active);
    return object;
}

// What the consent scene of these tests holds.
struct ConsentParts {
    // These pointers do not own anything; they point into the loaded scene and end with it. After
    // a change to the scene "Other" only privacy and label are set again, so the remaining ones
    // must not be used.
    AdsConsentFirstController* controller = nullptr;
    Privacy_PolicyUIText* privacy = nullptr;
    Text* label = nullptr;
    WQN_Ads* ads = nullptr;
    AdService* service = nullptr;
    GameObject *untick = nullptr, *tick = nullptr, *splash = nullptr;
};

// A test arranges files, gameid, platform and config first and then calls launch(), which hands
// them to a new engine. What is changed later in these members takes effect at the next launch
// only, while the two folders keep their content between launches.
class ConsentTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_files(); }
    // The game's pass phrase and its files shipped whole.
    void fresh_files() {
        config.privacy_passphrase = kPassPhrase;
        ship("game/");
    }

    // Ships the pictures and the privacy text where folder id puts them.
    void ship(const std::string& id) {
        // The id is joined without adding a slash: "game/" puts the files in a folder, while
        // "game" puts gameConsentS1.jpg directly into the shipped folder.
        const std::string at = assets.path() + "/" + id;
        // The files are written as PNG although their names end in .jpg, so the loader has to
        // recognise a picture by its bytes.
        write_picture(at + "ConsentS1.jpg", 1);
        write_picture(at + "ConsentS2.jpg", 2);
        write_picture(at + "UserSplash.jpg", 3);
        write_text(at + "UserContent.txt", enciphered(kPrivacyText));
    }

    // A launch: a fresh engine on the stored settings of the data folder, told the platform,
    // the shipped files and the configuration as a program's command line tells it, its build
    // list, and the consent scene loaded (its behaviours created, none started).
    void launch() {
        // The pointers are cleared first because they refer to objects of the engine that ends in
        // the next statement.
        parts = {};
        engine.reset();  // the launch before ends first, as a program's run does
        engine = std::make_unique<Engine>(kFps);
        // Platform, folder, configuration and settings are in place before the scene is loaded,
        // because GameId stores its id during the load.
        engine->service<Device>().platform = platform;
        engine->service<Device>().assets_dir = assets.path();
        engine->service<Configuration>().set(config);
        // Each launch opens the same file in the data folder, so a value stored in one launch is
        // found in the next. That is what makes a later launch differ from a first one.
        engine->set_service<SettingsStore>(std::make_unique<SettingsStore>(data.file("settings.db"), &engine->log()));
        // The builders capture the fixture and run when their scene is loaded, so they read gameid
        // at that moment and fill parts anew.
        engine->add_scene("Consent", [this] { build_consent(); });
        // One object is enough: the tests look only at the name of the active scene.
        engine->add_scene("MainKRQ", [] { GameObject::create("menu"); });
        engine->add_scene("Other", [this] { build_other(); });
        ASSERT_TRUE(engine->load_scene_now("Consent"));
    }

    void build_consent() {
        // The control object is created before the ads object, so its controller starts first and
        // can tell the facade of a stored consent before the facade starts the ad service.
        GameObject* control = GameObject::create("control");
        control->add_component<GameId>()->gameid = gameid;
        parts.controller = control->add_component<AdsConsentFirstController>();
        parts.privacy = control->add_component<Privacy_PolicyUIText>();
        GameObject* ads = GameObject::create("ads");
        parts.service = ads->add_component<AdService>();
        parts.ads = ads->add_component<WQN_Ads>();
        // The splash starts visible and the tick panel hidden, so a first launch has to hide the
        // splash itself to show only the unticked dialog.
        parts.splash = panel("UserSplash", true);
        parts.untick = panel("untick", true);
        parts.tick = panel("tick", false);
        parts.controller->consentad_untickpanel = parts.untick;
        parts.controller->consenttad_tickpanel = parts.tick;
        parts.controller->UserSplash = parts.splash;
        parts.label = add_label("PrivacyLabel");
        parts.privacy->privacyUI.push_back(parts.label);
    }

    // A screen without dialog or ads, for the privacy labels alone. It has two labels to show that
    // the text goes to the whole list and not just to the first entry.
    void build_other() {
        GameObject* control = GameObject::create("control");
        control->add_component<GameId>()->gameid = gameid;
        parts.privacy = control->add_component<Privacy_PolicyUIText>();
        parts.label = add_label("PrivacyLabel");
        parts.privacy->privacyUI.push_back(parts.label);
        parts.privacy->privacyUI.push_back(add_label("SecondLabel"));
    }

    static Text* add_label(const std::string& name) {
        GameObject* object = GameObject::create(name);
        object->add_component<RectTransform>();
        Text* text = object->add_component<Text>();
        // A marker: a label that still reads "before" was not written to, whereas an empty one was
        // filled with an empty text.
        text->text = "before";
        return text;
    }

    // A privacy text getter with a splash panel for its picture, built in the scene and one
    // frame run.
    PrivacyTextGetter* getter_with_splash(GameObject*& splash) {
        PrivacyTextGetter* getter = nullptr;
        // The panel is returned through the reference because it is created inside the builder.
        engine->build([&] {
            splash = panel("loadingsplash", true);
            getter = GameObject::create("getter")->add_component<PrivacyTextGetter>();
            getter->G_loadingsplash = splash;
        });
        // The frame lets the new behaviours start before the test calls the getter.
        frames(1);
        return getter;
    }

    void frames(int n) { engine->run_frames(n); }
    std::string scene() const { return engine->active_scene_name(); }
    // Consent that was never stored reads as 0, the same as consent withdrawn.
    int consent() const { return Settings::get_int(StoredKeys::ConsentAd, 0); }
    bool logged_starting(const std::string& prefix) const {
        for (const LogLine& line : engine->log().lines())
            if (line.text.rfind(prefix, 0) == 0) return true;
        return false;
    }
    size_t error_lines() const {
        size_t n = 0;
        // The error flag is added as 0 or 1, so the sum is the number of error lines.
        for (const LogLine& line : engine->log().lines()) n += line.error;
        return n;
    }
    // Frames until the main menu is loaded (at most limit).
    int frames_until_main_menu(int limit = 1000) {
        // The result counts the frame in which the menu becomes active, so 1 means the very next
        // frame; -1 means that it did not come within the limit. The default limit leaves room for
        // the longest wait tested, 600 frames.
        for (int n = 1; n <= limit; ++n) {
            engine->step();
            if (scene() == "MainKRQ") return n;
        }
        return -1;
    }

    // The folders are declared before the engine and are therefore destroyed after it, since
    // members go in reverse order; the settings store keeps its file in data.
    TempDir assets, data;
    std::string gameid = "game/";
    // What every launch is told: the platform and the configuration.
    RuntimePlatform platform = RuntimePlatform::Desktop;
    GameConfig config;
    std::unique_ptr<Engine> engine;
    ConsentParts parts;
};

struct Shown {
    bool untick, tick, splash;
};

void expect_shown(const ConsentParts& p, const Shown& s) {
    // active_self is the object's own flag and says nothing of its picture, which picture_on
    // checks separately.
    EXPECT_EQ(p.untick->active_self(), s.untick);
    EXPECT_EQ(p.tick->active_self(), s.tick);
    EXPECT_EQ(p.splash->active_self(), s.splash);
}

// ---- First launch ------------------------------------------------------------------------

TEST_F(ConsentTest, FirstLaunchTickUntickTickConfirmStoresConsentAndLoadsTheMenuFiveSecondsLater) {
    launch();
    frames(2);  // started, and the three pictures have arrived
    expect_shown(parts, {true, false, false});
    EXPECT_EQ(picture_on(parts.untick), 1);
    EXPECT_EQ(picture_on(parts.tick), 2);
    EXPECT_EQ(picture_on(parts.splash), 3);  // loaded while hidden, ready for the splash
    // A facade that starts with the scene starts the ad service without consent (the real
    // consent scene holds its facade back until the player confirms).
    ASSERT_TRUE(parts.service->initialized());
    EXPECT_FALSE(parts.service->consent());

    // Each step runs a frame and then checks that the stored consent is still 0: ticking changes
    // only the panels, and nothing is stored before the player confirms.
    const struct {
        const char* step;
        bool tick;  // the tick button, else the untick one
        Shown shown;
    } steps[] = {
        {"tick", true, {false, true, false}},
        {"untick", false, {true, false, false}},
        {"tick again", true, {false, true, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.tick) parts.controller->On_tickbutton();
        else parts.controller->On_Untickbutton();
        frames(1);
        expect_shown(parts, step.shown);
        EXPECT_EQ(consent(), 0);
    }

    parts.controller->On_consentokbutton();
    // The panels change inside the call itself; no frame has run since the button.
    expect_shown(parts, {false, false, true});
    EXPECT_EQ(consent(), 1);
    EXPECT_TRUE(parts.ads->userConsent);
    // Confirmed between frames: the wait starts now and ends 5.0 s of game time later.
    EXPECT_EQ(frames_until_main_menu(), 5 * kFps);
}

TEST_F(ConsentTest, TickingBeforeTheUntickedPictureArrivesLeavesOnlyTheTickedDialog) {
    launch();
    frames(1);  // the pictures are on their way
    // The tick comes between the request and the arrival of the pictures. Their arrival in the
    // next frame must fill the unticked panel without making it visible again.
    parts.controller->On_tickbutton();
    frames(1);  // and here
    EXPECT_EQ(picture_on(parts.untick), 1);
    expect_shown(parts, {false, true, false});
    parts.controller->On_Untickbutton();
    expect_shown(parts, {true, false, false});
}

TEST_F(ConsentTest, TheMenuWaitsOnGameTime) {
    launch();
    frames(2);
    parts.controller->On_tickbutton();
    parts.controller->On_consentokbutton();
    // At half speed a frame advances game time by 1/120 s, so the 5 seconds take 600 frames
    // instead of 300. The scale is set before the first frame of the wait, so all of it runs
    // slowly.
    engine->set_time_scale(0.5f);
    EXPECT_EQ(frames_until_main_menu(), 10 * kFps);
}

// ---- Later launches ----------------------------------------------------------------------

TEST_F(ConsentTest, LaterLaunchShowsOnlyTheSplashAndTheFacadeStartsWithConsent) {
    // This launch only provides a settings store to write to; the second launch then reads the
    // consent back from the file, as a new run of the program would.
    launch();
    Settings::set_int(StoredKeys::ConsentAd, 1);
    launch();
    // The scene is built but nothing has started, so the stored consent has not been passed on
    // yet.
    EXPECT_FALSE(parts.ads->userConsent);
    frames(1);
    expect_shown(parts, {false, false, true});
    // The controller started before the facade: the service began with the consent.
    EXPECT_TRUE(parts.ads->userConsent);
    ASSERT_TRUE(parts.service->initialized());
    EXPECT_TRUE(parts.service->consent());
    // Exactly one line: the service was started once, with consent, and not first without it.
    EXPECT_EQ(Records::ad_requests().lines(), std::vector<std::string>{"init consent=1"});
    // This is the second frame. The wait began in the first and lasts 300 more, so the menu comes
    // in frame 301, which is 299 frames from here.
    frames(1);
    EXPECT_EQ(picture_on(parts.splash), 3);
    EXPECT_EQ(picture_on(parts.untick), 0) << "the dialog's pictures are not even loaded";
    EXPECT_TRUE(parts.controller->imagePath1.empty());
    // 5.0 s after the scene started, in its first frame.
    EXPECT_EQ(frames_until_main_menu(), 5 * kFps - 1);
    EXPECT_EQ(consent(), 1);
}

TEST_F(ConsentTest, WithdrawThenRestartShowsTheDialogAgain) {
    launch();
    Settings::set_int(StoredKeys::ConsentAd, 1);
    launch();
    frames(1);
    parts.controller->On_withdraw();
    // Only the stored value changes. The splash stays, and the next launch is the one to read the
    // 0.
    EXPECT_EQ(consent(), 0);
    expect_shown(parts, {false, false, true});  // nothing else changes in this run

    launch();
    frames(2);
    expect_shown(parts, {true, false, false});
    EXPECT_EQ(picture_on(parts.untick), 1);
    EXPECT_FALSE(parts.service->consent());
    // 360 frames is longer than the 300 a wait would take, so a wait that had started would show
    // here as a positive number.
    EXPECT_EQ(frames_until_main_menu(6 * kFps), -1) << "the dialog waits for the player";
}

TEST_F(ConsentTest, TheMainMenusConsentButtonOnlyStoresIt) {
    launch();
    frames(2);
    // Unlike On_consentokbutton, this one neither switches the panels nor tells the facade nor
    // starts the wait for the menu; the stored value is its whole effect.
    parts.controller->On_consentokMainbutton();
    EXPECT_EQ(consent(), 1);
    expect_shown(parts, {true, false, false});
    EXPECT_FALSE(parts.ads->userConsent);
    EXPECT_EQ(frames_until_main_menu(6 * kFps), -1);
}

TEST_F(ConsentTest, PrivacyPolicyOpensTheConfiguredLink) {
    // The link has to be set before launch(), which passes the configuration to the engine.
    config.privacy_policy_link = "https://example.com/privacy";
    launch();
    parts.controller->PrivacyPolicy();
    // The device keeps a list of the links opened, so the test can compare it; the call needs no
    // frame.
    EXPECT_EQ(device().links(), std::vector<std::string>{"https://example.com/privacy"});
}

// ---- File locations ----------------------------------------------------------------------

TEST_F(ConsentTest, TheFolderIdIsJoinedAsItStandsWithOrWithoutItsSlash) {
    const struct {
        const char* id;
        const char* splash_ends;  // what the splash location ends in after the shipped folder
    } cases[] = {
        {"game/", "/game/UserSplash.jpg"},
        {"game", "/gameUserSplash.jpg"},
        {"", "/UserSplash.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("id \"") + c.id + "\"");
        gameid = c.id;
        // The files are shipped under the same id that the scene will use, so the pictures are
        // found only if the game joins folder and id the way ship() does.
        ship(c.id);
        launch();
        // The fallback "?" is none of the ids in the table, so an id that was never stored cannot
        // pass for a stored one.
        EXPECT_EQ(Settings::get_string(StoredKeys::GameId, "?"), c.id);
        EXPECT_TRUE(engine->log().contains(c.id));
        frames(2);
        EXPECT_EQ(parts.controller->imagePath1, assets.path() + "/" + c.id + "ConsentS1.jpg");
        EXPECT_EQ(parts.controller->imagePath2, assets.path() + "/" + c.id + "ConsentS2.jpg");
        EXPECT_EQ(ConsentFiles::location(ConsentFiles::UserSplash), assets.path() + c.splash_ends);
        EXPECT_EQ(picture_on(parts.untick), 1);
        EXPECT_EQ(picture_on(parts.tick), 2);
        EXPECT_EQ(picture_on(parts.splash), 3);
        EXPECT_FALSE(logged_starting("filenotfound"));
    }
}

TEST_F(ConsentTest, GameIdStoresItsIdWhenCreatedBeforeAnyBehaviourStarts) {
    gameid = "other/";
    launch();  // built, nothing started yet
    // No frame has run yet. The id is already stored when the load returns, so behaviours that
    // build file locations when they start can rely on it.
    EXPECT_EQ(Settings::get_string(StoredKeys::GameId, ""), "other/");
    ASSERT_FALSE(engine->log().lines().empty());
    EXPECT_EQ(engine->log().lines().front().text, "other/");
}

TEST_F(ConsentTest, PicturesAreRequestedAsFileUrlsOnTheDesktopAndByTheirLocationOnAndroid) {
    // No such file is needed, since only the text of the location and the URL is compared. The
    // space shows whether the URL was escaped.
    const std::string location = assets.path() + "/game/a b.jpg";
    launch();
    EXPECT_EQ(ConsentFiles::request_url(location).rfind("file://", 0), 0u);
    EXPECT_NE(ConsentFiles::request_url(location).find("a%20b.jpg"), std::string::npos);
    platform = RuntimePlatform::Android;
    // The running engine was told the platform at its launch, so its device is changed as well;
    // the member alone would count only from the next launch.
    device().platform = platform;
    EXPECT_EQ(ConsentFiles::request_url(location), location);

    launch();  // still android: the web request reads the location itself
    frames(2);
    EXPECT_EQ(picture_on(parts.untick), 1);
    EXPECT_EQ(picture_on(parts.splash), 3);
}

// ---- Missing and broken pictures -----------------------------------------------------------

TEST_F(ConsentTest, AMissingPictureLogsFilenotfoundAndTheFlowGoesOn) {
    const struct {
        const char* file;
        int untick, tick, splash;  // pictures shown once loaded
    } cases[] = {
        {"ConsentS1.jpg", 0, 2, 3},
        {"ConsentS2.jpg", 1, 0, 3},
        {"UserSplash.jpg", 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Shipping again brings back the file that the case before removed, so each case misses
        // exactly one picture.
        ship("game/");
        fs::remove(assets.file(std::string("game/") + c.file));
        launch();
        // The settings file outlives the case. The value is reset after the load but before the
        // first frame, which is early enough because the controller reads it when it starts.
        Settings::set_int(StoredKeys::ConsentAd, 0);  // the case before gave consent
        frames(2);
        EXPECT_TRUE(logged_starting("filenotfound")) << "the request's error follows the word";
        EXPECT_EQ(picture_on(parts.untick), c.untick);
        EXPECT_EQ(picture_on(parts.tick), c.tick);
        EXPECT_EQ(picture_on(parts.splash), c.splash);
        // The panels depend on the stored consent and the buttons, not on whether a picture
        // arrived.
        expect_shown(parts, {true, false, false});  // the unticked dialog, with or without its picture
        parts.controller->On_tickbutton();
        parts.controller->On_consentokbutton();
        EXPECT_EQ(frames_until_main_menu(), 5 * kFps);
        EXPECT_EQ(consent(), 1);
    }
}

TEST_F(ConsentTest, BytesThatAreNoPictureAreAnErrorLineAndThePanelStaysAsItWas) {
    write_text(assets.file("game/ConsentS2.jpg"), "not a picture at all");
    launch();
    frames(2);
    EXPECT_EQ(picture_on(parts.tick), 0);
    EXPECT_EQ(picture_on(parts.untick), 1);
    // One error for one bad file: the other two pictures load normally and the flow goes on.
    ASSERT_EQ(error_lines(), 1u);
    EXPECT_TRUE(logged_starting("picture not shown: file://"));
}

TEST_F(ConsentTest, AScenesEndBeforeItsPicturesArriveStoresNothing) {
    launch();
    frames(1);  // requests out
    // The pictures are still on their way when their scene ends. Whatever waits for them ends with
    // it, so neither a message nor an error may follow in the frames after.
    ASSERT_TRUE(engine->load_scene_now("Other"));
    frames(2);
    EXPECT_FALSE(logged_starting("filenotfound"));
    EXPECT_EQ(error_lines(), 0u);
}

// ---- The privacy labels --------------------------------------------------------------------

TEST_F(ConsentTest, TheConsentSceneOfAFirstLaunchLoadsTheTextIntoItsLabels) {
    launch();
    // On the desktop one frame is enough because the text is read directly when the label
    // behaviour starts; by web request on Android it takes two.
    frames(1);
    // The flag says that the load was tried, not that it succeeded: it is also set after a failed
    // read, and later screens then use the cached result as it is.
    EXPECT_TRUE(RunState::of(*engine).privacy.check);
    EXPECT_EQ(RunState::of(*engine).privacy.result, kPrivacyText);
    EXPECT_EQ(parts.label->text, kPrivacyText);
    EXPECT_EQ(parts.privacy->filePath, assets.file("game/UserContent.txt"));
}

TEST_F(ConsentTest, ALaterScreenIsFilledFromTheCacheWithoutReadingTheFileAgain) {
    launch();
    frames(1);
    // With the file gone, a second read would fail and leave an error line, so a filled label
    // proves that the cache was used.
    fs::remove(assets.file("game/UserContent.txt"));
    ASSERT_TRUE(engine->load_scene_now("Other"));
    EXPECT_EQ(parts.label->text, "before");
    frames(1);
    EXPECT_EQ(parts.label->text, kPrivacyText);
    EXPECT_EQ(parts.privacy->privacyUI[1]->text, kPrivacyText);
    EXPECT_TRUE(parts.privacy->filePath.empty()) << "no file location was even built";
    EXPECT_EQ(error_lines(), 0u);
}

TEST_F(ConsentTest, OnALaterLaunchTheConsentSceneLoadsNothingAndTheFirstOtherScreenDoes) {
    launch();
    Settings::set_int(StoredKeys::ConsentAd, 1);
    launch();
    frames(1);
    // With consent stored the consent scene shows only the splash, so its label behaviour reads
    // nothing and leaves the flag clear for the next screen.
    EXPECT_FALSE(RunState::of(*engine).privacy.check);
    EXPECT_EQ(parts.label->text, "before");
    ASSERT_TRUE(engine->load_scene_now("Other"));
    frames(1);
    EXPECT_TRUE(RunState::of(*engine).privacy.check);
    EXPECT_EQ(parts.label->text, kPrivacyText);
}

// Each case spoils the file in one way and names the reason expected in the log. The shortened
// text keeps 64 characters, a multiple of four, so the cut falls between Base64 groups and the
// failure is about length and not about the encoding.
TEST_F(ConsentTest, ATextThatCannotBeReadOrDecipheredLeavesTheLabelsAndAnEmptyCache) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> spoil;
        const char* reason;
    } cases[] = {
        {"missing", [](const std::string& path) { fs::remove(path); }, "cannot open"},
        {"wrong pass phrase", [](const std::string& path) { write_text(path, enciphered(kPrivacyText, "zzzzEFGH12345678")); },
         TextCipherError::kWrongPassPhrase},
        {"not Base64", [](const std::string& path) { write_text(path, "this is plain text!"); }, TextCipherError::kBadBase64},
        {"cut short", [](const std::string& path) { write_text(path, enciphered(kPrivacyText).substr(0, 64)); },
         TextCipherError::kTooShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This writes the text anew, so that a case does not inherit the damage done by the one
        // before.
        fresh_files();
        c.spoil(assets.file("game/UserContent.txt"));
        launch();
        Settings::set_int(StoredKeys::ConsentAd, 0);
        frames(1);
        EXPECT_EQ(parts.label->text, "before");
        EXPECT_TRUE(RunState::of(*engine).privacy.check);
        EXPECT_TRUE(RunState::of(*engine).privacy.result.empty()) << "never the enciphered text";
        ASSERT_EQ(error_lines(), 1u);
        bool named = false;
        // The loop keeps the verdict of the last error line, which is enough because the assertion
        // above allows just one.
        for (const LogLine& line : engine->log().lines())
            if (line.error) named = line.text.find(c.reason) != std::string::npos;
        EXPECT_TRUE(named) << c.reason;
        // Later screens of the run are filled with the empty cache.
        ASSERT_TRUE(engine->load_scene_now("Other"));
        frames(1);
        // The label changes from "before" to empty: the flag set by the failed load makes this
        // screen take the cache instead of trying the file again.
        EXPECT_EQ(parts.label->text, "");
    }
}

TEST_F(ConsentTest, OnAndroidTheTextComesByWebRequestAndAMissingOneIsFilenotfound) {
    platform = RuntimePlatform::Android;
    launch();
    frames(1);
    EXPECT_EQ(parts.label->text, "before") << "the request is still out";
    frames(1);
    EXPECT_EQ(parts.label->text, kPrivacyText);

    fs::remove(assets.file("game/UserContent.txt"));
    // The cache belongs to the engine's run state, so a new launch starts without it and has to
    // ask for the file that is now missing.
    launch();
    frames(2);
    EXPECT_TRUE(engine->log().contains("filenotfound"));
    EXPECT_EQ(parts.label->text, "before");
    EXPECT_TRUE(RunState::of(*engine).privacy.check);
}

TEST_F(ConsentTest, PrivacyEndLogsAndOnPrivacyClickDoesNothing) {
    launch();
    // The launch has already logged the folder id, so the log is emptied to leave only what the
    // two calls write.
    engine->log().clear();
    parts.privacy->OnPrivacyClick();
    EXPECT_TRUE(engine->log().lines().empty());
    parts.privacy->PrivacyEnd();
    ASSERT_EQ(engine->log().lines().size(), 1u);
    EXPECT_EQ(engine->log().lines()[0].text, "PrivacyEnd");
}

// ---- The privacy text getter ---------------------------------------------------------------

TEST_F(ConsentTest, TheGetterDeciphersTheTextAndPutsTheSplashOnItsPanel) {
    for (RuntimePlatform platform : {RuntimePlatform::Desktop, RuntimePlatform::Android}) {
        SCOPED_TRACE(platform_name(platform));
        // The loop variable hides the fixture's member of the same name, hence this->; launch()
        // reads the member.
        this->platform = platform;
        launch();
        GameObject* splash = nullptr;
        PrivacyTextGetter* getter = getter_with_splash(splash);
        getter->onloadprivacycontent();
        EXPECT_EQ(getter->filePath, assets.file("game/UserContent.txt"));
        frames(2);  // issued between frames: done at the end of the next, seen in the one after
        EXPECT_EQ(RunState::of(*engine).privacy.privacy_Content, kPrivacyText);
        EXPECT_EQ(picture_on(splash), 3);
        // The getter keeps the very sprite that it put on the panel, not a second one made from
        // the same picture.
        EXPECT_EQ(getter->tempaddsprite, splash->get_component<Image>()->sprite);
        if (platform == RuntimePlatform::Desktop) EXPECT_EQ(getter->imagePath.rfind("file://", 0), 0u);
        else EXPECT_EQ(getter->imagePath, assets.file("game/UserSplash.jpg"));
    }
}

TEST_F(ConsentTest, TheGetterKeepsItsTextWhenTheFileIsBadAndStillLoadsTheSplash) {
    write_text(assets.file("game/UserContent.txt"), enciphered("other words", "zzzzEFGH12345678"));
    launch();
    // A text put there by hand, so the test can see that a failed read leaves the old content
    // instead of emptying it.
    RunState::of(*engine).privacy.privacy_Content = "kept";
    GameObject* splash = nullptr;
    PrivacyTextGetter* getter = getter_with_splash(splash);
    // The consent scene's own label behaviour read the same bad file in the frame before and
    // logged its error. Clearing the log leaves the count below to the getter alone.
    engine->log().clear();
    getter->onloadprivacycontent();
    frames(2);
    EXPECT_EQ(RunState::of(*engine).privacy.privacy_Content, "kept");
    EXPECT_EQ(error_lines(), 1u);
    // The picture is loaded independently of the text, so the failure to decipher does not stop
    // it.
    EXPECT_EQ(picture_on(splash), 3);
}

}  // namespace
