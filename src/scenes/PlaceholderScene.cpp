/*
 * Builds a simple screen out of UI objects and keeps its one changing text current. The builder
 * lays out canvas, panel, labels and buttons first, then puts the behaviour on the canvas and
 * hands it the level label. From then on the behaviour reads the level index from the engine's
 * RunState each update, while a button press goes straight to the callback its caller supplied.
 */
#include "scenes/PlaceholderScene.h"

#include "platform/core/log.h"
#include "platform/systems/ui.h"
#include "state/RunState.h"
#include "platform/scene/facades.h"

namespace {
constexpr float kButtonWidth = 320.0f;
constexpr float kButtonHeight = 60.0f;
constexpr float kButtonGap = 16.0f;

// Lays a strip across the full width of the parent, y below its top edge: the anchors span the
// width, so a size_delta x of 0 adds nothing to it. The height is 1.5 times the font size, so size
// 24 at y 110 takes 110 to 146 and clears a label at 150.
Text* add_label(GameObject* parent, const std::string& name, const std::string& text, float y, int font_size) {
    GameObject* object = GameObject::create(name, parent);
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = {0.0f, 0.0f};
    rect->anchor_max = {1.0f, 0.0f};
    rect->pivot = {0.5f, 0.0f};
    rect->anchored_position = {0.0f, y};
    rect->size_delta = {0.0f, static_cast<float>(font_size) * 1.5f};
    auto* label = object->add_component<Text>();
    label->text = text;
    label->font_size = font_size;
    return label;
}
}  // namespace

void PlaceholderScene::awake() { update(); }

void PlaceholderScene::start() { Debug::log("Placeholder scene " + scene_name + " started"); }

void PlaceholderScene::update() {
    // A null level_text means the scene was built without a level label, and nothing is written.
    if (level_text) level_text->text = "Level index " + std::to_string(RunState::of(engine()).level.CurrLevelIndex);
}

void build_placeholder_scene(const std::string& scene_name, const std::vector<PlaceholderButton>& buttons,
                             bool show_level) {
    GameObject* canvas = GameObject::create("Canvas");
    auto* canvas_rect = canvas->add_component<RectTransform>();
    canvas_rect->anchor_min = {0.0f, 0.0f};
    canvas_rect->anchor_max = {1.0f, 1.0f};
    canvas_rect->size_delta = {0.0f, 0.0f};

    GameObject* panel = GameObject::create("Panel", canvas);
    auto* panel_rect = panel->add_component<RectTransform>();
    panel_rect->anchor_min = {0.0f, 0.0f};
    panel_rect->anchor_max = {1.0f, 1.0f};
    panel_rect->size_delta = {0.0f, 0.0f};
    panel->add_component<Image>()->color = {0.15f, 0.18f, 0.24f, 1.0f};

    add_label(panel, "Title", scene_name, 40.0f, 48);
    add_label(panel, "Note", kPlaceholderNote, 110.0f, 24);
    // Starts empty; the behaviour's awake() fills it in.
    Text* level_text = show_level ? add_label(panel, "Level", "", 150.0f, 24) : nullptr;

    // A centred column of buttons, top to bottom in the given order.
    const float column = static_cast<float>(buttons.size()) * (kButtonHeight + kButtonGap) - kButtonGap;
    // y is the centre of the first button, and the column's middle sits 60 below the panel's. Two
    // buttons make a column of 136, so their centres are at 22 and 98.
    float y = -column / 2.0f + kButtonHeight / 2.0f + 60.0f;
    for (const PlaceholderButton& spec : buttons) {
        GameObject* object = GameObject::create(spec.name, panel);
        auto* rect = object->add_component<RectTransform>();
        rect->anchored_position = {0.0f, y};
        rect->size_delta = {kButtonWidth, kButtonHeight};
        object->add_component<Image>()->color = {0.35f, 0.55f, 0.85f, 1.0f};
        auto* button = object->add_component<Button>();
        // An empty std::function throws when called, so a button without a callback gets no
        // listener and does nothing when pressed.
        if (spec.on_click) button->add_listener(spec.on_click);
        Text* label = add_label(object, "Label", spec.label, 0.0f, 28);
        // add_label made a strip along the top; these anchors stretch it over the whole button
        // instead. Its position is already 0, so it stays centred.
        auto* label_rect = label->get_component<RectTransform>();
        label_rect->anchor_min = {0.0f, 0.0f};
        label_rect->anchor_max = {1.0f, 1.0f};
        label_rect->pivot = {0.5f, 0.5f};
        label_rect->size_delta = {0.0f, 0.0f};
        y += kButtonHeight + kButtonGap;
    }

    auto* scene = canvas->add_component<PlaceholderScene>();
    scene->scene_name = scene_name;
    scene->level_text = level_text;
}
