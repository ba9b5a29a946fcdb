/*
 * Two joystick listeners keep a character's animation and a footstep source in step with a stick.
 * Enabling registers their move and release handlers with the engine's joystick events, and
 * disabling or destroying removes them. A handler looks at the stick's name and at the run's
 * flymode flag before it changes the ground animation or the sound. The soundcheck flag is shared
 * by the move and release handlers, so a walk gives one start and one stop however many move
 * events it brings. The animation component is looked up on demand and then kept.
 */
#include "player/JoystickAnimation.h"

#include "player/RoboTransformControler.h"
#include "state/RunState.h"

namespace {
constexpr float kFootstepVolume = 0.1f;

// Starts the footstep loop. The volume goes on before play so the loop starts at it.
void start_footsteps(AudioSource* source, const AudioClip* clip) {
    if (!source) return;
    source->clip = clip;
    source->loop = true;
    source->volume = kFootstepVolume;
    source->play();
}

// The clip is dropped as well as stopped, so the source holds none between walks; start_footsteps
// assigns it again each time.
void stop_footsteps(AudioSource* source) {
    if (!source) return;
    source->stop();
    source->clip = nullptr;
}
}  // namespace

// ---- JoyStickHandler ---------------------------------------------------------------------

void JoyStickHandler::start() {
    anim = get_component<Animator>();
    soundcheck = true;
}

// Events can reach a behaviour enabled earlier in the same frame, before its start.
Animator* JoyStickHandler::animator() {
    if (!anim.get()) anim = get_component<Animator>();
    return anim.get();
}

void JoyStickHandler::on_enable() {
    JoystickEvents::of(engine()).on_move.add(this, &JoyStickHandler::On_JoystickMove);
    JoystickEvents::of(engine()).on_move_end.add(this, &JoyStickHandler::On_JoystickMoveEnd);
}

void JoyStickHandler::on_disable() {
    JoystickEvents::of(engine()).on_move.remove(this, &JoyStickHandler::On_JoystickMove);
    JoystickEvents::of(engine()).on_move_end.remove(this, &JoyStickHandler::On_JoystickMoveEnd);
}

// The event lists were given this object's own address, so the handlers have to be out of them
// before the object goes.
void JoyStickHandler::on_destroy() { on_disable(); }

void JoyStickHandler::update() {
    // Set every frame, so the pose also follows a take-off or landing made by button, when no
    // joystick event arrives.
    if (Animator* a = animator()) a->set_bool("flymode", RunState::of(engine()).player.flymode);
}

void JoyStickHandler::On_JoystickMove(const JoystickMove& move) {
    if (move.joystick_name != "playerjoystick") return;
    Animator* a = animator();
    // In flight only the pose flag is written: the walk direction keeps its last values and the
    // footsteps are not started.
    if (RunState::of(engine()).player.flymode) {
        if (a) a->set_bool("flymode", true);
        return;
    }
    if (a) a->set_bool("flymode", false);
    // Only the first move event of a walk gets past this check; later ones find soundcheck true
    // and leave the running loop alone.
    if (!soundcheck) {
        start_footsteps(audio.get(), footstepsound);
        soundcheck = true;
    }
    if (a) {
        a->set_float("horizontal", move.h);
        a->set_float("vertical", move.v);
    }
}

void JoyStickHandler::On_JoystickMoveEnd(const JoystickMove& move) {
    Animator* a = animator();
    if (move.joystick_name == "playerjoystick") {
        if (RunState::of(engine()).player.flymode) return;
        if (a) a->set_bool("flymode", false);
        if (soundcheck) {
            stop_footsteps(audio.get());
            soundcheck = false;
        }
        if (a) {
            // The release event's own axis values are written, not a fixed zero.
            a->set_float("horizontal", move.h);
            a->set_float("vertical", move.v);
        }
        return;
    }
    // Reached for the release of a differently named joystick: it restates the fly pose in flight
    // and changes nothing on the ground.
    if (RunState::of(engine()).player.flymode && a) a->set_bool("flymode", true);
}

// ---- LeopardJoyStick ---------------------------------------------------------------------

void LeopardJoyStick::start() {
    anim = charac.get() ? charac->get_component<Animation>() : nullptr;
    soundcheck = true;
}

// Retries while the reference is empty, so a model assigned to charac after start is still picked
// up. Without a model the result is nullptr, and the callers skip the clip but still handle the
// footsteps.
Animation* LeopardJoyStick::animation() {
    if (!anim.get() && charac.get()) anim = charac->get_component<Animation>();
    return anim.get();
}

void LeopardJoyStick::on_enable() {
    JoystickEvents::of(engine()).on_move.add(this, &LeopardJoyStick::On_JoystickMove);
    JoystickEvents::of(engine()).on_move_end.add(this, &LeopardJoyStick::On_JoystickMoveEnd);
}

void LeopardJoyStick::on_disable() {
    JoystickEvents::of(engine()).on_move.remove(this, &LeopardJoyStick::On_JoystickMove);
    JoystickEvents::of(engine()).on_move_end.remove(this, &LeopardJoyStick::On_JoystickMoveEnd);
}

void LeopardJoyStick::on_destroy() { on_disable(); }

void LeopardJoyStick::On_JoystickMove(const JoystickMove& move) {
    // The name and the flight state are tested together, before the clip or the loop is touched.
    if (move.joystick_name != "player2joystick" || RunState::of(engine()).player.flymode) return;
    if (Animation* a = animation()) a->play("run");
    if (!soundcheck) {
        start_footsteps(audio.get(), footstepsound);
        soundcheck = true;
    }
}

void LeopardJoyStick::On_JoystickMoveEnd(const JoystickMove& move) {
    if (move.joystick_name != "player2joystick" || RunState::of(engine()).player.flymode) return;
    if (Animation* a = animation()) a->play("idleffff");
    if (soundcheck) {
        stop_footsteps(audio.get());
        soundcheck = false;
    }
}
