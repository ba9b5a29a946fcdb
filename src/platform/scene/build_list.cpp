/*
 * Scene lookups scan in build order, so of two scenes with equal names the first is found.
 */
#include "platform/scene/build_list.h"

int BuildList::index_of(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& BuildList::active_name() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return active_ >= 0 ? scenes_[active_].name : none;
}
