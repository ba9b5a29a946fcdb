// A level played by key presses only. The same presses go once through the window's device
// path (SDL events into DeviceInput, one command a frame, as the window delivers them) and
// once as a script's key lines; both runs must pass the same checks and end in the same state,
// and between them every row of the key table is pressed in every form of the city.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "combat/WeaponController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/sdl/device_input.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/ui.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

// ---- The keys as SDL delivers them ------------------------------------------------------------

struct DeviceKey {
    const char* name;    // as scripts write it
    SDL_Keycode key;     // a keyboard key, or
    int button;          // a controller button (-1 for a key)
};

const DeviceKey kDeviceKeys[] = {
    {"up", SDLK_UP, -1},        {"down", SDLK_DOWN, -1},   {"left", SDLK_LEFT, -1},       {"right", SDLK_RIGHT, -1},
    {"w", SDLK_w, -1},          {"a", SDLK_a, -1},         {"s", SDLK_s, -1},             {"d", SDLK_d, -1},
    {"space", SDLK_SPACE, -1},  {"f", SDLK_f, -1},         {"ctrl", SDLK_LCTRL, -1},      {"q", SDLK_q, -1},
    {"t", SDLK_t, -1},          {"h", SDLK_h, -1},         {"p", SDLK_p, -1},             {"escape", SDLK_ESCAPE, -1},
    {"return", SDLK_RETURN, -1}, {"f11", SDLK_F11, -1},    {"1", SDLK_1, -1},             {"2", SDLK_2, -1},
    {"3", SDLK_3, -1},          {"4", SDLK_4, -1},         {"5", SDLK_5, -1},
    {"pad_a", 0, SDL_CONTROLLER_BUTTON_A},
    {"pad_x", 0, SDL_CONTROLLER_BUTTON_X},
    {"pad_y", 0, SDL_CONTROLLER_BUTTON_Y},
    {"pad_start", 0, SDL_CONTROLLER_BUTTON_START},
    {"pad_back", 0, SDL_CONTROLLER_BUTTON_BACK},
    {"pad_up", 0, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"pad_right", 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"pad_down", 0, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"pad_left", 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"pad_rightshoulder", 0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"pad_leftshoulder", 0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"pad_leftstick", 0, SDL_CONTROLLER_BUTTON_LEFTSTICK},
};

SDL_Event device_event(const std::string& name, bool down) {
    SDL_Event e{};
    for (const DeviceKey& k : kDeviceKeys) {
        if (name != k.name) continue;
        if (k.button < 0) {
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = k.key;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        } else {
            e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            e.cbutton.button = static_cast<Uint8>(k.button);
        }
        return e;
    }
    ADD_FAILURE() << "no device key " << name;
    return e;
}

SDL_Event pad_axis(int axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(std::lround(value * 32767.0f));
    return e;
}

// ---- A session: presses, waits and checks -------------------------------------------------

// What a run remembers between checks (a position before steering, the weapon before Q).
struct Memo {
    std::map<std::string, Vector3> at;
    std::map<std::string, int> number;
};

struct Step {
    enum Kind { Down, Up, Pad, Wait, Check } kind = Wait;
    std::string key;  // Down, Up
    float h = 0.0f, v = 0.0f;
    int frames = 0;
    std::string label;  // Check
    std::function<void(Engine&, Memo&)> check;
};

struct Session {
    std::vector<Step> steps;
    void down(const std::string& key) { add(Step::Down).key = key; }
    void up(const std::string& key) { add(Step::Up).key = key; }
    void wait(int frames) { add(Step::Wait).frames = frames; }
    // Down for frames frames, then up.
    void hold(const std::string& key, int frames) {
        down(key);
        if (frames > 1) wait(frames - 1);
        up(key);
    }
    void tap(const std::string& key) { hold(key, 1); }
    void pad(float h, float v) {
        Step& step = add(Step::Pad);
        step.h = h;
        step.v = v;
    }
    void check(const std::string& label, std::function<void(Engine&, Memo&)> check) {
        Step& step = add(Step::Check);
        step.label = label;
        step.check = std::move(check);
    }

private:
    Step& add(Step::Kind kind) {
        steps.emplace_back();
        steps.back().kind = kind;
        return steps.back();
    }
};

