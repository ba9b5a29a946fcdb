#include "platform/scene/component_registry.h"

#include "platform/scene/behaviour.h"

size_t ComponentRegistry::next_list_id() {
    static size_t count = 0;
    return count++;
}

void ComponentRegistry::place(Component* component, size_t list, size_t index) {
    component->list_ = static_cast<uint32_t>(list);
    component->list_index_ = static_cast<uint32_t>(index);
}

void ComponentRegistry::renumber(Component* component, size_t index) {
    component->list_index_ = static_cast<uint32_t>(index);
}

void ComponentRegistry::remove(Component* component) {
    if (component->list_ == kUnlisted) return;
    List& list = *lists_[component->list_];
    if (list.holes) list.compact();  // so the place it remembers is right
    list.erase_place(component->list_index_);
    ++list.revision;
    component->list_ = kUnlisted;
}

void ComponentRegistry::remove_later(Component* component) {
    if (component->list_ == kUnlisted) return;
    List& list = *lists_[component->list_];
    list.clear_place(component->list_index_);
    if (!list.holes || component->list_index_ < list.first_hole) list.first_hole = component->list_index_;
    list.holes = true;
    ++list.revision;
    component->list_ = kUnlisted;
}

void ComponentRegistry::compact() {
    for (const auto& list : lists_)
        if (list && list->holes) list->compact();
}
