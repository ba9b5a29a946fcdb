#pragma once
// On the transformation animation robot: starts and ends its transformation animation
// through the animator bool "start".

#include "platform/systems/animator.h"
#include "platform/scene/behaviour.h"

class Tranformationplayer : public Behaviour {
public:
    void start() override;
    void play_transformation();  // "start" = true
    void off_transformation();   // "start" = false

private:
    Animator* animator();

    Ref<Animator> anim;
};
