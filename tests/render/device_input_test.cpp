// Device input: SDL events become the script commands a player's session is recorded as (the
// keys and buttons pressed, the pointer, the controller's stick), delivered one per frame, and
// a recorded off-screen session replays headless to the same end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/io/settings.h"
#include "app/InputRecorder.h"
#include "app/ScriptRunner.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/core/log.h"
#include "platform/standins/joystick.h"
#include "platform/systems/control_binding.h"
#include "platform/sdl/device_input.h"
#include "platform/sdl/window_session.h"
#include "render/window_input.h"

namespace {

// A control layer: fire, weapon, a form button and pause, and a joystick the directions work.
void build_controls() {
    GameObject* canvas = GameObject::create("Canvas");
    canvas->add_component<RectTransform>()->size_delta = {0.0f, 0.0f};
    auto* rt = canvas->get_component<RectTransform>();
    rt->anchor_min = {0.0f, 0.0f};
    rt->anchor_max = {1.0f, 1.0f};
    struct Bound {
        const char* name;
        DeviceAction action;
        int number;
        Vector2 position;
    };
    for (const Bound& b : {Bound{"Fire", DeviceAction::Fire, 0, {1180.0f, 620.0f}},
                           Bound{"Weapon", DeviceAction::Weapon, 0, {1040.0f, 620.0f}},
                           Bound{"Form3", DeviceAction::Form, 3, {100.0f, 100.0f}},
                           Bound{"Pause", DeviceAction::Pause, 0, {640.0f, 40.0f}}}) {
        GameObject* object = GameObject::create(b.name, canvas);
        auto* r = object->add_component<RectTransform>();
        r->anchor_min = r->anchor_max = {0.0f, 0.0f};
        r->anchored_position = b.position;
        r->size_delta = {100.0f, 60.0f};
        object->add_component<Image>();
        Button* button = object->add_component<Button>();
        const std::string name = b.name;
        button->add_listener([name] {
            Engine& engine = Engine::current();
            engine.log().info("click " + name);
            // Stored settings and a scene change, so a replay must reach the same end.
            Settings::set_int("clicks", Settings::get_int("clicks") + 1);
            if (name == "Form3" && engine.scene_index("After") >= 0) engine.load_scene("After");
        });
        button->add_press_listener([name] { Engine::current().log().info("press " + name); });
        button->add_release_listener([name] { Engine::current().log().info("release " + name); });
        bind_control(object, b.action, b.number);
    }
    GameObject* stick = GameObject::create("Stick", canvas);
    stick->add_component<RectTransform>()->size_delta = {200.0f, 200.0f};
    stick->add_component<Joystick>()->joystick_name = "stick";
    bind_control(stick, DeviceAction::Steer);
}

// Logs what the game sees of the joystick and the back key, so two runs can be compared line
// by line.
class InputWatcher : public Behaviour {
public:
    void update() override {
        const Joystick* stick = Engine::current().find_object_of_type<Joystick>();
        const float h = stick ? stick->axis_x() : 0.0f, v = stick ? stick->axis_y() : 0.0f;
        if (h != last_h_ || v != last_v_) Engine::current().log().info("stick " + std::to_string(h) + " " + std::to_string(v));
        last_h_ = h;
        last_v_ = v;
        if (Input::get_key_down(KeyCode::Escape)) Engine::current().log().info("back");
        if (Input::get_mouse_button_down(0)) Engine::current().log().info("pointer down");
    }

private:
    float last_h_ = 0.0f, last_v_ = 0.0f;
};

void build_scene() {
    build_controls();
    GameObject::create("watcher")->add_component<InputWatcher>();
}

// The recorded session's build list: the controls, and the scene the form button leads to.
void add_session_scenes(Engine& engine) {
    engine.add_scene("Controls", build_scene);
    engine.add_scene("After", [] { GameObject::create("AfterMarker"); });
    engine.load_scene_now("Controls");
}

struct EventCase {
    const char* what;
    SDL_Event event;
    const char* command;  // "" for none
};

TEST(DeviceInput, EveryDeviceEventBecomesTheScriptCommandOfTheSameInput) {
    Engine engine(60);
    engine.build(build_scene);
    // The window is half the UI's size: positions are scaled to UI pixels.
    const Vector2 window{640.0f, 360.0f}, ui{1280.0f, 720.0f};
    const EventCase cases[] = {
        {"hover", mouse_motion(10, 10), ""},
        {"press", mouse_button(100, 50, true), "pointer down 200 100"},
        {"drag", mouse_motion(110, 60), "pointer move 220 120"},
        {"let go", mouse_button(110, 60, false), "pointer up 220 120"},
        // Each finger is a pointer of its own, named by the lowest id free while it is down.
        {"finger down", finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), "touch down 0 640 180"},
        {"second finger", finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), "touch down 1 128 72"},
        {"the mouse with fingers down", mouse_button(20, 30, true), "pointer down 40 60"},
        {"first finger moves", finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), "touch move 0 640 360"},
        {"first finger up", finger(SDL_FINGERUP, 7, 0.5f, 0.5f), "touch up 0 640 360"},
        {"a third finger takes the free id", finger(SDL_FINGERDOWN, 9, 0.25f, 0.5f), "touch down 0 320 360"},
        {"the same finger down twice", finger(SDL_FINGERDOWN, 9, 0.3f, 0.5f), ""},
        {"a finger that is not down", finger(SDL_FINGERMOTION, 42, 0.1f, 0.1f), ""},
        {"the mouse let go", mouse_button(20, 30, false), "pointer up 40 60"},
        {"the finger SDL makes of the mouse", mouse_finger(SDL_FINGERDOWN, 0.5f, 0.5f), ""},
        {"the fingers up", finger(SDL_FINGERUP, 8, 0.1f, 0.1f), "touch up 1 128 72"},
        {"the last finger up", finger(SDL_FINGERUP, 9, 0.25f, 0.5f), "touch up 0 320 360"},
        {"a finger let go twice", finger(SDL_FINGERUP, 9, 0.25f, 0.5f), ""},
        // Keys and buttons are recorded as pressed; what they do is the engine's affair.
        {"W", key_event(SDLK_w, true), "key w down"},
        {"D", key_event(SDLK_d, true), "key d down"},
        {"W up", key_event(SDLK_w, false), "key w up"},
        {"left arrow", key_event(SDLK_LEFT, true), "key left down"},
        {"space", key_event(SDLK_SPACE, true), "key space down"},
        {"space up", key_event(SDLK_SPACE, false), "key space up"},
        {"left Ctrl", key_event(SDLK_LCTRL, true), "key ctrl down"},
        {"4 (no such form here)", key_event(SDLK_4, true), "key 4 down"},
        {"return", key_event(SDLK_RETURN, true), "key return down"},
        {"escape", key_event(SDLK_ESCAPE, true), "key escape down"},
        {"a key the default table has no use for (the player may bind it)", key_event(SDLK_z, true), "key z down"},
        {"F11 is the window's", key_event(SDLK_F11, true), ""},
        {"stick right", pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "pad 1 0"},
        {"stick up a little", pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -16000), "pad 1 0.5"},
        {"stick centred", pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 1000), "pad 0 0.5"},
        {"dead zone", pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -3000), "pad 0 0"},
        {"right stick (unused)", pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), ""},
        {"pad A", pad_button(SDL_CONTROLLER_BUTTON_A, true), "key pad_a down"},
        {"pad X", pad_button(SDL_CONTROLLER_BUTTON_X, true), "key pad_x down"},
        {"pad X up", pad_button(SDL_CONTROLLER_BUTTON_X, false), "key pad_x up"},
        {"pad X up again (never down)", pad_button(SDL_CONTROLLER_BUTTON_X, false), ""},
        {"pad down", pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), "key pad_down down"},
        {"pad right shoulder", pad_button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), "key pad_rightshoulder down"},
        {"pad start", pad_button(SDL_CONTROLLER_BUTTON_START, true), "key pad_start down"},
        {"pad back", pad_button(SDL_CONTROLLER_BUTTON_BACK, true), "key pad_back down"},
        {"pad B", pad_button(SDL_CONTROLLER_BUTTON_B, true), "key pad_b down"},
    };
    DeviceInput device;
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        CommandPacer pacer;
        device.handle(c.event, window, ui, pacer);
        const std::optional<InputCommand> command = pacer.begin_frame(engine);
        EXPECT_EQ(command ? command->script_line() : "", c.command);
        if (command) {
            // What is written down reads back as the same command.
            const std::optional<InputCommand> parsed = InputCommand::parse(command->script_line());
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->script_line(), command->script_line());
        }
        engine.step();
    }
}

