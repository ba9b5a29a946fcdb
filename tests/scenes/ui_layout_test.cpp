// The level's controls on every screen a player may have: from a small phone held upright
// (360 x 640) to 3840 x 2160, wide and portrait, in every form, with the level's banner
// shown: no two controls the player can see overlap, none lies under the banner, every
// control is on the screen, no label runs under a control, and text stays big enough to read.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/draw/font.h"
#include "platform/draw/ui_draw.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/standins/joystick.h"
#include "platform/standins/minimap.h"
#include "platform/systems/input_command.h"
#include "platform/systems/ui.h"
#include "scenes/BuildList.h"
#include "scenes/SceneAds.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "support/allocation_count.h"

namespace {

// Paints the game's screens at many sizes and checks the rectangles that come out of the draw
// list. A test drives the game into a state by script, then check_every_screen sets each size in
// turn, paints, gathers the visible controls and compares them with each other, with the screen,
// with an open dialog's box and with the texts. Game time does not advance between sizes, so each
// size shows the same state. The configuration is loaded before any scene, because the level's
// banner depends on it, and the font before any painting. Two further tests cover the scale factor
// and the memory used by repeated painting.
struct ScreenSize {
    int width, height;
};
const ScreenSize kScreens[] = {
    {800, 450},   {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160},  // 16:9
    {1024, 768},  {2560, 1080},                                            // 4:3, ultra-wide
    {720, 1280},  {1080, 1920}, {1200, 1600},                              // portrait
    {360, 640},   {450, 800},                                              // small phones, upright
};

// The menus' screens: phones upright, a tablet upright, desktops up to 4K.
const ScreenSize kMenuScreens[] = {{360, 640}, {450, 800}, {720, 1080}, {1280, 720}, {1920, 1080}, {3840, 2160}};

// The smallest text, in pixels, a player reads without leaning in.
constexpr int kReadablePixels = 12;

// One control as it stands on the current screen size. The object pointer is not owned; it serves
// to tell whether a text belongs to this control.
struct Shown {
    std::string name;
    Rect rect;
    const GameObject* object;
};

// The shared area in square pixels. Rectangles that only touch give 0: one from x = 0 to 100 and
// one from 100 to 200 share a width of 0. Both sides must be positive, as two negative ones, from
// rectangles apart both ways, would multiply to a positive area.
float overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// The numbers are cut to whole pixels, so two rectangles that overlap by a fraction of a pixel can
// look as if they merely touch in the message.
std::string describe(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height)) + ")";
}

