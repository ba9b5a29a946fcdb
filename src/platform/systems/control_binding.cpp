#include "platform/systems/control_binding.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<ControlBinding*>& bindings() {
    static std::vector<ControlBinding*> list;
    return list;
}
}  // namespace

ControlBinding::ControlBinding() { bindings().push_back(this); }
ControlBinding::~ControlBinding() { std::erase(bindings(), this); }

Button* ControlBinding::find(DeviceAction action, int number) {
    for (ControlBinding* binding : bindings()) {
        if (binding->action != action || (action == DeviceAction::Form && binding->number != number)) continue;
        GameObject* object = binding->game_object();
        if (!object || !object->active_in_hierarchy() || object->removal_pending()) continue;
        Button* button = object->get_component<Button>();
        if (button && button->interactable && button->is_active_and_enabled()) return button;
    }
    return nullptr;
}

ControlBinding* bind_control(GameObject* button_object, DeviceAction action, int number) {
    auto* binding = button_object->add_component<ControlBinding>();
    binding->action = action;
    binding->number = number;
    return binding;
}
