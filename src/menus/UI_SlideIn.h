#pragma once
// A panel that slides in from one side of the screen each time it is enabled and eases onto
// the place the scene gave it. Screen y points down here, so "from the bottom" starts one
// screen height further down (+y) and CloseWindow's raised target lies above the screen (-y).

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

class UI_SlideIn : public Behaviour {
public:
    SlideType slideType = SlideType::FromBottom;
    Ref<RectTransform> rectObject;  // the panel's rectangle, taken from its object when created
    Vector2 anchoredPosition{0.0f};  // where the panel comes to rest
    Vector2 startingPosition{0.0f};  // where it is now
    float smooth = 0.0f;             // share of the way eased each frame, 0..1 (0: it stays put)

    void awake() override;      // takes the rectangle and its place
    void on_enable() override;  // OpenWindow
    void update() override;     // one easing step

    // Puts the panel one screen width or height off its side, from where it eases in.
    void OpenWindow();
    // Raises the target above the screen (1.25 screen heights); a vertically sliding panel
    // eases out of view. The panel stays active.
    void CloseWindow();
};

// 3t^2 - 2t^3 of t clamped to 0..1, as the share of the way from from to to.
float smoothstep(float from, float to, float t);
