/*
 * Keeps animation parameters and clip state by name and draws nothing itself: setters write,
 * getters answer false or zero for a name never set, and firing a trigger or playing a clip also
 * raises a count that stopping or resetting leaves alone.
 */
#include "platform/systems/animator.h"

namespace {

template <class Map, class Value>
Value lookup(const Map& map, const std::string& name, Value fallback) {
    // Uses find rather than operator[], so asking about an unknown name adds no entry and works on
    // a const map.
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

void Animator::set_bool(const std::string& name, bool value) { bools_[name] = value; }
bool Animator::get_bool(const std::string& name) const { return lookup(bools_, name, false); }
void Animator::set_float(const std::string& name, float value) { floats_[name] = value; }
float Animator::get_float(const std::string& name) const { return lookup(floats_, name, 0.0f); }

Animator::Trigger* Animator::find_trigger(const std::string& name) {
    for (Trigger& trigger : triggers_)
        if (trigger.name == name) return &trigger;
    return nullptr;
}

void Animator::set_trigger(const std::string& name) {
    Trigger* trigger = find_trigger(name);
    // The pointer aims into triggers_, and adding a trigger can move the vector's elements, so use
    // it at once and don't keep it across calls.
    if (!trigger) trigger = &triggers_.emplace_back(Trigger{name});
    trigger->set = true;
    ++trigger->fired;
}

void Animator::reset_trigger(const std::string& name) {
    if (Trigger* trigger = find_trigger(name)) trigger->set = false;
}
bool Animator::get_trigger(const std::string& name) const {
    const Trigger* trigger = find_trigger(name);
    return trigger && trigger->set;
}
int Animator::trigger_count(const std::string& name) const {
    const Trigger* trigger = find_trigger(name);
    return trigger ? trigger->fired : 0;
}

void Animation::play(const std::string& clip) {
    current_ = clip;
    playing_ = true;
    ++plays_[clip];
}

void Animation::stop() { playing_ = false; }

int Animation::play_count(const std::string& clip) const { return lookup(plays_, clip, 0); }