// An object counts as inside itself, so a control's own text component passes too. A null ancestor
// gives false, since the walk ends before it compares with null.
bool inside(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

struct UiLayoutTest : ::testing::Test {
    void SetUp() override {
        // The shipped configuration: the level's placements show their banner.
        Config::load(Config::default_path(SHIFTBOT_SOURCE_DIR "/assets"), nullptr);
        register_build_list(engine);
        const std::string path = Font::find_system_font();
        // A fatal failure in SetUp keeps googletest from running the test's body, so no test
        // paints without a font.
        ASSERT_FALSE(path.empty()) << "no font: install fonts-dejavu-core";
        std::string error;
        ASSERT_TRUE(font.load(path, error)) << error;
    }

    // A script that fails ends this function only, and the layout checks that follow still run, on
    // whatever screen the script had reached. The first failure reported is the one to read.
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Everything the player can touch or read as a control: buttons as drawn, joysticks and
    // the minimap; and the banners, which cover what lies under them.
    std::vector<Shown> controls(const UiDrawList& list) {
        std::vector<Shown> shown;
        // Null when no panel is on top; then nothing is filtered out.
        const GameObject* top = engine.service<UiSystem>().top_panel();
        // The banners are added without asking about the top panel, so a dialog's buttons are held
        // clear of them too.
        if (AdService* ads = AdService::find())
            for (const char* view : {"bottom", "top"})
                if (GameObject* strip = ads->banner(view))
                    shown.push_back({strip->name(), strip->get_component<RectTransform>()->screen_rect(), strip});
        // A dialog covers the screen under it: only its own buttons are there to press.
        for (const DrawnButton& b : list.buttons)
            if (!top || inside(b.button->game_object(), top))
                shown.push_back({b.button->game_object()->name(), b.rect, b.button->game_object()});
        // Joysticks and the minimap are not among the drawn buttons, so they are looked for among
        // the scene's objects.
        for (const auto& object : engine.objects()) {
            if (!object->active_in_hierarchy() || (top && !inside(object.get(), top))) continue;
            const RectTransform* rect = object->get_component<RectTransform>();
            const Joystick* stick = object->get_component<Joystick>();
            const Minimap* map = object->get_component<Minimap>();
            // Being active in the scene is not enough: the component itself must be enabled, or
            // the object is no control at the moment.
            if (rect && ((stick && stick->is_active_and_enabled()) || (map && map->is_active_and_enabled())))
                shown.push_back({object->name(), rect->screen_rect(), object.get()});
        }
        return shown;
    }

    // Checks the scene as it stands now on every screen size.
    template <size_t N = std::size(kScreens)>
    void check_every_screen(const std::string& state, const ScreenSize (&screens)[N] = kScreens) {
        UiSystem& ui = engine.service<UiSystem>();
        // The level's banner, as a level end or a pause leaves it when it closes.
        AdService* ads = AdService::find();
        ASSERT_NE(ads, nullptr);
        // Asks for a banner only when the bottom has none, so a banner the scene already shows is
        // left as it is.
        if (!ads->banner("bottom")) ads->show_banner(ScenePlacements::Level, BannerView::defaults());
        for (const ScreenSize& screen : screens) {
            SCOPED_TRACE(state + " at " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
            // The size has to be set before the painting and the gathering, since both the drawn
            // rectangles and screen_rect are compared with this screen.
            ui.set_screen_size(screen.width, screen.height);
            UiDrawList list;
            UiPainter(engine, &font).paint(list);
            const std::vector<Shown> shown = controls(list);
            // With fewer than two controls the pair check below would compare nothing and pass.
            ASSERT_GE(shown.size(), 2u);
            for (size_t i = 0; i < shown.size(); ++i) {
                const Rect& r = shown[i].rect;
                // Half a pixel either way is allowed for rounding in the scaling; the overlap
                // check below has no such allowance.
                EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= float(screen.width) + 0.5f &&
                            r.y + r.height <= float(screen.height) + 0.5f)
                    << shown[i].name << " " << describe(r) << " is not all on the screen";
                // Starting at i + 1 takes each pair once and never a control with itself.
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_EQ(overlap(shown[i].rect, shown[j].rect), 0.0f)
                        << shown[i].name << " " << describe(shown[i].rect) << " overlaps " << shown[j].name << " "
                        << describe(shown[j].rect);
            }
            // A dialog shown over the level: its box at least half the screen's short side
            // across, and all on the screen.
            for (GameObject* root : ui.roots_in_order()) {
                const UiPanel* panel = root->get_component<UiPanel>();
                // Only an open panel that holds the focus counts as a dialog. Its box is taken to
                // be its first child, so a dialog built with something else first would have the
                // wrong rectangle measured.
                if (!panel || !panel->holds_focus || !root->active_in_hierarchy() || root->children().empty()) continue;
                const RectTransform* box = root->children().front()->get_component<RectTransform>();
                if (!box) continue;
                const Rect r = box->screen_rect();
                const float short_side = float(std::min(screen.width, screen.height));
                // On a 360 x 640 phone the short side is 360, so the box must be at least 179.5
                // pixels across; on 3840 x 2160 it must be at least 1079.5.
                EXPECT_GE(r.width, short_side / 2.0f - 0.5f) << root->name() << " " << describe(r) << " is too small";
                EXPECT_TRUE(r.x >= -0.5f && r.x + r.width <= float(screen.width) + 0.5f && r.y >= -0.5f &&
                            r.y + r.height <= float(screen.height) + 0.5f)
                    << root->name() << " " << describe(r) << " is not all on the screen";
                // What the dialog holds stays in its box.
                for (const DrawnButton& b : list.buttons) {
                    // Buttons of the level under the dialog are still in the draw list and have no
                    // place in its box.
                    if (!inside(b.button->game_object(), root)) continue;
                    EXPECT_TRUE(b.rect.x >= r.x - 0.5f && b.rect.y >= r.y - 0.5f &&
                                b.rect.x + b.rect.width <= r.x + r.width + 0.5f &&
                                b.rect.y + b.rect.height <= r.y + r.height + 0.5f)
                        << b.button->game_object()->name() << " " << describe(b.rect) << " is out of " << root->name()
                        << "'s box " << describe(r);
                }
            }
            const GameObject* top = ui.top_panel();
            for (const DrawnText& text : list.texts) {
                const GameObject* object = text.text->game_object();
                if (top && !inside(object, top)) continue;  // covered by the dialog
                EXPECT_GE(text.pixel_size, kReadablePixels) << object->name() << " \"" << text.text->text << "\"";
                // The ink is what the letters really cover and the box is the room they were
                // given. A pixel across and two down are allowed for glyph edges.
                EXPECT_LE(text.ink.width, text.box.width + 1.0f) << object->name() << " runs out of its box";
                EXPECT_LE(text.ink.height, text.box.height + 2.0f) << object->name() << " runs out of its box";
                for (const Shown& control : shown) {
                    // A caption lies on its own button by design; it must stay clear of the other
                    // controls.
                    if (inside(object, control.object)) continue;  // its caption
                    EXPECT_EQ(overlap(text.ink, control.rect), 0.0f)
                            << object->name() << " \"" << text.text->text << "\" " << describe(text.ink) << " runs under "
                            << control.name << " " << describe(control.rect);
                }
            }
        }
        // The scripts between checks run at 1280 x 720, whatever size was painted last.
        ui.set_screen_size(1280, 720);
    }

    Engine engine{60};
    // Installs the physics during construction, through the comma operator. It must stay declared
    // after the engine, as members are initialised in that order.
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
    Font font;
};

// The scripts form one continuous play: each starts from the form and the buttons the one before
// left, so they can't be reordered or dropped singly.
TEST_F(UiLayoutTest, TheCitysControlsNeverCoverEachOtherInAnyFormOnAnyScreen) {
    for (const char* city : {SceneList::CityLevel, SceneList::CityLevel3}) {
        SCOPED_TRACE(city);
        RunState::of(engine).level.CurrLevelIndex = 5;  // every form unlocked
        engine.load_scene_now(city);
        engine.step();
        // The first second, before the briefing: the robot's joystick, no car's panel.
        run("frames 30\nexpect active VehiclePanel off\nexpect active playerjoystick on");
        check_every_screen("before the briefing");
        // With the 30 frames above, half a second at 60 a second, this makes 3.5 s of play, by
        // which time the briefing must be open.
        run("seconds 3\nexpect active BriefingDialog on");
        check_every_screen("the briefing");
        run("click btn_StartMission\nseconds 1\nexpect active robot on");
        check_every_screen("robot");
        // The fire button is left held while the screens are checked, so the layout is measured in
        // the middle of firing; the next script releases it.
        run("click btn_rocket\nframes 5\nhold btn_weaponfire\nframes 2");
        check_every_screen("robot firing");
        // The plane takes off up the avenue and lands before the map's edge.
        run("release btn_weaponfire\nclick btn_plane\nseconds 5\nexpect active plane on");
        check_every_screen("plane");
        // 2.2 s is 132 frames: long enough for the landing and hover buttons to be up, which the
        // script confirms before anything is measured.
        run("click btn_takeoff\nseconds 2.2\nexpect active btn_landing on\nexpect active btn_hover on");
        check_every_screen("plane in flight");
        // The plane is brought down before the change to the car, and the expects make sure the
        // change has finished and the car's own buttons are up.
        run("click btn_landing\nframes 2\nclick btn_car\nseconds 8\nexpect active car on\nexpect active btn_accelerate on");
        check_every_screen("car");
        run("click btn_bike\nseconds 5\nexpect active bike on\nexpect active btn_bike_accelerate on");
        check_every_screen("bike");
        run("click btn_helicopter\nseconds 5\nexpect active helicopter on");
        check_every_screen("helicopter");
    }
}

TEST_F(UiLayoutTest, AHorseLevelsControlsNeverCoverEachOtherOnAnyScreen) {
    engine.load_scene_now(SceneList::HorseLevel1);
    engine.step();
    run("seconds 1\nexpect active playerjoystick on");
    check_every_screen("robot");
    // The leopard is steered with a joystick of its own, so its layout is not the robot's and
    // needs a check of its own.
    run("click btn_leopard\nseconds 8\nexpect active leopard on\nexpect active player2joystick on");
    check_every_screen("leopard");
}

TEST_F(UiLayoutTest, EveryMenuScreenAndDialogFitsEveryScreen) {
    engine.load_scene_now(SceneList::MainMenu);
    engine.step();
    // The privacy panel has to come first and be accepted before the menu under it can be checked.
    run("frames 1\nexpect active PrivacyPanel on");
    check_every_screen("the first visit's privacy panel", kMenuScreens);
    run("click btn_accept\nframes 2\nexpect active PrivacyPanel off");
    check_every_screen("main menu", kMenuScreens);
    run("click btn_privacy\nframes 2\nexpect active PrivacyView on");
    check_every_screen("privacy", kMenuScreens);
    run("click btn_privacy_close\nclick btn_exit\nseconds 1\nexpect active dialogexit on");
    check_every_screen("exit dialog", kMenuScreens);
    run("click btn_no\nclick btn_settings\nframes 2\nexpect active SettingsPanel on");
    check_every_screen("settings", kMenuScreens);
    run("click btn_settings_close\nclick btn_play\nframes 2\nexpect scene ModeSelection");
    check_every_screen("mode", kMenuScreens);
    // These screens are loaded directly, so the check does not depend on the clicks that would
    // lead to them.
    for (const char* set : {SceneList::MissionOneScreen, SceneList::MissionTwoScreen, SceneList::MissionThreeScreen,
                            SceneList::HorseLevelScreen}) {
        engine.load_scene_now(set);
        engine.step();
        run("frames 2");
        check_every_screen(set, kMenuScreens);
    }
    engine.load_scene_now(SceneList::HorsePicker);
    engine.step();
    run("frames 2");
    check_every_screen("horse picker", kMenuScreens);

    // A level's pause, its settings and its ends.
    RunState::of(engine).level.CurrLevelIndex = 5;
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();
    run("seconds 3\nclick btn_StartMission\nseconds 1\nclick btn_Paused\nframes 2\nexpect active PausePanel on");
    check_every_screen("pause", kMenuScreens);
    run("click btn_pause_settings\nframes 2\nexpect active SettingsPanel on");
    check_every_screen("the pause's settings", kMenuScreens);
    run("click btn_settings_close\nframes 1");
    for (const char* end : {"SuccessPanel", "FailPanel", "TimesUpPanel", "GameOverPanel"}) {
        // The end panels are switched on by hand instead of playing a level to each of its ends.
        // Only their layout is checked here, not what brings them up.
        GameObject* panel = find_scene_object(engine, end, false);
        ASSERT_NE(panel, nullptr) << end;
        // The pause is still open from the script above; left on, it would be a second dialog over
        // the same level.
        if (GameObject* pause = find_scene_object(engine, "PausePanel", false)) pause->set_active(false);
        panel->set_active(true);
        run("frames 1");
        check_every_screen(end, kMenuScreens);
        // Closed again so that the next end panel is measured alone.
        panel->set_active(false);
    }
}

// The factor is the smaller of width / 1280 and height / 720. For 2560 x 1080 those are 2.0 and
// 1.5, giving 1.5; for 1024 x 768 they are 0.8 and about 1.07, giving 0.8.
TEST_F(UiLayoutTest, TheScaleFactorFitsTheReferenceScreenIntoTheRealOne) {
    UiSystem& ui = engine.service<UiSystem>();
    const struct {
        int width, height;
        float scale;
    } cases[] = {{1280, 720, 1.0f}, {800, 450, 0.625f}, {2560, 1440, 2.0f}, {3840, 2160, 3.0f},
                 {2560, 1080, 1.5f}, {720, 1280, 0.5625f}, {1024, 768, 0.8f}};
    for (const auto& c : cases) {
        ui.set_screen_size(c.width, c.height);
        EXPECT_FLOAT_EQ(ui.scale_factor(), c.scale) << c.width << "x" << c.height;
        // Taking the smaller ratio leaves at least the reference room both ways: 1024 x 768
        // divided by 0.8 is 1280 x 960, so the spare room is in the height. The 0.01 is for float
        // rounding.
        EXPECT_GE(ui.layout_width(), float(kReferenceWidth) - 0.01f);
        EXPECT_GE(ui.layout_height(), float(kReferenceHeight) - 0.01f);
    }
}

// The window paints every frame into the same lists: once a screen has been painted, painting
// it again (text wrapped, outlined, the minimap's traffic) allocates nothing.
TEST_F(UiLayoutTest, PaintingTheSameScreenAgainAllocatesNothing) {
    if (!SHIFTBOT_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    RunState::of(engine).level.CurrLevelIndex = 0;
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();
    struct Screen {
        const char* state;
        const char* script;
    };
    // The scripts follow on from each other in one loaded level: the second presses the start
    // button of the briefing the first waited for.
    const Screen screens[] = {
        {"the briefing", "seconds 4\nexpect active BriefingDialog on"},
        {"play", "click btn_StartMission\nseconds 2\nexpect active robot on"},
        {"settings", "click btn_Paused\nframes 2\nclick btn_pause_settings\nframes 2\nexpect active SettingsPanel on"},
    };
    // One list serves all three screens, as in the window, so the room it gained in one paint is
    // there for the next.
    UiDrawList list;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.state);
        run(screen.script);
        const uint64_t first = thread_allocations();
        UiPainter(engine, &font).paint(list);
        // An empty paint would allocate nothing and prove nothing.
        ASSERT_FALSE(list.texts.empty());
        // True for the first array element only, which works because the loop takes its items by
        // reference. The later screens may fit into room the list already has, so their first
        // paint need not allocate.
        if (&screen == screens) {
            ASSERT_GT(thread_allocations() - first, 0u) << "a fresh list's first paint is counted";
        }
        // Read afresh here, so that what the first paint and the checks above allocated is not
        // counted. The painter built on the next line is inside the measured span, so constructing
        // it must not allocate either.
        const uint64_t before = thread_allocations();
        UiPainter(engine, &font).paint(list);
        EXPECT_EQ(thread_allocations() - before, 0u);
    }
}

}  // namespace
