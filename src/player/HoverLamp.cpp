/*
 * Repaints the caption and the face, each optional, every frame from the hub's hover state.
 */
#include "player/HoverLamp.h"

#include "player/RoboTransformControler.h"

void HoverLamp::start() {
    // Saved before update first overwrites it, so the off look can return.
    if (Image* image = face.get()) unlit_ = image->color;
    if (Text* text = caption.get()) unlit_caption_ = text->color;
}

void HoverLamp::update() {
    const RoboTransformControler* controller = hub.get();
    // A missing hub counts as not hovering.
    const bool on = controller && controller->hovering();
    if (Text* text = caption.get()) {
        text->text = on ? "Hover on" : "Hover off";
        text->color = on ? lit_caption : unlit_caption_;
    }
    if (Image* image = face.get()) image->color = on ? lit : unlit_;
}
