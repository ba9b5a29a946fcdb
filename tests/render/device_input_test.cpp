// Device input: SDL events become the script commands a player's session is recorded as,
// delivered one per frame, and a recorded off-screen session replays headless to the same end.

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
#include "platform/systems/control_binding.h"
#include "platform/sdl/device_input.h"
#include "platform/sdl/window_session.h"

namespace {

// A control layer: fire, weapon, a form button and pause, bound to the device.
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
}

// Logs what the game sees of the stick and the back key, so two runs can be compared line
// by line.
class InputWatcher : public Behaviour {
public:
    void update() override {
        float h = 0.0f, v = 0.0f;
        if (Engine::current().service<InputSystem>().stick_override(DeviceInput::kJoystickName, h, v) && (h != last_h_ || v != last_v_))
            Engine::current().log().info("stick " + std::to_string(h) + " " + std::to_string(v));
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

SDL_Event key_event(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event mouse_button(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouse_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event pad_axis(int axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event pad_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

struct EventCase {
    const char* what;
    SDL_Event event;
    const char* command;  // "" for none
};

TEST(DeviceInput, AnArrowKeyIsAKeyForTheMenusAndSteersTheStickToo) {
    Engine engine(60);
    engine.build(build_scene);
    DeviceInput device;
    CommandPacer pacer;
    device.handle(key_event(SDLK_RIGHT, true), {1280.0f, 720.0f}, {1280.0f, 720.0f}, pacer);
    std::vector<std::string> lines;
    for (int frame = 0; frame < 3; ++frame) {
        if (const std::optional<InputCommand> command = pacer.begin_frame(engine)) lines.push_back(command->script_line());
        engine.step();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"key right", "stick playerjoystick 1 0"}));
}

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
        {"finger down", finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), "pointer down 640 180"},
        {"second finger", finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), ""},
        {"finger up", finger(SDL_FINGERUP, 7, 0.5f, 0.5f), "pointer up 640 360"},
        {"W", key_event(SDLK_w, true), "stick playerjoystick 0 1"},
        {"W and D", key_event(SDLK_d, true), "stick playerjoystick 1 1"},
        {"D alone", key_event(SDLK_w, false), "stick playerjoystick 1 0"},
        {"no direction", key_event(SDLK_d, false), "stick playerjoystick release"},
        {"left arrow", key_event(SDLK_LEFT, true), "key left"},  // then the stick, below
        {"left arrow up", key_event(SDLK_LEFT, false), "stick playerjoystick release"},
        {"space", key_event(SDLK_SPACE, true), "click Canvas/Fire"},
        {"space up", key_event(SDLK_SPACE, false), ""},
        {"F held", key_event(SDLK_f, true), "hold Canvas/Weapon"},
        {"F let go", key_event(SDLK_f, false), "release Canvas/Weapon"},
        {"3", key_event(SDLK_3, true), "click Canvas/Form3"},
        {"4 (no such form)", key_event(SDLK_4, true), ""},
        {"P", key_event(SDLK_p, true), "click Canvas/Pause"},
        {"escape", key_event(SDLK_ESCAPE, true), "key escape"},
        {"stick right", pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "stick playerjoystick 1 0"},
        {"stick up a little", pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -16000), "stick playerjoystick 1 0.5"},
        {"stick centred", pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 1000), "stick playerjoystick 0 0.5"},
        {"dead zone", pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -3000), "stick playerjoystick release"},
        {"pad A", pad_button(SDL_CONTROLLER_BUTTON_A, true), "click Canvas/Fire"},
        {"pad X", pad_button(SDL_CONTROLLER_BUTTON_X, true), "hold Canvas/Weapon"},
        {"pad X up", pad_button(SDL_CONTROLLER_BUTTON_X, false), "release Canvas/Weapon"},
        {"pad down", pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), "click Canvas/Form3"},
        {"pad left, no form 4 here", pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), "key left"},
        {"pad start", pad_button(SDL_CONTROLLER_BUTTON_START, true), "click Canvas/Pause"},
        {"pad back", pad_button(SDL_CONTROLLER_BUTTON_BACK, true), "key escape"},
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

TEST(CommandPacer, DeliversOneCommandPerFrameAndLetsKeysUpTheFrameAfter) {
    Engine engine(60);
    engine.build(build_scene);
    CommandPacer pacer;
    auto push = [&](const std::string& line) { pacer.push(*InputCommand::parse(line)); };
    push("pointer down 10 10");
    push("pointer move 20 20");
    push("pointer move 30 30");  // replaces the move before it: only the latest place matters
    push("key escape");
    push("click Canvas/Fire");
    std::vector<std::string> delivered;
    std::vector<bool> escape_held;
    for (int frame = 0; frame < 6; ++frame) {
        auto command = pacer.begin_frame(engine);
        delivered.push_back(command ? command->script_line() : "-");
        engine.step();
        escape_held.push_back(Input::get_key(KeyCode::Escape));
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"pointer down 10 10", "pointer move 30 30", "key escape",
                                                   "click Canvas/Fire", "-", "-"}));
    EXPECT_EQ(escape_held, (std::vector<bool>{false, false, true, false, false, false}));
    // A click whose button went away is dropped, not delivered to something else.
    push("click Canvas/Nothing");
    EXPECT_FALSE(pacer.begin_frame(engine));
}

TEST(DeviceInput, ASessionRecordedInTheOffscreenWindowReplaysHeadlessToTheSameEnd) {
    const std::string script = (std::filesystem::temp_directory_path() / ("shiftbot_recorded_" + std::to_string(::getpid()) + ".script")).string();
    std::vector<std::string> live_log;
    std::string live_scene;
    int live_clicks = -1;
    {
        Engine engine(60);
        add_session_scenes(engine);
        WindowSession session;
        WindowOptions options;
        options.offscreen = true;
        std::string error;
        ASSERT_TRUE(session.open(engine, options, 60, error)) << error;
        InputRecorder recorder;
        ASSERT_TRUE(recorder.open(script));
        session.set_frame_input([&](const InputCommand* command) {
            if (command) recorder.input(command->script_line());
            else recorder.frames(1);
        });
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
        for (int frame = 0; frame < 45; ++frame) {
            if (auto it = input.find(frame); it != input.end())
                for (SDL_Event e : it->second) SDL_PushEvent(&e);
            ASSERT_TRUE(session.begin_frame());
            engine.step();
        }
        recorder.close();
        for (const auto& line : engine.log().lines()) live_log.push_back(line.text);
        live_scene = engine.active_scene_name();
        live_clicks = engine.service<SettingsStore>().get_int("clicks", -1);
        session.close();
    }
    std::ifstream in(script);
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_NE(recorded.str().find("click Canvas/Fire"), std::string::npos) << recorded.str();
    EXPECT_NE(recorded.str().find("hold Canvas/Weapon"), std::string::npos) << recorded.str();

    Engine replay(60);
    add_session_scenes(replay);
    ScriptRunner runner(replay);
    const ScriptResult result = runner.run_file(script);
    ASSERT_TRUE(result.ok) << result.message;
    std::vector<std::string> replay_log;
    for (const auto& line : replay.log().lines()) replay_log.push_back(line.text);
    EXPECT_EQ(replay_log, live_log) << recorded.str();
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

}  // namespace