TEST(DeviceInput, AFrenchKeyboardsKeysInWasdsPlacesSteerAsWasdDoes) {
    // On a French (AZERTY) keyboard the keys where W, A, S, D sit type z, q, s, d. The game
    // reads the keys' places, so they steer as WASD do on any other keyboard.
    struct Key {
        SDL_Scancode place;
        SDL_Keycode typed;
        const char* command;
        Vector2 steer;
    };
    const Key keys[] = {{SDL_SCANCODE_W, SDLK_z, "key w down", {0.0f, 1.0f}},
                        {SDL_SCANCODE_A, SDLK_q, "key a down", {-1.0f, 0.0f}},
                        {SDL_SCANCODE_S, SDLK_s, "key s down", {0.0f, -1.0f}},
                        {SDL_SCANCODE_D, SDLK_d, "key d down", {1.0f, 0.0f}}};
    Engine engine(60);
    GameObject* stick = nullptr;
    engine.build([&] {
        stick = GameObject::create("Stick");
        stick->add_component<RectTransform>();
        stick->add_component<Joystick>()->joystick_name = "Stick";
        bind_control(stick, DeviceAction::Steer);
    });
    const Vector2 size{1280.0f, 720.0f};
    DeviceInput device;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.command);
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = k.place;
            e.key.keysym.sym = k.typed;
            CommandPacer pacer;
            device.handle(e, size, size, pacer);
            const std::optional<InputCommand> command = pacer.begin_frame(engine);
            ASSERT_TRUE(command);
            if (down) {
                EXPECT_EQ(command->script_line(), k.command);
            }
            engine.step();
            float h = 0.0f, v = 0.0f;
            const bool steering = engine.service<ControlSystem>().steering(stick, h, v);
            EXPECT_EQ(steering, down);
            if (down) {
                EXPECT_EQ(Vector2(h, v), k.steer);
            }
        }
    }
    // The typed symbol alone, where the event gives no place, still names the key.
    EXPECT_EQ(DeviceInput::key_of(SDL_Keysym{SDL_SCANCODE_UNKNOWN, SDLK_w, 0, 0}), KeyCode::W);
}

