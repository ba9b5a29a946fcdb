/*
 * Takes components off their lists by the list id and order number each carries, closing the gap
 * at once or leaving a null place for compact().
 */
#include "platform/scene/component_registry.h"

#include "platform/scene/behaviour.h"

size_t ComponentRegistry::next_list_id() {
    static size_t count = 0;
    return count++;
}

void ComponentRegistry::place(Component* component, size_t list, uint64_t order) {
    component->list_ = static_cast<uint32_t>(list);
    component->list_order_ = order;
}

void ComponentRegistry::remove(Component* component) {
    if (component->list_ == kUnlisted) return;
    List& list = *lists_[component->list_];
    // Erasing ahead of the first hole would shift the holes down and leave first_hole past one.
    if (list.holes) list.compact();
    list.erase_place(list.place_of(component->list_order_));
    ++list.revision;
    component->list_ = kUnlisted;
}

void ComponentRegistry::remove_later(Component* component) {
    if (component->list_ == kUnlisted) return;
    List& list = *lists_[component->list_];
    const size_t index = list.place_of(component->list_order_);
    list.clear_place(index);
    // Holes made at 5, then 2, leave first_hole at 2, where compact() starts.
    if (!list.holes || index < list.first_hole) list.first_hole = index;
    list.holes = true;
    ++list.hole_count;
    ++list.revision;
    component->list_ = kUnlisted;
}

void ComponentRegistry::compact() {
    // Ids are shared by all registries, so a kind unused here can leave a null entry.
    for (const auto& list : lists_)
        if (list && list->holes) list->compact();
}
