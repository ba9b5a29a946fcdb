// The input-script runner: every command against a small scene, bad lines, and the one-line
// failure message that names the line.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/InputRecorder.h"
#include "platform/systems/control_binding.h"
#include "app/ScriptRunner.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/systems/ui.h"
#include "app/temp_path.h"
#include "support/child_program.h"
#include "platform/scene/facades.h"

namespace {

// What the scripted input looked like from inside the game, frame by frame.
struct FrameInput {
    // The engine's count as seen from inside update(), where the first frame is 1; the vector that
    // holds these records is indexed from 0, so input[0] belongs to frame 1.
    uint64_t frame = 0;
    // down and up are true only in the frame of the change, held in the frames between as well. In
    // the frame of the release, up is true and held is already false.
    bool space_down = false, space_held = false, space_up = false;
    bool pointer_down = false, pointer_held = false, pointer_up = false;
    Vector2 pointer{0.0f};
    // Whether a script is holding the joystick "Joy" in this frame; h and v mean something only
    // while this is true.
    bool stick = false;
    float h = 0.0f, v = 0.0f;
    Vector2 pad{0.0f};
    int screen_width = 0;
};

class InputProbe : public Behaviour {
public:
    // Must be set before the first frame, because update() uses it unchecked. It points at a
    // vector outside the scene's objects, so the records can be read once the script is over.
    std::vector<FrameInput>* frames = nullptr;
    void update() override {
        FrameInput f;
        f.frame = Time::frame_count();
        f.space_down = Input::get_key_down(KeyCode::Space);
        f.space_held = Input::get_key(KeyCode::Space);
        f.space_up = Input::get_key_up(KeyCode::Space);
        f.pointer_down = Input::get_mouse_button_down(0);
        f.pointer_held = Input::get_mouse_button(0);
        f.pointer_up = Input::get_mouse_button_up(0);
        f.pointer = Input::mouse_position();
        // Fills h and v through its parameters and returns whether the stick is overridden. The
        // record is new in each frame, so no values are carried over from the frame before.
        f.stick = Engine::current().service<InputSystem>().stick_override("Joy", f.h, f.v);
        f.pad = Engine::current().service<InputSystem>().pad_stick();
        f.screen_width = Screen::width();
        frames->push_back(f);
    }
};

// The scene every case starts in:
//   Canvas/Panel/Go      loads "Other"          Canvas/Panel/Count   counts clicks, sends an event
//   Canvas/Panel/Fire    held while pressed, bound to the fire keys (so they are its, not
//                        the menu's chosen button's)     Canvas/Panel/Locked  not interactable
//   Canvas/Panel/Off     button switched off    Canvas/Panel/Label   Text "Hello", no button
//   Canvas/Hidden        inactive, has a button Canvas/QuitButton    asks the program to quit
//   Canvas/Stick         the joystick "Joy", hidden
//   Turned               turned about the vertical   Leaning  rolled by 30 degrees
//   Canvas/Panel/Chatter writes 10000 different log lines and 5000 different events
struct Scene {
    int clicks = 0;
    bool fire_held = false;
    std::vector<FrameInput> input;

    // Makes an object with a button under parent and returns the button, so that the caller can go
    // on to disable it or add press listeners. An empty on_click is not added, since calling an
    // empty std::function throws.
    Button* button(GameObject* parent, const char* name, std::function<void()> on_click = {}) {
        GameObject* object = GameObject::create(name, parent);
        object->add_component<RectTransform>();
        auto* b = object->add_component<Button>();
        if (on_click) b->add_listener(std::move(on_click));
        return b;
    }

