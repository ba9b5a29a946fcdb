#pragma once
// The hover button's look: whether the flying form is hovering (in the air with its forward
// motion stopped), shown on the button as "Hover on" on a lit face or "Hover off" on its own.

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

class RoboTransformControler;

class HoverLamp : public Behaviour {
public:
    Ref<RoboTransformControler> hub;
    Ref<Text> caption;
    Ref<Image> face;
    Color lit{0.95f, 0.68f, 0.12f, 0.95f};  // the face while hovering
    Color lit_caption{0.1f, 0.08f, 0.04f, 1.0f};  // dark on the lit face

    void start() override;   // takes the face's and caption's own colours as the ones for off
    void update() override;

private:
    Color unlit_, unlit_caption_;
};