TEST(CommandPacer, DeliversOneCommandPerFrameAndLetsKeysUpTheFrameAfter) {
    Engine engine(60);
    engine.build(build_scene);
    CommandPacer pacer;
    auto push = [&](const std::string& line) { pacer.push(*InputCommand::parse(line)); };
    push("pointer down 10 10");
    push("pointer move 20 20");
    push("pointer move 30 30");  // replaces the move before it: only the latest place matters
    push("key escape down");
    push("key escape up");  // let go before its press was delivered: one tap
    push("pad 0.5 0");
    push("pad 1 0");  // replaces the stick's place before it
    push("click Canvas/Fire");
    push("key f down");
    std::vector<std::string> delivered;
    std::vector<bool> escape_held, f_held;
    for (int frame = 0; frame < 7; ++frame) {
        auto command = pacer.begin_frame(engine);
        delivered.push_back(command ? command->script_line() : "-");
        engine.step();
        escape_held.push_back(Input::get_key(KeyCode::Escape));
        f_held.push_back(Input::get_key(KeyCode::F));
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"pointer down 10 10", "pointer move 30 30", "key escape", "pad 1 0",
                                                   "click Canvas/Fire", "key f down", "-"}));
    EXPECT_EQ(escape_held, (std::vector<bool>{false, false, true, false, false, false, false}));
    EXPECT_EQ(f_held, (std::vector<bool>{false, false, false, false, false, true, true}));
    // A click whose button went away is dropped, not delivered to something else.
    push("click Canvas/Nothing");
    EXPECT_FALSE(pacer.begin_frame(engine));
}

TEST(CommandPacer, FingersMovingTogetherNeverPileUp) {
    Engine engine(60);
    CommandPacer pacer;
    auto push = [&](const std::string& line) { pacer.push(*InputCommand::parse(line)); };
    push("touch down 0 100 600");
    push("touch down 1 1100 600");
    // Two thumbs move far faster than a frame a move: each finger's latest place replaces its
    // own move still waiting, wherever it waits.
    for (int i = 1; i <= 50; ++i) {
        push("touch move 0 " + std::to_string(100 + i) + " 600");
        push("touch move 1 " + std::to_string(1100 - i) + " 600");
    }
    push("key space down");
    push("touch move 0 200 500");  // still replaces the waiting move, before the key
    // A press or release of a finger keeps the moves on either side of it apart.
    push("touch up 1 1000 600");
    push("touch move 1 900 600");  // not down any more: delivered, and does nothing
    push("touch down 1 800 600");
    push("touch move 1 810 600");
    std::vector<std::string> delivered;
    while (auto command = pacer.begin_frame(engine)) {
        delivered.push_back(command->script_line());
        engine.step();
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"touch down 0 100 600", "touch down 1 1100 600", "touch move 0 200 500",
                                                   "touch move 1 1050 600", "key space down", "touch up 1 1000 600",
                                                   "touch move 1 900 600", "touch down 1 800 600", "touch move 1 810 600"}));
}

