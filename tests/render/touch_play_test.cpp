// A level played with fingers only, as on a phone: one thumb holds the on-screen stick while
// another holds fire and a third finger changes the form. The same touches go once through
// the window's device path (SDL finger events into DeviceInput, one command a frame) and once
// as a script's touch lines; both runs must pass the same checks and end in the same state.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "combat/WeaponController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/sdl/device_input.h"
#include "platform/systems/input_command.h"
#include "platform/standins/joystick.h"
#include "platform/systems/ui.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

constexpr float kWidth = 1280.0f, kHeight = 720.0f;

GameObject* current_form() {
    GameObject* controls = GameObject::find_with_tag("controls");
    RoboTransformControler* c = controls ? controls->get_component<RoboTransformControler>() : nullptr;
    return c ? c->current_obj.get() : nullptr;
}

WeaponController* weapons() {
    GameObject* controls = GameObject::find_with_tag("controls");
    return controls ? controls->get_component<WeaponController>() : nullptr;
}

Joystick* stick(Engine& engine) {
    GameObject* object = find_scene_object(engine, "playerjoystick", true);
    return object ? object->get_component<Joystick>() : nullptr;
}

// Whole screen pixels of a point of the active object name's rectangle: (0.5, 0.5) its middle.
Vector2 on(Engine& engine, const std::string& name, Vector2 fraction = {0.5f, 0.5f}) {
    GameObject* object = find_scene_object(engine, name, true);
    const RectTransform* rect = object ? object->get_component<RectTransform>() : nullptr;
    if (!rect) {
        ADD_FAILURE() << "no active " << name;
        return Vector2(0.0f);
    }
    const Rect r = rect->screen_rect();
    return {std::round(r.x + r.width * fraction.x), std::round(r.y + r.height * fraction.y)};
}

struct Memo {
    Vector3 at{0.0f};
};

struct Step {
    enum Kind { Touch, Wait, Check } kind = Wait;
    int finger = 0;
    PointerPhase phase = PointerPhase::Down;
    std::string target;  // Touch: the object touched
    Vector2 fraction{0.5f, 0.5f};
    int frames = 0;
    std::string label;  // Check
    std::function<void(Engine&, Memo&)> check;
};

struct Session {
    std::vector<Step> steps;
    void touch(int finger, PointerPhase phase, const std::string& target, Vector2 fraction = {0.5f, 0.5f}) {
        Step& s = add(Step::Touch);
        s.finger = finger;
        s.phase = phase;
        s.target = target;
        s.fraction = fraction;
    }
    void tap(int finger, const std::string& target) {
        touch(finger, PointerPhase::Down, target);
        touch(finger, PointerPhase::Up, target);
    }
    void wait(int frames) { add(Step::Wait).frames = frames; }
    void check(const std::string& label, std::function<void(Engine&, Memo&)> check) {
        Step& s = add(Step::Check);
        s.label = label;
        s.check = std::move(check);
    }

private:
    Step& add(Step::Kind kind) {
        steps.emplace_back();
        steps.back().kind = kind;
        return steps.back();
    }
};

// What a run looks like at a check, as text, so the two runs compare line by line.
std::string state(Engine& engine) {
    std::string out = "scene " + engine.active_scene_name() + "\n";
    if (GameObject* form = current_form()) {
        const Vector3 p = form->transform()->position(), e = form->transform()->euler_angles();
        char line[200];
        std::snprintf(line, sizeof line, "%s at %.3f %.3f %.3f turned %.2f\n", form->name().c_str(), p.x, p.y, p.z, e.y);
        out += line;
    }
    if (WeaponController* w = weapons()) out += w->firing() ? "firing\n" : "not firing\n";
    if (Joystick* s = stick(engine)) out += "stick " + std::to_string(s->axis_x()) + " " + std::to_string(s->axis_y()) + "\n";
    return out;
}

struct LevelRun {
    LevelRun() {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        register_build_list(engine);
        RunState::of(engine).level.CurrLevelIndex = 5;  // the helicopter is open
        engine.load_scene_now(SceneList::CityLevel);
    }
    Engine engine{60};
    Memo memo;
    std::vector<std::string> states;
    void check(const Step& step) {
        step.check(engine, memo);
        states.push_back(step.label + "\n" + state(engine));
    }
};

std::vector<std::string> play_by_device(const Session& session) {
    LevelRun run;
    DeviceInput device;
    CommandPacer pacer;
    const Vector2 screen{kWidth, kHeight};
    auto frame = [&] {
        pacer.begin_frame(run.engine);
        run.engine.step();
    };
    for (const Step& step : session.steps) {
        if (step.kind == Step::Touch) {
            // As SDL gives a finger: the device's own id and a place in fractions of the window.
            const Vector2 at = on(run.engine, step.target, step.fraction);
            SDL_Event e{};
            e.type = step.phase == PointerPhase::Down ? SDL_FINGERDOWN : step.phase == PointerPhase::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 1000 + step.finger * 7;
            e.tfinger.x = at.x / kWidth;
            e.tfinger.y = at.y / kHeight;
            device.handle(e, screen, screen, pacer);
            frame();
        } else if (step.kind == Step::Wait) {
            for (int i = 0; i < step.frames; ++i) frame();
        } else {
            SCOPED_TRACE("device: " + step.label);
            run.check(step);
        }
    }
    return run.states;
}

