#pragma once
// A stand-in scene: a full-screen panel with the scene's name, a note that it is a
// placeholder, and a column of buttons. It lets the program, the demo and input scripts walk
// the build list before the real menus and levels exist.
//
// Objects it makes (names are what scripts click and check):
//   Canvas / Panel / Title         Text: the scene name
//   Canvas / Panel / Note          Text: "Placeholder scene: the real one is not built yet"
//   Canvas / Panel / Level         Text: "Level index N" (level scenes only)
//   Canvas / Panel / <button name> Button, with a child "Label" Text

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

class Text;

struct PlaceholderButton {
    std::string name;              // object name, for scripts
    std::string label;             // text on the button
    std::function<void()> on_click;
};

// Writes "Placeholder scene NAME started" to the developer log when the scene starts, and
// keeps the level label up to date.
class PlaceholderScene : public Behaviour {
public:
    std::string scene_name;
    Text* level_text = nullptr;  // shows the run's level index where set

    void awake() override;  // the label is right from the scene's first frame
    void start() override;
    void update() override;
};

inline constexpr const char* kPlaceholderNote = "Placeholder scene: the real one is not built yet";

// Builds the placeholder objects into the scene being built. show_level adds the level label.
void build_placeholder_scene(const std::string& scene_name, const std::vector<PlaceholderButton>& buttons,
                             bool show_level = false);