GameObject* object(Engine& engine, const std::string& name) { return find_scene_object(engine, name, false); }
bool shown(Engine& engine, const std::string& name) {
    GameObject* o = object(engine, name);
    return o && o->active_in_hierarchy();
}
GameObject* current_form(Engine&) {
    GameObject* controls = GameObject::find_with_tag("controls");
    RoboTransformControler* c = controls ? controls->get_component<RoboTransformControler>() : nullptr;
    return c ? c->current_obj.get() : nullptr;
}
WeaponController* weapons() {
    GameObject* controls = GameObject::find_with_tag("controls");
    return controls ? controls->get_component<WeaponController>() : nullptr;
}

// What a run looks like at a check, as text, so two runs compare line by line.
std::string state(Engine& engine) {
    char line[256];
    std::string out = "scene " + engine.active_scene_name() + "\n";
    if (GameObject* form = current_form(engine)) {
        const Vector3 p = form->transform()->position(), e = form->transform()->euler_angles();
        std::snprintf(line, sizeof line, "form %s at %.3f %.3f %.3f turned %.2f %.2f %.2f\n", form->name().c_str(), p.x, p.y,
                      p.z, e.x, e.y, e.z);
        out += line;
    }
    out += std::string("fly ") + (RunState::of(engine).player.flymode ? "on" : "off") + ", time scale " +
           std::to_string(engine.time_scale()) + "\n";
    if (WeaponController* w = weapons())
        out += "weapon " + std::to_string(w->CurrentWeapon) + (w->firing() ? " firing\n" : "\n");
    for (const char* label : {"TotalCarstext", "timeTM"})
        if (GameObject* o = object(engine, label))
            if (Text* t = o->get_component<Text>()) out += std::string(label) + " " + t->text + "\n";
    for (const char* name : {"BriefingDialog", "GameControls", "btn_Paused", "PausePanel", "FailPanel", "TimesUpPanel", "SuccessPanel",
                             "VehiclePanel", "BikePanel", "playerjoystick", "btn_takeoff", "btn_landing"})
        out += std::string(name) + (shown(engine, name) ? " on\n" : " off\n");
    return out;
}

// One level, loaded as the program loads it.
struct LevelRun {
    LevelRun(const char* scene, int level) {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        register_build_list(engine);
        RunState::of(engine).level.CurrLevelIndex = level;
        engine.load_scene_now(scene);
    }
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        for (const auto& line : engine.log().lines()) lines.push_back(line.text);
        return lines;
    }

    Engine engine{60};
    Memo memo;
    std::vector<std::string> states;  // one per check
};

// Plays the session through DeviceInput and the command pacer, one frame per command.
// pressed gets (form, key) for every press.
std::vector<std::string> play_by_device(const Session& session, const char* scene, int level,
                                        std::set<std::pair<std::string, std::string>>* pressed = nullptr) {
    LevelRun run(scene, level);
    DeviceInput device;
    CommandPacer pacer;
    const Vector2 screen{1280.0f, 720.0f};
    auto frame = [&] {
        pacer.begin_frame(run.engine);
        run.engine.step();
    };
    for (const Step& step : session.steps) {
        switch (step.kind) {
            case Step::Down:
            case Step::Up:
                if (step.kind == Step::Down && pressed)
                    if (GameObject* form = current_form(run.engine)) pressed->insert({form->name(), step.key});
                device.handle(device_event(step.key, step.kind == Step::Down), screen, screen, pacer);
                frame();
                break;
            case Step::Pad:
                device.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, step.h), screen, screen, pacer);
                device.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -step.v), screen, screen, pacer);
                frame();
                break;
            case Step::Wait:
                for (int i = 0; i < step.frames; ++i) frame();
                break;
            case Step::Check:
                SCOPED_TRACE("device: " + step.label);
                step.check(run.engine, run.memo);
                run.states.push_back(step.label + "\n" + state(run.engine));
                break;
        }
    }
    std::vector<std::string> out = run.states;
    for (const std::string& line : run.log()) out.push_back(line);
    return out;
}

