#include "scenes/SettingsLayout.h"

#include <string>

#include "platform/systems/ui.h"
#include "scenes/SettingsPanel.h"

namespace {

// The columns' places, wide and narrow, in the box's layout units from its top centre.
constexpr float kWideGeneralX = -360.0f, kWideGeneralTop = 80.0f, kWideGeneralStep = 62.0f;
constexpr float kNarrowGeneralTop = 70.0f, kNarrowGeneralStep = 56.0f;
constexpr float kWideBindTop = 70.0f, kNarrowBindTop = 480.0f, kBindStep = 29.0f;
constexpr float kNarrowNameShift = -270.0f, kNarrowButtonShift = -295.0f;
constexpr float kNarrowWidth = 620.0f, kNarrowBottom = 96.0f;  // under the last row: Default keys and Close

bool starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void move(GameObject* object, float x, float y) {
    RectTransform* rect = object->get_component<RectTransform>();
    if (!rect) return;
    rect->narrow = RectTransform::Placement{rect->anchor_min, rect->anchor_max, rect->pivot, {x, y}, rect->size_delta};
}

}  // namespace

void fit_settings_to_narrow_screens(SettingsPanel* settings) {
    GameObject* box = settings ? settings->game_object()->find_child("SettingsBox") : nullptr;
    if (!box) return;
    int rows = 0;
    for (GameObject* child : box->children()) {
        const std::string& name = child->name();
        const RectTransform* rect = child->get_component<RectTransform>();
        if (!rect) continue;
        const Vector2 at = rect->anchored_position;
        if (starts(name, "BindName")) {
            ++rows;
            move(child, at.x + kNarrowNameShift, at.y - kWideBindTop + kNarrowBindTop);
        } else if (starts(name, "btn_bind_")) {
            move(child, at.x + kNarrowButtonShift, at.y - kWideBindTop + kNarrowBindTop);
        } else if (name == "SettingsNote" || (starts(name, "btn_settings_") && name != "btn_settings_reset" &&
                                              name != "btn_settings_close")) {
            move(child, at.x - kWideGeneralX,
                 kNarrowGeneralTop + (at.y - kWideGeneralTop) / kWideGeneralStep * kNarrowGeneralStep);
        }
    }
    // Clear of a banner along the bottom: a little over the middle.
    const float height = kNarrowBindTop + kBindStep * static_cast<float>(rows) + kNarrowBottom;
    RectTransform* rect = box->get_component<RectTransform>();
    rect->narrow = RectTransform::Placement{rect->anchor_min, rect->anchor_max, rect->pivot, {0.0f, -50.0f}, {kNarrowWidth, height}};
}