// Two commands a frame and one delivered: the queue runs long past its kept room and is
// compacted as it goes, and every command still comes once, in order.
TEST(CommandPacer, CommandsComingFasterThanFramesKeepTheirOrder) {
    Engine engine(60);
    CommandPacer pacer;
    std::vector<std::string> pushed, delivered;
    auto deliver = [&] {
        auto command = pacer.begin_frame(engine);
        if (command) delivered.push_back(command->script_line());
        engine.step();
        return bool(command);
    };
    for (int frame = 0; frame < 150; ++frame) {
        for (int n = 0; n < 2; ++n) {
            const int i = 2 * frame + n;
            pushed.push_back(std::string(n == 0 ? "touch down 0 " : "touch up 0 ") + std::to_string(i) + " 300");
            pacer.push(*InputCommand::parse(pushed.back()));
        }
        deliver();
    }
    EXPECT_EQ(pacer.waiting(), 150u);
    while (deliver()) {
    }
    EXPECT_EQ(delivered, pushed);
}

TEST(DeviceInput, ASessionRecordedInTheOffscreenWindowReplaysHeadlessToTheSameEnd) {
    const std::string script = (std::filesystem::temp_directory_path() / ("shiftbot_recorded_" + std::to_string(::getpid()) + ".script")).string();
    std::vector<std::string> live_log;
    std::string live_scene;
    int live_clicks = -1;
    {
        Engine engine(60);
        add_session_scenes(engine);
        RecordedSession recorded;
        ASSERT_TRUE(recorded.open(engine, script));
        // Synthetic device input, as SDL delivers it, at chosen frames.
        const std::map<int, std::vector<SDL_Event>> input = {
            {2, {mouse_button(1180, 620, true)}},
            {3, {mouse_motion(1185, 625), mouse_motion(1190, 630)}},
            {5, {mouse_button(1190, 630, false)}},
            {9, {key_event(SDLK_w, true), key_event(SDLK_SPACE, true)}},
            {14, {key_event(SDLK_w, false), key_event(SDLK_SPACE, false)}},
            {20, {pad_axis(SDL_CONTROLLER_AXIS_LEFTX, -32767), pad_button(SDL_CONTROLLER_BUTTON_X, true)}},
            {26, {pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0), pad_button(SDL_CONTROLLER_BUTTON_X, false)}},
            {30, {key_event(SDLK_ESCAPE, true), key_event(SDLK_3, true)}},
        };
        ASSERT_TRUE(recorded.run(engine, 45, input));
        recorded.recorder.close();
        live_log = log_texts(engine);
        live_scene = engine.active_scene_name();
        live_clicks = engine.service<SettingsStore>().get_int("clicks", -1);
        recorded.session.close();
    }
    std::ifstream in(script);
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* line : {"key space down", "key w up", "key pad_x down", "pad -1 0", "key escape"})
        EXPECT_NE(recorded.str().find(line), std::string::npos) << line << "\n" << recorded.str();

    Engine replay(60);
    add_session_scenes(replay);
    ScriptRunner runner(replay);
    const ScriptResult result = runner.run_file(script);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(log_texts(replay), live_log) << recorded.str();
    EXPECT_EQ(runner.frames_run(), 45u);
    EXPECT_EQ(live_scene, "After");  // the form button's click changed the scene
    EXPECT_EQ(replay.active_scene_name(), live_scene);
    EXPECT_GT(live_clicks, 0);
    EXPECT_EQ(replay.service<SettingsStore>().get_int("clicks", -1), live_clicks);
    for (const char* expected : {"press Fire", "release Fire", "click Fire", "back", "click Form3", "press Weapon",
                                 "release Weapon", "stick 0.000000 1.000000", "stick -1.000000 0.000000"})
        EXPECT_NE(std::find(live_log.begin(), live_log.end(), expected), live_log.end()) << expected;
    std::filesystem::remove(script);
}

