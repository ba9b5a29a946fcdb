#pragma once
// Joystick events turned into character animation and footsteps. Neither behaviour moves
// anything: the joystick and the flight controllers do. Both hear their engine's joystick
// events only while enabled, and filter them by the joystick's name.
//
// The footstep loop starts "playing" (soundcheck true) so the first walk of a level is
// silent; from the first release on every walk starts it and every release stops it.

#include "platform/systems/animator.h"
#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/standins/joystick.h"

// The robot: walk direction on the ground ("horizontal", "vertical"), the fly pose in the
// air ("flymode"), from the joystick named "playerjoystick".
class JoyStickHandler : public Behaviour {
public:
    const AudioClip* footstepsound = nullptr;  // the footstep loop
    Ref<AudioSource> audio;                    // plays it

    void start() override;
    void on_enable() override;
    void update() override;  // "flymode" follows the run's player.flymode
    void on_disable() override;
    void on_destroy() override;

    void On_JoystickMove(const JoystickMove& move);
    void On_JoystickMoveEnd(const JoystickMove& move);

private:
    Animator* animator();

    Ref<Animator> anim;
    bool soundcheck = false;
};

// The leopard: "run" while the joystick named "player2joystick" moves, "idleffff" when it
// is let go; nothing while flying.
class LeopardJoyStick : public Behaviour {
public:
    Ref<GameObject> charac;                    // the leopard model with the clips
    const AudioClip* footstepsound = nullptr;
    Ref<AudioSource> audio;

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    void On_JoystickMove(const JoystickMove& move);
    void On_JoystickMoveEnd(const JoystickMove& move);

private:
    Animation* animation();

    Ref<Animation> anim;
    bool soundcheck = false;
};
