#pragma once
// A level with the player rig in it, stepped frame by frame: the fixture of the player tests.

#include <cmath>

#include <gtest/gtest.h>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "platform/systems/animator.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/standins/minimap.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/standins/vehicle.h"
#include "player/FlightControllers.h"
#include "player/JoystickAnimation.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "scenes/PlayerRig.h"
#include "state/RunState.h"

struct PlayerWorld {
    // Builds the rig at level index level and runs the first frame, in which it starts.
    // earlier, if given, leaves the run as a level played before this one would.
    explicit PlayerWorld(const PlayerRigOptions& options = {}, int level = 5, int fps = 60,
                         void (*earlier)(RunState&) = nullptr)
        : engine(fps) {
        RunState::of(engine).level.CurrLevelIndex = level;
        if (earlier) earlier(RunState::of(engine));
        engine.build([&] { rig = build_player_rig(options); });
        engine.step();
    }

    RoboTransformControler& hub() { return *rig.controller; }
    GameObject* current() { return rig.controller->current_obj.get(); }
    std::string currentName() { return current() ? current()->name() : std::string(); }
    GameObject* form(int index) { return rig.forms[static_cast<size_t>(index)]; }

    void frames(int n) { engine.run_frames(n); }
    // ceil(s x fps) frames, as a script's "seconds" runs.
    void seconds(double s) { engine.run_frames(static_cast<int>(std::ceil(s * engine.fps() - 1e-9))); }
    // Clicks a button; its listeners run in the next frame, which this runs.
    void click(Button* button) {
        if (!shown(button->game_object())) ADD_FAILURE() << button->game_object()->name() << " is hidden: no click";
        engine.service<UiSystem>().queue_click(button);
        engine.step();
    }
    void click(GameObject* object) { click(object->get_component<Button>()); }
    void takeOff() { click(rig.takeoffButton); }
    void land() { click(rig.landingButton); }

    // Presses the form button of name; names without a button on this rig ("truck" on a car
    // rig) go straight to the controller, between frames.
    void choose(const std::string& name) {
        for (Button* b : rig.formButtons)
            if (b->game_object()->name() == "btn_" + name) return click(b);
        hub().start_transformationto_Obj(name);
    }
    // Chooses a form and runs until every sequence is over.
    void become(const std::string& name) {
        choose(name);
        seconds(4.0);
    }

    bool shown(GameObject* object) const { return object && object->active_in_hierarchy(); }
    bool layerShown() const { return shown(rig.gameControls) && shown(rig.pauseButton) && shown(rig.timePanel); }
    bool layerHidden() const { return !shown(rig.gameControls) && !shown(rig.pauseButton) && !shown(rig.timePanel); }
    bool logged(const std::string& line) { return engine.log().contains(line); }
    size_t soundsPlayed() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, "transformsound"); }

    Engine engine;
    PlayerRig rig;
};

// Angle a folded into -180..180, for comparing Euler angles read back in 0..360.
inline float signedAngle(float a) { return math::delta_angle(0.0f, a); }