    void build() {
        GameObject* canvas = GameObject::create("Canvas");
        GameObject* panel = GameObject::create("Panel", canvas);
        // The load is only asked for here; the click's own frame completes it, so after one frame
        // "Other" is the active scene.
        button(panel, "Go", [] { SceneManager::load_scene("Other"); });
        button(panel, "Count", [this] {
            ++clicks;
            Records::event("Count_Clicked");
        });
        // Press and release are listened to separately, so a hold can be seen as a state that
        // lasts over frames, which a count of clicks would not show.
        Button* fire = button(panel, "Fire");
        fire->add_press_listener([this] { fire_held = true; });
        fire->add_release_listener([this] { fire_held = false; });
        bind_control(fire->game_object(), DeviceAction::Fire);
        button(panel, "Locked")->interactable = false;
        button(panel, "Off")->set_enabled(false);
        GameObject* label = GameObject::create("Label", panel);
        label->add_component<Text>()->text = "Hello";
        // The object exists but is inactive, which lets the failing cases tell "is not active"
        // from "no object".
        button(canvas, "Hidden")->game_object()->set_active(false);
        button(canvas, "QuitButton", [] { Application::quit(); });
        // Turned about the vertical (upright) and rolled 30 degrees.
        GameObject::create("Turned")->transform()->set_euler_angles({0.0f, 135.0f, 0.0f});
        // The 40 degrees about the vertical are there to be ignored: the upright check must report
        // a tilt of 30.0 degrees, the roll alone.
        GameObject::create("Leaning")->transform()->set_euler_angles({0.0f, 40.0f, 30.0f});
        GameObject* stick = GameObject::create("Stick", canvas);
        // Scripts name the stick by joystick_name, "Joy", not by its object's name, and case
        // counts: "joy" is not found. It is switched off below, yet the stick commands still have
        // to find it.
        stick->add_component<Joystick>()->joystick_name = "Joy";
        stick->set_active(false);
        // More different texts than the log's and the events' tallies hold.
        button(panel, "Chatter", [] {
            // Everything is written inside one click. The numbers end at 9999 and 4999, so
            // "chatter 10000" is the first text that was never logged.
            for (int i = 0; i < 10000; ++i) Debug::log("chatter " + std::to_string(i));
            for (int i = 0; i < 5000; ++i) Records::event("Chatter_" + std::to_string(i));
        });
        canvas->add_component<InputProbe>()->frames = &input;
        // Written while the scene loads, before a script starts; the log checks rely on this line
        // being found all the same.
        Debug::log("Start built");
    }
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both scenes are registered before one is loaded, so that "Go" has somewhere to lead. The
        // immediate load runs no frame, which lets the tests compare engine.frame_count() directly
        // with the frames of their script.
        engine.add_scene("Start", [this] { scene.build(); });
        engine.add_scene("Other", [] { GameObject::create("Elsewhere"); });
        engine.load_scene_now("Start");
    }

    // Declared ahead of the runner, which is constructed from it; members are built in the order
    // of declaration.
    Engine engine{60};
    Scene scene;
    ScriptRunner runner{engine};
};

// ---- Commands that pass -----------------------------------------------------------------

struct PassCase {
    const char* name;
    // One or more lines, run in a single call on a freshly built scene.
    const char* script;
    uint64_t frames;                                          // frames the script runs
    std::function<void(ScriptRunnerTest&, Engine&, Scene&)> check;  // may be empty
};

// Test names and ctest listings show the case's name rather than its bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class ScriptCommands : public ScriptRunnerTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ScriptCommands, RunAndAdvanceAsDocumented) {
    const PassCase& c = GetParam();
    const ScriptResult result = runner.run(c.script);
    ASSERT_TRUE(result.ok) << result.message;
    // The engine starts at 0, so both counts must equal the script's frames. A frame that the
    // runner stepped without counting, or counted without stepping, would show as a difference
    // between the two.
    EXPECT_EQ(engine.frame_count(), c.frames);
    EXPECT_EQ(runner.frames_run(), c.frames);
    if (c.check) c.check(*this, engine, scene);
}