std::vector<std::string> play_by_script(const Session& session) {
    LevelRun run;
    ScriptRunner runner(run.engine);
    for (const Step& step : session.steps) {
        std::string line;
        if (step.kind == Step::Touch) {
            const Vector2 at = on(run.engine, step.target, step.fraction);
            const char* phase = step.phase == PointerPhase::Down ? "down" : step.phase == PointerPhase::Up ? "up" : "move";
            char text[96];
            std::snprintf(text, sizeof text, "touch %s %d %g %g", phase, step.finger, static_cast<double>(at.x),
                          static_cast<double>(at.y));
            line = text;
        } else if (step.kind == Step::Wait) {
            line = "frames " + std::to_string(step.frames);
        } else {
            SCOPED_TRACE("script: " + step.label);
            run.check(step);
            continue;
        }
        const ScriptResult result = runner.run(line);
        EXPECT_TRUE(result.ok) << result.message;
    }
    return run.states;
}

float moved_on_the_ground(const Memo& m) {
    const Vector3 d = current_form()->transform()->position() - m.at;
    return std::hypot(d.x, d.z);
}

Session fingers_session() {
    Session s;
    s.wait(180);  // the briefing
    s.tap(0, "btn_StartMission");
    s.check("mission started", [](Engine& e, Memo& m) {
        ASSERT_NE(current_form(), nullptr);
        EXPECT_EQ(current_form()->name(), "robot");
        EXPECT_NE(find_scene_object(e, "btn_weaponfire", true), nullptr);
        // On the quay facing north, with room to drive round in circles.
        Transform* t = current_form()->transform();
        t->set_position({3.0f, t->position().y, 2.0f});
        t->set_euler_angles({0.0f, 0.0f, 0.0f});
        m.at = t->position();
    });
    // The left thumb takes the stick and pushes it up and to the right; the right thumb holds fire.
    s.touch(0, PointerPhase::Down, "playerjoystick");
    s.touch(0, PointerPhase::Move, "playerjoystick", {0.7f, 0.3f});
    s.touch(0, PointerPhase::Move, "playerjoystick", {0.8f, 0.2f});
    s.touch(1, PointerPhase::Down, "btn_weaponfire");
    s.wait(30);
    s.check("the robot moves and fires at once", [](Engine& e, Memo& m) {
        ASSERT_NE(stick(e), nullptr);
        EXPECT_TRUE(stick(e)->touched());
        EXPECT_GT(stick(e)->axis_x(), 0.3f);
        EXPECT_GT(stick(e)->axis_y(), 0.3f);
        EXPECT_TRUE(weapons()->firing());
        EXPECT_TRUE(e.log().contains("firebuttonin"));
        EXPECT_GT(moved_on_the_ground(m), 0.5f);
    });
    // A third finger taps the helicopter's button while both thumbs stay down (the car and the
    // bike drive by pedals instead of the stick).
    s.tap(2, "btn_helicopter");
    s.wait(240);
    // The stick is hidden while the form changes and comes back centred: the thumb takes it
    // again. Fire was held all along.
    s.check("the helicopter, still firing", [](Engine& e, Memo&) {
        EXPECT_EQ(current_form()->name(), "helicopter");
        ASSERT_NE(stick(e), nullptr);
        EXPECT_FALSE(stick(e)->touched());
        EXPECT_TRUE(weapons()->firing());
    });
    s.touch(0, PointerPhase::Up, "playerjoystick", {0.8f, 0.2f});
    s.touch(0, PointerPhase::Down, "playerjoystick", {0.8f, 0.2f});
    s.check("the thumb back on the stick", [](Engine& e, Memo& m) {
        EXPECT_TRUE(stick(e)->touched());
        m.at = current_form()->transform()->position();
    });
    s.wait(30);
    s.check("the helicopter moves and fires at once", [](Engine&, Memo& m) {
        EXPECT_GT(moved_on_the_ground(m), 0.5f);
        EXPECT_TRUE(weapons()->firing());
    });
    // The right thumb slides off fire: the firing stops, the stick is still held.
    s.touch(1, PointerPhase::Move, "btn_weaponfire", {-1.0f, 0.5f});
    s.check("slid off fire", [](Engine& e, Memo&) {
        EXPECT_FALSE(weapons()->firing());
        ASSERT_NE(stick(e), nullptr);
        EXPECT_TRUE(stick(e)->touched());
    });
    s.touch(1, PointerPhase::Up, "btn_weaponfire", {-1.0f, 0.5f});
    s.touch(0, PointerPhase::Up, "playerjoystick", {0.8f, 0.2f});
    s.check("let go", [](Engine& e, Memo&) {
        ASSERT_NE(stick(e), nullptr);
        EXPECT_FALSE(stick(e)->touched());
        EXPECT_FALSE(weapons()->firing());
        EXPECT_FALSE(find_scene_object(e, "FailPanel", true));
    });
    return s;
}

TEST(TouchPlay, OneThumbSteersWhileOthersFireAndChangeFormThroughTheWindowAndAScript) {
    const Session session = fingers_session();
    const std::vector<std::string> by_device = play_by_device(session);
    const std::vector<std::string> by_script = play_by_script(session);
    ASSERT_EQ(by_device.size(), by_script.size());
    for (size_t i = 0; i < by_device.size(); ++i) EXPECT_EQ(by_device[i], by_script[i]) << "at " << i;
}

}  // namespace