// Plays the same session as script lines.
std::vector<std::string> play_by_script(const Session& session, const char* scene, int level) {
    LevelRun run(scene, level);
    ScriptRunner runner(run.engine);
    std::string script;
    auto flush = [&] {
        const ScriptResult result = runner.run(script);
        EXPECT_TRUE(result.ok) << result.message;
        script.clear();
    };
    for (const Step& step : session.steps) {
        char line[64];
        switch (step.kind) {
            case Step::Down: script += "key " + step.key + " down\n"; break;
            case Step::Up: script += "key " + step.key + " up\n"; break;
            case Step::Pad:
                std::snprintf(line, sizeof line, "pad %g %g\n", static_cast<double>(step.h), static_cast<double>(step.v));
                script += line;
                break;
            case Step::Wait: script += "frames " + std::to_string(step.frames) + "\n"; break;
            case Step::Check:
                flush();
                SCOPED_TRACE("script: " + step.label);
                step.check(run.engine, run.memo);
                run.states.push_back(step.label + "\n" + state(run.engine));
                break;
        }
    }
    flush();
    std::vector<std::string> out = run.states;
    for (const std::string& line : run.log()) out.push_back(line);
    return out;
}

// ---- The city, form by form ----------------------------------------------------------------

struct Keys {
    std::vector<std::string> steer;  // held one after another (none: the controller's stick)
    std::string fire, weapon, weapon2, change, fly, hover, pause, resume, back;
};