// The frame counts follow one scheme. click, hold, release, stick, pad and each pointer line take
// one frame, as does key with down or up; a plain key takes one too, and its release falls in the
// next. drag takes its N moves plus two. set, expect, late and screen take none. Seconds are
// rounded up to whole frames at 60 a second: 0.51 s is 30.6 frames, so 31, while 0.1 s and 2.5 s
// are exactly 6 and 150 and must not grow by one through floating-point error.
const PassCase kPassCases[] = {
    {"frames", "frames 3", 3, {}},
    {"frames_zero", "frames 0", 0, {}},
    {"seconds_round_up", "seconds 0.51", 31, {}},
    {"seconds_exact_despite_rounding", "seconds 0.1\nseconds 2.5", 6 + 150, {}},
    {"seconds_zero", "seconds 0", 0, {}},
    {"click_loads_at_end_of_its_frame", "click Go", 1,
     [](auto&, Engine& e, Scene&) { EXPECT_EQ(e.active_scene_name(), "Other"); }},
    {"click_by_path", "click Canvas/Panel/Count\nclick Panel/Count", 2,
     [](auto&, Engine&, Scene& s) { EXPECT_EQ(s.clicks, 2); }},
    {"hold_and_release", "hold Fire", 1, [](auto&, Engine&, Scene& s) { EXPECT_TRUE(s.fire_held); }},
    {"release_after_hold", "hold Fire\nframes 2\nrelease Fire", 4,
     [](auto&, Engine&, Scene& s) { EXPECT_FALSE(s.fire_held); }},
    {"key_down_this_frame_up_the_next", "key space\nframes 1", 2,
     [](auto&, Engine&, Scene& s) {
         // The size is asserted first, because indexing past the end of the vector would be
         // undefined. The script holds no line for letting go: the key comes up by itself in the
         // frame after its own.
         ASSERT_EQ(s.input.size(), 2u);
         EXPECT_TRUE(s.input[0].space_down);
         EXPECT_TRUE(s.input[0].space_held);
         EXPECT_FALSE(s.input[0].space_up);
         EXPECT_FALSE(s.input[1].space_down);
         EXPECT_FALSE(s.input[1].space_held);
         EXPECT_TRUE(s.input[1].space_up);
     }},
    {"key_held_down_until_let_up", "key space down\nframes 2\nkey space up", 4,
     [](auto&, Engine&, Scene& s) {
         ASSERT_EQ(s.input.size(), 4u);
         EXPECT_TRUE(s.input[0].space_down);
         // Three frames held: the one of the key line and the two of "frames 2". The fourth
         // belongs to "key space up" and already counts as released.
         for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.input[i].space_held) << "frame " << i + 1;
         EXPECT_TRUE(s.input[3].space_up);
         EXPECT_FALSE(s.input[3].space_held);
     }},
    {"pad_stays_until_the_next_pad_line", "pad 0.5 -1\nframes 1\npad 0 0", 3,
     [](auto&, Engine&, Scene& s) {
         ASSERT_EQ(s.input.size(), 3u);
         // This frame has no pad line of its own, so the value is the one left from the line
         // before. The next record shows that a new pad line takes effect in its own frame.
         EXPECT_EQ(s.input[1].pad, Vector2(0.5f, -1.0f));
         EXPECT_EQ(s.input[2].pad, Vector2(0.0f, 0.0f));
     }},
    {"late_lengthens_only_the_next_frame", "late 2.5\nframes 2\nlate 100\nframes 1", 3,
     [](auto&, Engine& e, Scene&) {
         // 2.5 ms on one frame; 100 ms is cut so that no frame lasts over a tenth of a second.
         EXPECT_DOUBLE_EQ(e.real_time(), 3.0 / 60 + 0.0025 + 0.083333);
         // The lateness is used up by the frame it lengthens. The 100 ms were cut to 83.333 ms,
         // because the frame itself takes 16.667 ms of the 100 ms allowed.
         EXPECT_EQ(e.next_frame_late(), 0u);
     }},
    {"screen_lays_the_ui_out_anew_and_runs_no_frame", "screen 800 450\nframes 1", 1,
     [](auto&, Engine& e, Scene& s) {
         // Only "frames 1" runs a frame, so the case's count of 1 proves that screen ran none, and
         // the single record shows the new width already in force.
         EXPECT_EQ(e.service<UiSystem>().screen_width(), 800);
         EXPECT_EQ(e.service<UiSystem>().screen_height(), 450);
         EXPECT_EQ(s.input.back().screen_width, 800);
     }},
    {"stick_held_until_released", "stick Joy 0.5 -1\nframes 2\nstick Joy release\nframes 1", 5,
     [](auto&, Engine&, Scene& s) {
         ASSERT_EQ(s.input.size(), 5u);
         // Held in the frame of the stick line and the two after it. The release acts within its
         // own frame, so input[3] is free again, not just input[4].
         for (int i = 0; i < 3; ++i) {
             EXPECT_TRUE(s.input[i].stick) << "frame " << i + 1;
             EXPECT_FLOAT_EQ(s.input[i].h, 0.5f);
             EXPECT_FLOAT_EQ(s.input[i].v, -1.0f);
         }
         EXPECT_FALSE(s.input[3].stick);
         EXPECT_FALSE(s.input[4].stick);
     }},
    {"pointer_down_move_up", "pointer down 10 20\npointer move 30 40\npointer up 30 40", 3,
     [](auto&, Engine&, Scene& s) {
         ASSERT_EQ(s.input.size(), 3u);
         EXPECT_TRUE(s.input[0].pointer_down);
         EXPECT_EQ(s.input[0].pointer, Vector2(10.0f, 20.0f));
         EXPECT_TRUE(s.input[1].pointer_held);
         EXPECT_EQ(s.input[1].pointer, Vector2(30.0f, 40.0f));
         EXPECT_TRUE(s.input[2].pointer_up);
     }},
    {"drag_is_down_n_moves_up", "drag 0 0 100 50 4", 6,
     [](auto&, Engine&, Scene& s) {
         // One press at the start, four moves of a quarter of the way each, and one release at the
         // end. Move 2 is therefore at (50, 25) and move 4 at (100, 50), where the release happens
         // too.
         ASSERT_EQ(s.input.size(), 6u);
         EXPECT_TRUE(s.input[0].pointer_down);
         EXPECT_EQ(s.input[0].pointer, Vector2(0.0f, 0.0f));
         EXPECT_EQ(s.input[2].pointer, Vector2(50.0f, 25.0f));
         EXPECT_EQ(s.input[4].pointer, Vector2(100.0f, 50.0f));
         for (int i = 1; i <= 4; ++i) EXPECT_TRUE(s.input[i].pointer_held) << "frame " << i + 1;
         EXPECT_TRUE(s.input[5].pointer_up);
         EXPECT_EQ(s.input[5].pointer, Vector2(100.0f, 50.0f));
     }},
    {"set_int_and_text", "set Tank1 4\nset Name \"Robo One\"\nset Quoted \"7\"", 0,
     [](auto&, Engine& e, Scene&) {
         // The quotes decide the type: 4 is stored as an integer and "7" as a text, even though it
         // looks like a number.
         EXPECT_EQ(e.service<SettingsStore>().get_int("Tank1"), 4);
         EXPECT_EQ(e.service<SettingsStore>().get_string("Name"), "Robo One");
         EXPECT_EQ(e.service<SettingsStore>().get_string("Quoted"), "7");
         EXPECT_FALSE(e.service<SettingsStore>().has_key("Nothing"));
     }},
    {"expect_scene", "expect scene Start\nclick Go\nexpect scene \"Other\"", 1, {}},
    // off holds when no such object is active, and so when there is none at all.
    {"expect_active", "expect active Hidden off\nexpect active Canvas/Panel/Go on\nexpect active Canvas/Hidden off\n"
                      "expect active Ghost off\nexpect active Canvas/Ghost off", 0, {}},
    {"expect_text", "expect text Label \"Hello\"\nexpect text Panel/Label Hello", 0, {}},
    {"expect_setting", "set Tank1 3\nset Name \"x y\"\nexpect setting Tank1 3\nexpect setting Name \"x y\"\nexpect setting Absent 0", 0, {}},
    {"expect_log", "expect log \"Start built\"", 0, {}},
    {"expect_upright", "expect upright Turned\nexpect upright Canvas", 0, {}},
    {"expect_event", "click Count\nexpect event \"Count_Clicked\"", 1, {}},
    {"comments_and_blank_lines", "# setup\n\n   # indented comment\nframes 2 # two\n", 2, {}},
    {"quit_stops_the_script", "frames 1\nquit\nframes 5", 1,
     [](auto&, Engine&, Scene&) {}},
    {"the_game_asking_to_quit_stops_the_script", "click QuitButton\nframes 10\nexpect scene Nowhere", 1,
     [](auto&, Engine&, Scene&) { EXPECT_TRUE(device().quit_requested()); }},
};

