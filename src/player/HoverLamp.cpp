#include "player/HoverLamp.h"

#include "player/RoboTransformControler.h"

void HoverLamp::start() {
    if (Image* image = face.get()) unlit_ = image->color;
}

void HoverLamp::update() {
    const RoboTransformControler* controller = hub.get();
    const bool on = controller && controller->hovering();
    if (Text* text = caption.get()) text->text = on ? "Hover on" : "Hover off";
    if (Image* image = face.get()) image->color = on ? lit : unlit_;
}
