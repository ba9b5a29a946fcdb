/*
 * Makes the scenes' UI objects in layers: ui_element() places a rectangle, ui_label() puts a Text
 * on one, and ui_button() joins an image, a button and a caption child. link_button() relies on
 * that layout, as it finds the caption again by the child's name, "Label".
 */
#include "scenes/SceneUi.h"

GameObject* ui_element(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
                       const Vector2& size) {
    GameObject* object = GameObject::create(name, parent);
    auto* rect = object->add_component<RectTransform>();
    // With one point for both anchors and the pivot the size is fixed, and y grows downwards: {0,
    // 1} with {8, -6} lies 8 pixels in and 6 pixels up from the bottom left corner.
    rect->anchor_min = rect->anchor_max = rect->pivot = anchor;
    rect->anchored_position = position;
    rect->size_delta = size;
    return object;
}

GameObject* ui_full_screen(const std::string& name, GameObject* parent) {
    GameObject* object = GameObject::create(name, parent);
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = {0.0f, 0.0f};
    rect->anchor_max = {1.0f, 1.0f};
    // The anchors already span the parent, so a zero size_delta adds nothing to its size.
    rect->size_delta = {0.0f, 0.0f};
    return object;
}

Text* ui_label(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
               const Vector2& size, const std::string& text, int font_size) {
    auto* label = ui_element(name, parent, anchor, position, size)->add_component<Text>();
    label->text = text;
    label->font_size = font_size;
    return label;
}

Button* ui_button(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
                  const Vector2& size, const std::string& caption, int caption_size) {
    GameObject* object = ui_element(name, parent, anchor, position, size);
    object->add_component<Image>()->color = {0.2f, 0.45f, 0.8f, 0.9f};
    auto* button = object->add_component<Button>();
    Text* text = ui_label("Label", object, {0.5f, 0.5f}, {0.0f, 0.0f}, size, caption, caption_size);
    text->color = {1.0f, 1.0f, 1.0f, 1.0f};
    return button;
}

bool link_button(Button* button, const std::string& link) {
    if (!link.empty()) return true;
    button->interactable = false;
    // The face and the caption are each optional; the button is disabled either way.
    if (Image* face = button->get_component<Image>()) face->color = {0.36f, 0.37f, 0.4f, 0.85f};
    if (GameObject* label = button->game_object()->find_child("Label"))
        if (Text* caption = label->get_component<Text>()) {
            caption->text = "Not available";
            caption->color = {0.78f, 0.78f, 0.8f, 1.0f};
        }
    return false;
}