// The case's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores, as GoogleTest demands. The same goes for the failing
// cases.
INSTANTIATE_TEST_SUITE_P(Each, ScriptCommands, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptRunnerTest, QuitIsReportedAsANormalEnd) {
    for (const char* script : {"quit", "click QuitButton"}) {
        SCOPED_TRACE(script);
        // The device is shared by the whole process and remembers that the game asked to quit.
        // Without the reset, a request left by an earlier script could end this one.
        device().reset();
        const ScriptResult result = runner.run(script);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.quit);
    }
    device().reset();
    // The quit flag belongs to one run: a script that simply reaches its end does not report it,
    // even on a runner that has quit before.
    EXPECT_FALSE(runner.run("frames 1").quit);
}

TEST_F(ScriptRunnerTest, ScreenshotNeedsARendererUntilOneIsGiven) {
    ScriptResult result = runner.run("screenshot shot.png");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "script line 1: screenshot shot.png: needs rendering (this build has no renderer)");

    std::string saved;
    // Stands in for a renderer: returning true means the picture was saved. The second parameter,
    // for the reason of a failure, is not needed here. The path arrives without its quotes and
    // with its space intact.
    runner.set_screenshot([&](const std::string& path, std::string&) {
        saved = path;
        return true;
    });
    result = runner.run("screenshot \"out dir/shot.png\"");
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(saved, "out dir/shot.png");
    // Neither the refused screenshot nor the taken one advances the game.
    EXPECT_EQ(engine.frame_count(), 0u);
}

// ---- Commands that fail -------------------------------------------------------------------

struct FailCase {
    const char* name;
    const char* script;
    // Built as "script line N: ", the line as the script wrote it, quotes included, then the
    // reason. An unterminated quote is the exception: it gives only the number and the reason.
    const char* message;  // the whole one-line message
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ScriptFailures : public ScriptRunnerTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailures, FailWithTheLineAndTheReason) {
    const FailCase& c = GetParam();
    const ScriptResult result = runner.run(c.script);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
}

