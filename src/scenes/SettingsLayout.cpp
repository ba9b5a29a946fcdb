#include "scenes/SettingsLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/systems/ui.h"
#include "scenes/SettingsPanel.h"

namespace {

// The columns' places, wide and narrow, in the box's layout units from its top centre.
constexpr float kWideGeneralX = -360.0f, kWideGeneralTop = 80.0f, kWideGeneralStep = 62.0f;
constexpr float kNarrowGeneralTop = 70.0f, kNarrowGeneralStep = 54.0f;
constexpr float kControlsDown = 400.0f;  // the controls go under the general settings
// The controls' columns, wide and narrow: the line's name, its two keys, its controller button.
constexpr float kNarrowNameX = -185.0f, kNarrowNameWidth = 240.0f;
constexpr float kWideColumns[] = {280.0f, 400.0f, 520.0f}, kNarrowColumns[] = {-2.0f, 116.0f, 244.0f};
constexpr float kNarrowWidth = 620.0f;
constexpr float kNarrowFoot = 120.0f;  // under the last line: the binding note, Default keys and Close

bool starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void move(RectTransform* rect, float x, float y, float width) {
    rect->narrow = RectTransform::Placement{rect->anchor_min, rect->anchor_max, rect->pivot, {x, y}, {width, rect->size_delta.y}};
}

float narrow_column(float x) {
    size_t best = 0;
    for (size_t i = 1; i < std::size(kWideColumns); ++i)
        if (std::abs(kWideColumns[i] - x) < std::abs(kWideColumns[best] - x)) best = i;
    return kNarrowColumns[best];
}

}  // namespace

void fit_settings_to_narrow_screens(SettingsPanel* settings) {
    GameObject* box = settings ? settings->game_object()->find_child("SettingsBox") : nullptr;
    if (!box) return;
    float bottom = 0.0f;
    for (GameObject* child : box->children()) {
        const std::string& name = child->name();
        RectTransform* rect = child->get_component<RectTransform>();
        if (!rect || rect->anchor_min.y != 0.0f) continue;  // the foot keeps to the bottom edge
        const Vector2 at = rect->anchored_position;
        const Vector2 size = rect->size_delta;
        if (starts(name, "BindName")) {
            move(rect, kNarrowNameX, at.y + kControlsDown, kNarrowNameWidth);
        } else if (starts(name, "btn_bind_") || starts(name, "BindNone") || starts(name, "BindHead")) {
            move(rect, narrow_column(at.x), at.y + kControlsDown, size.x);
        } else if (name == "btn_settings_page") {
            move(rect, 0.0f, at.y + kControlsDown, size.x);
        } else if (starts(name, "btn_settings_")) {
            move(rect, at.x - kWideGeneralX,
                 kNarrowGeneralTop + (at.y - kWideGeneralTop) / kWideGeneralStep * kNarrowGeneralStep, size.x);
        } else {
            continue;
        }
        bottom = std::max(bottom, rect->narrow->anchored_position.y + size.y);
    }
    for (const char* name : {"SettingsBindNote"})
        if (GameObject* note = box->find_child(name))
            if (RectTransform* rect = note->get_component<RectTransform>())
                move(rect, 0.0f, rect->anchored_position.y, kNarrowWidth - 40.0f);
    // Clear of a banner along the bottom: a little over the middle.
    RectTransform* rect = box->get_component<RectTransform>();
    rect->narrow = RectTransform::Placement{rect->anchor_min, rect->anchor_max, rect->pivot, {0.0f, -50.0f},
                                            {kNarrowWidth, bottom + kNarrowFoot}};
}