// Every row of the key table in the form the player is in, with the keyboard (0) or the
// controller (1).
void play_form(Session& s, const std::string& form, int way) {
    const Keys keys = way == 0 ? Keys{{"up", "left", "down", "right"}, "space", "f", "ctrl", "q", "t", "h", "p", "p", "escape"}
                               : Keys{{"w", "a", "s", "d"}, "pad_a", "pad_x", "", "pad_leftshoulder", "pad_y",
                                      "pad_leftstick", "pad_start", "pad_start", "pad_back"};
    const std::string at = form + std::to_string(way);
    s.check(at + ": in the form", [form](Engine& e, Memo& m) {
        GameObject* f = current_form(e);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name(), form);
        // Back on the quay facing north, at the height it is at: each form's flight then
        // stays inside the map, whose edges fail the level for every form.
        const Vector3 at = f->transform()->position();
        f->transform()->set_position({3.0f, at.y, 2.0f});
        f->transform()->set_euler_angles({0.0f, 0.0f, 0.0f});
        m.at["before steering"] = f->transform()->position();
    });
    // Steer: forwards, then a little each other way; then the controller's stick.
    s.hold(keys.steer[0], 30);
    for (size_t i = 1; i < keys.steer.size(); ++i) s.hold(keys.steer[i], 6);
    if (way == 1) {
        s.pad(0.0f, 1.0f);
        s.wait(10);
        s.pad(-1.0f, 0.0f);
        s.wait(5);
        s.pad(0.0f, 0.0f);
    }
    s.wait(30);
    s.check(at + ": steered", [](Engine& e, Memo& m) {
        const Vector3 moved = current_form(e)->transform()->position() - m.at["before steering"];
        EXPECT_GT(std::hypot(moved.x, moved.z), 0.5f) << "moved on the ground";
    });

    s.tap(keys.fire);
    s.check(at + ": a rocket flies", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "Rocket")); });

    s.down(keys.weapon);
    s.wait(10);
    if (!keys.weapon2.empty()) {
        s.down(keys.weapon2);
        s.up(keys.weapon);
        s.wait(5);
    }
    s.check(at + ": the weapon fires while held", [](Engine& e, Memo&) {
        EXPECT_TRUE(weapons()->firing());
        EXPECT_TRUE(e.log().contains("firebuttonin"));
    });
    s.up(keys.weapon2.empty() ? keys.weapon : keys.weapon2);
    s.check(at + ": let go", [](Engine&, Memo& m) {
        EXPECT_FALSE(weapons()->firing());
        m.number["weapon"] = weapons()->CurrentWeapon;
    });
    s.tap(keys.change);
    s.check(at + ": the next weapon", [](Engine&, Memo& m) {
        EXPECT_EQ(weapons()->CurrentWeapon, (m.number["weapon"] + 1) % 4);
    });

    // Pause and resume by the pause key; the back key pauses too.
    s.tap(keys.pause);
    s.check(at + ": paused", [](Engine& e, Memo&) {
        EXPECT_TRUE(shown(e, "PausePanel"));
        EXPECT_EQ(e.time_scale(), 0.0f);
    });
    s.tap(keys.resume);
    s.check(at + ": resumed", [form](Engine& e, Memo&) {
        EXPECT_FALSE(shown(e, "PausePanel"));
        EXPECT_EQ(e.time_scale(), 1.0f);
        if (form == "car") {
            EXPECT_TRUE(shown(e, "btn_accelerate")) << "the pedals are back";
        }
    });
    s.tap(keys.back);
    s.check(at + ": paused by the back key", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "PausePanel")); });
    s.tap(keys.back);
    s.check(at + ": the back key does nothing while paused", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "PausePanel")); });
    s.tap(keys.resume);

    // Take off, hover once the climb is over, steer in the air, land.
    s.tap(keys.fly);
    s.wait(130);
    s.check(at + ": flying", [](Engine& e, Memo&) {
        EXPECT_TRUE(RunState::of(e).player.flymode);
        EXPECT_TRUE(shown(e, "btn_landing"));
    });
    s.tap(keys.hover);
    s.hold(keys.steer[1], 10);  // banks the form
    s.check(at + ": hovering", [](Engine& e, Memo& m) { m.at["hovering"] = current_form(e)->transform()->position(); });
    s.wait(10);
    s.check(at + ": no forward motion", [](Engine& e, Memo& m) {
        // Cruising covers 7 to 10 units in these 10 frames; a hovering body only drifts.
        const Vector3 moved = current_form(e)->transform()->position() - m.at["hovering"];
        EXPECT_LT(std::hypot(moved.x, moved.z), 0.5f);
    });
    s.tap(keys.fly);
    s.wait(150);
    s.check(at + ": landed upright", [](Engine& e, Memo&) {
        EXPECT_FALSE(RunState::of(e).player.flymode);
        EXPECT_TRUE(shown(e, "btn_takeoff"));
        const Vector3 up = current_form(e)->transform()->up();
        EXPECT_GT(up.y, 0.9998f);
    });
}

// The city at level index 5 (the helicopter and the plane are open), every form twice.
Session city_session() {
    Session s;
    s.wait(180);  // the briefing comes after about 3 s
    s.check("briefing", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "BriefingDialog")); });
    s.tap("return");
    s.check("mission started", [](Engine& e, Memo&) {
        EXPECT_FALSE(shown(e, "BriefingDialog"));
        EXPECT_TRUE(shown(e, "GameControls"));
    });
    s.tap("f11");  // the window's own: no command, nothing in the game
    play_form(s, "robot", 0);
    // The form keys, each once: robot, car, bike, helicopter, plane and back, twice round.
    const struct {
        const char* key;
        const char* form;
        int way;
    } tour[] = {{"2", "car", 0},        {"pad_down", "bike", 1},         {"4", "helicopter", 0},
                {"pad_rightshoulder", "plane", 1}, {"1", "robot", 1},           {"pad_right", "car", 1},
                {"3", "bike", 0},        {"pad_left", "helicopter", 1},    {"5", "plane", 0},
                {"pad_up", "robot", 0}};
    for (const auto& stop : tour) {
        s.tap(stop.key);
        s.wait(240);
        play_form(s, stop.form, stop.way);
    }
    s.check("end", [](Engine& e, Memo&) {
        EXPECT_FALSE(shown(e, "FailPanel"));
        EXPECT_FALSE(shown(e, "PausePanel"));
    });
    return s;
}