// The first cases fail while running, the ones further down while the script is being read. Lines
// count from 1, with blank and comment lines included. Several cases sit just outside a limit:
// 100.5 ms where late allows 100, finger 10 where the last is 9, and a 7680 x 7680 screen, whose
// sides are both allowed but whose 58,982,400 pixels exceed the 33,177,600 of 7680 x 4320.
const FailCase kFailCases[] = {
    {"click_missing", "click Nope", "script line 1: click Nope: no object \"Nope\""},
    {"click_inactive", "click Hidden", "script line 1: click Hidden: \"Hidden\" is not active"},
    {"click_no_button", "click Label", "script line 1: click Label: no button on \"Label\""},
    {"click_not_interactable", "click Locked", "script line 1: click Locked: the button on \"Locked\" is not interactable"},
    {"click_disabled", "click Off", "script line 1: click Off: the button on \"Off\" is disabled"},
    {"hold_missing", "hold Panel/Nope", "script line 1: hold Panel/Nope: no object \"Panel/Nope\""},
    {"expect_scene", "frames 1\nexpect scene Other", "script line 2: expect scene Other: found \"Start\""},
    {"expect_active_on", "expect active Hidden on", "script line 1: expect active Hidden on: found off"},
    {"expect_active_off", "expect active Go off", "script line 1: expect active Go off: found on"},
    {"expect_active_missing", "expect active Ghost on", "script line 1: expect active Ghost on: no object \"Ghost\""},
    {"expect_text", "# check the label\nexpect text \"Label\" \"Bye\"",
     "script line 2: expect text \"Label\" \"Bye\": found \"Hello\""},
    {"expect_text_no_text", "expect text Go \"x\"", "script line 1: expect text Go \"x\": no Text on \"Go\""},
    {"expect_setting_int", "set Tank1 4\nexpect setting Tank1 5", "script line 2: expect setting Tank1 5: found 4"},
    {"expect_setting_text", "expect setting Name \"Robo\"", "script line 1: expect setting Name \"Robo\": found \"\""},
    {"expect_log", "expect log \"Never written\"", "script line 1: expect log \"Never written\": no such log line"},
    {"expect_event", "expect event \"Menu_Play\"", "script line 1: expect event \"Menu_Play\": no such event"},
    // Lines that don't parse.
    {"unknown_command", "frames 1\njump high", "script line 2: jump high: unknown command \"jump\""},
    {"quoted_command", "\"frames\" 1", "script line 1: \"frames\" 1: a command is not written in quotes"},
    {"frames_without_n", "frames", "script line 1: frames: expected frames N"},
    {"frames_not_a_number", "frames many", "script line 1: frames many: frames: N must be a whole number, 0 or more"},
    {"frames_negative", "frames -2", "script line 1: frames -2: frames: N must be a whole number, 0 or more"},
    {"frames_fraction", "frames 1.5", "script line 1: frames 1.5: frames: N must be a whole number, 0 or more"},
    {"frames_quoted", "frames \"3\"", "script line 1: frames \"3\": frames: N must be a whole number, 0 or more"},
    {"seconds_bad", "seconds soon", "script line 1: seconds soon: seconds: S must be a number, 0 or more"},
    {"seconds_nan", "seconds nan", "script line 1: seconds nan: seconds: S must be a number, 0 or more"},
    {"late_past_a_tenth_of_a_second", "late 100.5", "script line 1: late 100.5: late: MS must be a number from 0 to 100"},
    {"late_negative", "late -1", "script line 1: late -1: late: MS must be a number from 0 to 100"},
    {"click_two_names", "click Go Count", "script line 1: click Go Count: expected click NAME"},
    {"key_unknown", "key hyperspace", "script line 1: key hyperspace: key: unknown key \"hyperspace\""},
    {"stick_bad_axis", "stick Joy left 1", "script line 1: stick Joy left 1: stick: H and V must be numbers"},
    {"stick_short", "stick Joy", "script line 1: stick Joy: expected stick NAME H V, or stick NAME release"},
    {"stick_unknown", "frames 1\nstick Joyy 1 0", "script line 2: stick Joyy 1 0: no joystick \"Joyy\" in the scene"},
    {"stick_release_unknown", "stick joy release", "script line 1: stick joy release: no joystick \"joy\" in the scene"},
    {"key_held_how", "key space sideways", "script line 1: key space sideways: key: expected down or up, not \"sideways\""},
    {"key_too_many", "key space down now", "script line 1: key space down now: expected key KEY, or key KEY down|up"},
    {"pad_short", "pad 1", "script line 1: pad 1: expected pad H V"},
    {"pad_out_of_range", "pad 2 0", "script line 1: pad 2 0: pad: H and V must be numbers from -1 to 1"},
    {"screen_zero", "screen 0 450", "script line 1: screen 0 450: screen: W and H must be whole numbers from 1 to 7680, and W x H at most 7680 x 4320"},
    {"screen_too_many_pixels", "screen 7680 7680", "script line 1: screen 7680 7680: screen: W and H must be whole numbers from 1 to 7680, and W x H at most 7680 x 4320"},
    {"drag_short", "drag 1 2 3 4", "script line 1: drag 1 2 3 4: expected drag X0 Y0 X1 Y1 N"},
    {"drag_zero_moves", "drag 1 2 3 4 0", "script line 1: drag 1 2 3 4 0: drag: N must be a whole number, 1 or more"},
    {"pointer_phase", "pointer press 1 2", "script line 1: pointer press 1 2: pointer: expected down, move or up, not \"press\""},
    {"touch_phase", "frames 1\ntouch tap 0 1 2", "script line 2: touch tap 0 1 2: touch: expected down, move or up, not \"tap\""},
    {"touch_finger_range", "touch down 10 1 2", "script line 1: touch down 10 1 2: touch: ID must be a whole number from 0 to 9"},
    {"touch_finger_fraction", "touch move 1.5 1 2", "script line 1: touch move 1.5 1 2: touch: ID must be a whole number from 0 to 9"},
    {"touch_bad_place", "touch down 0 left 2", "script line 1: touch down 0 left 2: touch: X and Y must be numbers"},
    {"touch_down_without_place", "touch down 3", "script line 1: touch down 3: touch: down needs X and Y (touch down ID X Y)"},
    {"touch_short", "touch up", "script line 1: touch up: expected touch down|move|up ID X Y, or touch up ID"},
    {"touch_x_only", "touch up 1 5", "script line 1: touch up 1 5: expected touch down|move|up ID X Y, or touch up ID"},
    {"set_unquoted_text", "set Name Robo", "script line 1: set Name Robo: set: VALUE must be an integer, or a text in quotes"},
    {"set_out_of_range", "set Cash 99999999999", "script line 1: set Cash 99999999999: set: VALUE must be an integer, or a text in quotes"},
    {"expect_nothing", "expect", "script line 1: expect: expected expect scene|active|chosen|text|setting|log|event|upright|visible ..."},
    {"expect_unknown", "expect colour red", "script line 1: expect colour red: expect: unknown check \"colour\" (scene, active, chosen, text, setting, log, event, upright, visible)"},
    {"expect_upright_tilted", "expect upright Leaning", "script line 1: expect upright Leaning: tilted by 30.0 degrees"},
    {"expect_upright_hidden", "expect upright Hidden", "script line 1: expect upright Hidden: \"Hidden\" is not active"},
    {"expect_upright_missing", "expect upright Ghost", "script line 1: expect upright Ghost: no object \"Ghost\""},
    {"expect_active_maybe", "expect active Go maybe", "script line 1: expect active Go maybe: expect active: expected on or off, not \"maybe\""},
    {"quit_with_argument", "quit now", "script line 1: quit now: expected quit"},
    {"unterminated_quote", "frames 1\n\nexpect text Label \"Hello", "script line 3: unterminated quote"},
};

