#pragma once
// Small UI pieces every scene builder uses. Positions are screen pixels from the anchor, a
// fraction of the parent's rectangle (the screen for a root) that is also the pivot.

#include <string>

#include "platform/scene/game_object.h"
#include "platform/systems/ui.h"

// An empty element with a RectTransform.
GameObject* ui_element(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
                       const Vector2& size);
// An element stretched over its whole parent (the screen for a root).
GameObject* ui_full_screen(const std::string& name, GameObject* parent = nullptr);
Text* ui_label(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
               const Vector2& size, const std::string& text, int font_size = 24);
// A blue button with a white caption in a child named "Label".
Button* ui_button(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
                  const Vector2& size, const std::string& caption, int caption_size = 22);
// Shows a button whose link is not configured as such: greyed, "Not available" in its
// "Label", and neither clickable nor focusable. Returns whether link is set (the button
// stays as it was then).
bool link_button(Button* button, const std::string& link);