TEST(KeysPlay, ALevelPlayedByKeysEndsTheSameThroughTheWindowAndAScript) {
    const Session session = city_session();
    std::set<std::pair<std::string, std::string>> pressed;
    const std::vector<std::string> by_device = play_by_device(session, SceneList::CityLevel, 5, &pressed);
    const std::vector<std::string> by_script = play_by_script(session, SceneList::CityLevel, 5);
    ASSERT_EQ(by_device.size(), by_script.size());
    for (size_t i = 0; i < by_device.size(); ++i) ASSERT_EQ(by_device[i], by_script[i]) << "at " << i;

    // Every row of the key table in every form (the form keys and the dialog's confirm key
    // do not depend on the form; the full-screen key is the window's; the menu rows are the
    // menus' chosen button's, which a level being played has not).
    auto menu_row = [](const ControlRow& row) {
        return row.action == DeviceAction::MenuMove || row.action == DeviceAction::MenuPress ||
               row.action == DeviceAction::MenuBack;
    };
    for (const char* form : {"robot", "car", "bike", "helicopter", "plane"}) {
        for (const ControlRow& row : control_table()) {
            if (row.action == DeviceAction::Form || row.action == DeviceAction::Confirm ||
                row.action == DeviceAction::FullScreen || menu_row(row))
                continue;
            bool any = false;
            for (const auto* list : {&row.keys, &row.buttons})
                for (KeyCode key : *list) any = any || pressed.count({form, key_name(key)});
            EXPECT_TRUE(any) << row.what << " in the " << form;
        }
    }
    // And every key and button of the table somewhere.
    std::set<std::string> keys;
    for (const auto& [form, key] : pressed) keys.insert(key);
    for (const ControlRow& row : control_table())
        for (const auto* list : {&row.keys, &row.buttons})
            for (KeyCode key : *list)
                if (!menu_row(row)) {
                    EXPECT_TRUE(keys.count(key_name(key))) << key_name(key);
                }
}

// The confirm key leads on from the dialogs: the briefing's Start, then Retry when time is up.
TEST(KeysPlay, TheConfirmKeyStartsTheMissionAndRetriesAfterTimeUp) {
    Session s;
    s.wait(180);
    s.tap("pad_a");  // no fire button is shown yet: the controller's A starts the mission
    s.check("started", [](Engine& e, Memo&) {
        EXPECT_FALSE(shown(e, "BriefingDialog"));
        EXPECT_TRUE(shown(e, "timebg"));
    });
    s.wait(21 * 60);
    s.check("time up", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "TimesUpPanel")); });
    s.tap("return");
    s.wait(180);
    s.check("the level again", [](Engine& e, Memo&) {
        EXPECT_FALSE(shown(e, "TimesUpPanel"));
        EXPECT_TRUE(shown(e, "BriefingDialog"));
        EXPECT_TRUE(e.log().contains("Analytics: logLevelStarted:GP_Fail_Restart:12"));
    });
    s.tap("return");
    s.check("started again", [](Engine& e, Memo&) { EXPECT_TRUE(shown(e, "GameControls")); });
    const std::vector<std::string> by_device = play_by_device(s, SceneList::CityLevel, 12);
    const std::vector<std::string> by_script = play_by_script(s, SceneList::CityLevel, 12);
    EXPECT_EQ(by_device, by_script);
}

}  // namespace