INSTANTIATE_TEST_SUITE_P(Each, ScriptFailures, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptRunnerTest, ABadLineAnywhereStopsTheScriptBeforeAnythingRuns) {
    // The whole script is read before its first command runs, so the bad fourth line keeps even
    // the valid lines above it from having an effect: no frame, no click, no setting.
    const ScriptResult result = runner.run("click Count\nframes 100\nset Tank1 9\nfrobnicate\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 4);
    EXPECT_EQ(engine.frame_count(), 0u);
    EXPECT_EQ(scene.clicks, 0);
    EXPECT_FALSE(engine.service<SettingsStore>().has_key("Tank1"));
}

TEST_F(ScriptRunnerTest, AFailingCommandStopsTheRestOfTheScript) {
    const ScriptResult result = runner.run("click Count\nexpect scene Other\nclick Count\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(scene.clicks, 1);
}

TEST_F(ScriptRunnerTest, ExpectLogAndEventStayExactPastTheTallies) {
    // The tallies fill up during the click; what the script expects was watched from its start.
    const ScriptResult result = runner.run(
        "click Chatter\nexpect log \"chatter 0\"\nexpect log \"chatter 9999\"\nexpect log \"Start built\"\n"
        "expect event \"Chatter_4999\"\nexpect event \"Chatter_0\"\n");
    EXPECT_TRUE(result.ok) << result.message;
    // Proves that the click really did overfill both tallies; otherwise the checks above would
    // pass without testing the harder path.
    EXPECT_FALSE(engine.log().tally_complete());
    EXPECT_FALSE(Records::events().tally_complete());
    EXPECT_EQ(engine.log().lines().size(), DeveloperLog::kRecentLines);
    EXPECT_EQ(engine.log().lines().back().text, "chatter 9999");

    // A new script, begun when the log's tally was already full. Absence can then be vouched for
    // only from the start of this script, so the message ends in "since the script began", which
    // the plain failing case does not have.
    const ScriptResult missing = runner.run("expect log \"chatter 10000\"\n");
    EXPECT_EQ(missing.message, "script line 1: expect log \"chatter 10000\": no such log line since the script began");
}

TEST_F(ScriptRunnerTest, AByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: the f of "frames" would become part of \xBF.
    const ScriptResult result = runner.run("\xEF\xBB\xBF" "frames 2\nexpect scene Start\n");
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(engine.frame_count(), 2u);
    // check() has to skip the mark as well, and a comment right behind it must still be recognised
    // by its #.
    EXPECT_TRUE(ScriptRunner::check("\xEF\xBB\xBF# a comment first\nframes 1\n").ok);
}

TEST_F(ScriptRunnerTest, AHugeBadLineIsQuotedCutShort) {
    const std::string tail(1000000, 'x');
    // Two limits are at work. The quoted line is cut after 80 characters: "frobnicate " is 11,
    // which leaves 69 x's, and "click " is 6, which leaves 74. The reason is cut after 160: its
    // opening up to the quote is 17 characters for an unknown command and 11 for a missing object,
    // and the x's fill the rest. The last case is not long; its quoted text runs over a line
    // break, and a quote must close on its own line.
    const struct {
        std::string script;
        std::string message;
    } cases[] = {
        {"frames 1\nfrobnicate " + tail,
         "script line 2: frobnicate " + std::string(69, 'x') + "...: unknown command \"frobnicate\""},
        {tail, "script line 1: " + std::string(80, 'x') + "...: unknown command \"" + std::string(160 - 17, 'x') + "..."},
        {"click " + tail, "script line 1: click " + std::string(74, 'x') + "...: no object \"" + std::string(160 - 11, 'x') + "..."},
        {"expect text Label \"a\nb\"", "script line 1: unterminated quote"},
    };
    for (const auto& c : cases) {
        // Shortened so that a failure does not print a million characters.
        SCOPED_TRACE(c.script.substr(0, 30));
        const ScriptResult result = runner.run(c.script);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.message.find('\n'), std::string::npos);
    }
}

TEST_F(ScriptRunnerTest, CheckReadsEveryLineAndRunsNothing) {
    // Names are looked up only when a command runs, so a missing object and a missing scene are no
    // errors here. check() needs no engine or runner, only the text.
    EXPECT_TRUE(ScriptRunner::check("click Nope\nframes 100\nexpect scene Nowhere\n").ok);
    const ScriptResult bad = ScriptRunner::check("frames 1\nframes x\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.line, 2);
    EXPECT_EQ(engine.frame_count(), 0u);
}

TEST_F(ScriptRunnerTest, AMissingScriptFileIsAFailureNotACrash) {
    const ScriptResult result = runner.run_file("/nonexistent/dir/test.script");
    EXPECT_FALSE(result.ok);
    // There is no line to blame, so the message carries no "script line" part.
    EXPECT_EQ(result.message, "cannot read script /nonexistent/dir/test.script");
}

// A countdown that runs on the frames' scaled time, as a level's timer does.
class Countdown : public Behaviour {
public:
    // Chosen to fall between two frames: in the recorded run below, 1.98333 s have passed after
    // frame 74 and 2.0 s after frame 75. A tiny rounding error therefore cannot move the end to
    // another frame.
    double left = 1.99;
    uint64_t up_at = 0;  // the frame it ran out in
    void update() override {
        // Once the time is up, nothing changes any more: left keeps the value it ran out with and
        // the line is logged once. 0 can mean "not yet" because the first frame is number 1.
        if (up_at) return;
        left -= Time::delta_time();
        if (left > 0.0) return;
        up_at = Time::frame_count();
        Debug::log("time up at frame " + std::to_string(up_at));
    }
};

// What a run reached: its clock, its timer and its log.
struct RunEnd {
    uint64_t frames, up_at;
    double time, real_time, left;
    bool logged;
    // Compares the doubles exactly, with no tolerance, so a replay has to add up the same frame
    // lengths in the same order.
    bool operator==(const RunEnd&) const = default;
};

// Copies the values out, because the countdown goes away with its engine and the two runs are
// compared after both engines are gone. If the time never ran out, up_at is 0, no such line was
// logged, and logged is false.
RunEnd run_end(Engine& engine, const Countdown& c) {
    return {engine.frame_count(), c.up_at, engine.time(), engine.real_time(), c.left,
            engine.log().contains("time up at frame " + std::to_string(c.up_at))};
}

TEST(ScriptRecording, AWindowsLateFramesAreRecordedAndReplayToTheSameEnd) {
    const std::string path = temp_path("script_runner_late.script");
    RunEnd played{}, replayed{};
    {
        // As a window session plays: a slow stretch of 20 fps frames, a stall, then on time.
        Engine engine(60);
        Countdown* countdown = nullptr;
        // The pointer is set when the scene is built, which happens inside load_scene_now(), so it
        // must not be used before that call.
        engine.add_scene("Level", [&] { countdown = GameObject::create("Timer")->add_component<Countdown>(); });
        engine.load_scene_now("Level");
        InputRecorder recorder;
        ASSERT_TRUE(recorder.open(path, "--fps 60"));
        for (int frame = 0; frame < 90; ++frame) {
            // 33.333 ms on top of the normal 16.667 ms make a frame of 50 ms, which is 20 frames a
            // second.
            if (frame >= 10 && frame < 30) engine.set_next_frame_late(33333);
            if (frame == 40) engine.set_next_frame_late(2000000);
            // Read back from the engine instead of recording the 2 s that were asked for: the
            // engine has already cut them to 83.333 ms. This has to come before step(), which uses
            // the lateness up, and before frames(1), so that the late line stands ahead of the
            // frame it lengthens.
            if (const uint32_t late = engine.next_frame_late()) recorder.late(late);
            recorder.frames(1);
            engine.step();
        }
        ASSERT_TRUE(recorder.close());
        // 10 frames of 1/60 s, 20 of 0.05, 10 more, the stall of 0.1, then 1/60 each: 1.99 s at frame 75.
        EXPECT_EQ(countdown->up_at, 75u) << "the slow frames count their length";
        // 1.5 s for 90 frames on time, 0.66666 s for the slow stretch and 0.083333 s for the
        // stall: 2.249993 s in all.
        EXPECT_DOUBLE_EQ(engine.real_time(), 90.0 / 60 + 20 * 0.033333 + 0.083333);
        played = run_end(engine, *countdown);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = read_file(path);
    // The ten frames on time are merged into one line, but each slow frame needs a late line of
    // its own, which ends the merging.
    EXPECT_NE(text.find("frames 10\nlate 33.333\nframes 1\nlate 33.333\n"), std::string::npos) << text;
    // The 11 are the last slow frame and the ten on time after it; the 50 are the stalled frame
    // and the 49 that follow.
    EXPECT_NE(text.find("frames 11\nlate 83.333\nframes 50\n"), std::string::npos) << "the stall, cut to 0.1 s:\n" << text;
    {
        Engine engine(60);
        Countdown* countdown = nullptr;
        engine.add_scene("Level", [&] { countdown = GameObject::create("Timer")->add_component<Countdown>(); });
        engine.load_scene_now("Level");
        ScriptRunner runner(engine);
        // The text is replayed as it was written, header included: its lines start with # and
        // count as comments.
        const ScriptResult result = runner.run(text);
        ASSERT_TRUE(result.ok) << result.message;
        replayed = run_end(engine, *countdown);
    }
    // Checked apart from the comparison, because two runs in which the time never ran out could
    // also be equal.
    EXPECT_TRUE(played.logged);
    EXPECT_EQ(replayed, played) << "frames " << replayed.frames << " vs " << played.frames << ", time " << replayed.time
                                << " vs " << played.time << ", left " << replayed.left << " vs " << played.left;
    std::remove(path.c_str());
}

TEST_F(ScriptRunnerTest, RecordingWritesInputLinesAndCoalescedFrames) {
    const std::string path = temp_path("script_runner_record.script");
    {
        // Lives only inside this block; the file is read after the recorder has gone.
        InputRecorder recorder;
        ASSERT_TRUE(recorder.open(path, "--fps 60"));
        runner.set_recorder(&recorder);
        ASSERT_TRUE(runner.run("frames 2\nseconds 0.05\nexpect scene Start\nclick Count\ndrag 0 0 10 10 3\n"
                               "set Tank1 2\nkey space\nframes 4\nscreen 640 360\nkey f down\npad 0.25 1\nkey f up\nquit\n")
                        .ok);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = read_file(path);
    // "frames 2" and 0.05 s, which is 3 frames at 60 a second, become one "frames 5". The expect
    // line is left out and does not split them. Frames that a command runs by itself, such as the
    // five of the drag, get no line either, since replaying the command runs them again.
    EXPECT_EQ(text,
              "# Recorded by shiftbot --record; replay with the options below and --script FILE.\n"
              "# args: --fps 60\n"
              "frames 5\n"
              "click Count\n"
              "drag 0 0 10 10 3\n"
              "set Tank1 2\n"
              "key space\n"
              "frames 4\n"
              "screen 640 360\n"
              "key f down\n"
              "pad 0.25 1\n"
              "key f up\n"
              "quit\n");
    std::remove(path.c_str());
}

}  // namespace