TEST(DeviceInput, FingersRecordedInTheWindowReplayHeadlessToTheSameEnd) {
    const std::string script = (std::filesystem::temp_directory_path() / ("shiftbot_fingers_" + std::to_string(::getpid()) + ".script")).string();
    std::vector<std::string> live_log;
    {
        Engine engine(60);
        add_session_scenes(engine);
        RecordedSession recorded;
        ASSERT_TRUE(recorded.open(engine, script));
        // A thumb on the stick (its middle at 640, 360) drags right while another finger
        // taps Fire (at 1180, 620) and a third presses Weapon and slides off it.
        auto at = [](Uint32 type, SDL_FingerID id, float x, float y) { return finger(type, id, x / 1280.0f, y / 720.0f); };
        const std::map<int, std::vector<SDL_Event>> input = {
            {2, {at(SDL_FINGERDOWN, 71, 640, 360)}},
            {3, {at(SDL_FINGERDOWN, 72, 1180, 620), at(SDL_FINGERMOTION, 71, 690, 360)}},
            {4, {at(SDL_FINGERDOWN, 73, 1040, 620), at(SDL_FINGERMOTION, 71, 740, 360)}},
            {8, {at(SDL_FINGERUP, 72, 1180, 620), at(SDL_FINGERMOTION, 73, 900, 620)}},
            {12, {at(SDL_FINGERUP, 71, 740, 360), at(SDL_FINGERUP, 73, 900, 620)}},
        };
        ASSERT_TRUE(recorded.run(engine, 20, input));
        recorded.recorder.close();
        live_log = log_texts(engine);
        recorded.session.close();
    }
    std::ifstream in(script);
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* line : {"touch down 0 640 360", "touch down 1 1180 620", "touch down 2 1040 620", "touch up 1 1180 620"})
        EXPECT_NE(recorded.str().find(line), std::string::npos) << line << "\n" << recorded.str();
    // The first finger is also the primary pointer; the stick follows the thumb alone, and
    // Weapon, slid off, is let go without a click.
    EXPECT_EQ(live_log, (std::vector<std::string>{"pointer down", "press Fire", "stick 1.000000 -0.000000", "press Weapon",
                                                 "release Fire", "click Fire", "release Weapon", "stick 0.000000 0.000000"}))
        << recorded.str();

    Engine replay(60);
    add_session_scenes(replay);
    ScriptRunner runner(replay);
    const ScriptResult result = runner.run_file(script);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(log_texts(replay), live_log) << recorded.str();
    std::filesystem::remove(script);
}

// A button at the bottom-right corner: where it is in pixels depends on the screen's size.
void build_corner_button() {
    GameObject* object = GameObject::create("Corner");
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = rect->anchor_max = rect->pivot = {1.0f, 1.0f};
    rect->anchored_position = {-20.0f, -20.0f};
    rect->size_delta = {120.0f, 80.0f};
    object->add_component<Button>()->add_listener([] {
        Engine::current().log().info("corner at " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()));
    });
}

TEST(DeviceInput, ASessionRecordedAcrossAResizeReplaysToTheSameEnd) {
    const std::string script = (std::filesystem::temp_directory_path() / ("shiftbot_resized_" + std::to_string(::getpid()) + ".script")).string();
    std::vector<std::string> live_log;
    {
        Engine engine(60);
        engine.add_scene("Corner", build_corner_button);
        engine.load_scene_now("Corner");
        RecordedSession recorded;
        // As the program records: a size that changed before a frame is written before it.
        ASSERT_TRUE(recorded.open(engine, script, "--screen 1280x720", true));
        auto frames = [&](int n) { ASSERT_TRUE(recorded.run(engine, n)); };
        auto click = [&](int x, int y) {
            SDL_Event down = mouse_button(x, y, true), up = mouse_button(x, y, false);
            SDL_PushEvent(&down);
            SDL_PushEvent(&up);
            frames(3);
        };
        frames(2);
        click(1200, 660);  // the corner button at 1280 x 720
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, 800, 450);
        frames(2);
        ASSERT_EQ(Screen::width(), 800);
        click(720, 390);  // the same button, where it now is
        click(1200, 660); // outside the smaller window's button: nothing
        recorded.recorder.close();
        live_log = log_texts(engine);
        recorded.session.close();
    }
    std::ifstream in(script);
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_NE(recorded.str().find("\nscreen 800 450\n"), std::string::npos) << recorded.str();
    EXPECT_EQ(live_log, (std::vector<std::string>{"corner at 1280x720", "corner at 800x450"}));

    // Replayed headless on the screen the session began with, it meets the same buttons.
    Engine replay(60);
    replay.add_scene("Corner", build_corner_button);
    replay.load_scene_now("Corner");
    replay.service<UiSystem>().set_screen_size(1280, 720);
    ScriptRunner runner(replay);
    const ScriptResult result = runner.run_file(script);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(log_texts(replay), live_log) << recorded.str();
    std::filesystem::remove(script);
}

}  // namespace
