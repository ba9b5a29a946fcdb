/*
 * Slides a panel by keeping its current place in startingPosition and its target in
 * anchoredPosition. Enabling throws the current place off screen, and update then moves it a fixed
 * share of the remaining distance on one axis. The steps shrink as the panel nears its target.
 */
#include "menus/UI_SlideIn.h"

#include <algorithm>

float smoothstep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Slow near both ends: t 0.1 gives 0.028, 0.5 gives 0.5.
    const float s = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * s;
}

void UI_SlideIn::awake() {
    rectObject = get_component<RectTransform>();
    if (RectTransform* rect = rectObject.get()) anchoredPosition = startingPosition = rect->anchored_position;
}

void UI_SlideIn::on_enable() { OpenWindow(); }

void UI_SlideIn::OpenWindow() {
    const float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    switch (slideType) {
        case SlideType::FromBottom: startingPosition.y += height; break;
        case SlideType::FromTop: startingPosition.y -= height; break;
        case SlideType::FromLeft: startingPosition.x -= width; break;
        case SlideType::FromRight: startingPosition.x += width; break;
    }
    if (RectTransform* rect = rectObject.get()) rect->anchored_position = startingPosition;
}

void UI_SlideIn::update() {
    if (slideType == SlideType::FromLeft || slideType == SlideType::FromRight)
        startingPosition.x = smoothstep(startingPosition.x, anchoredPosition.x, smooth);
    else
        startingPosition.y = smoothstep(startingPosition.y, anchoredPosition.y, smooth);
    if (RectTransform* rect = rectObject.get()) rect->anchored_position = startingPosition;
}

void UI_SlideIn::CloseWindow() { anchoredPosition.y = -1.25f * static_cast<float>(Screen::height()); }
