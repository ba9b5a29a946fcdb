/*
 * Keeps animation parameters and clip state in plain maps keyed by name; the setters write to
 * them, and the getters that take a name share one lookup, which answers a default for a name not
 * yet set and adds no entry for it.
 */
#include "platform/systems/animator.h"

namespace {

template <class Map, class Value>
Value lookup(const Map& map, const std::string& name, Value fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

void Animator::set_bool(const std::string& name, bool value) { bools_[name] = value; }
bool Animator::get_bool(const std::string& name) const { return lookup(bools_, name, false); }
void Animator::set_float(const std::string& name, float value) { floats_[name] = value; }
float Animator::get_float(const std::string& name) const { return lookup(floats_, name, 0.0f); }

void Animator::set_trigger(const std::string& name) {
    // Firing again before a reset leaves the flag true but still counts: two fires and one reset
    // give a count of 2 and a cleared flag.
    triggers_set_[name] = true;
    ++triggers_fired_[name];
}

void Animator::reset_trigger(const std::string& name) { triggers_set_[name] = false; }
bool Animator::get_trigger(const std::string& name) const { return lookup(triggers_set_, name, false); }
int Animator::trigger_count(const std::string& name) const { return lookup(triggers_fired_, name, 0); }

void Animation::play(const std::string& clip) {
    current_ = clip;
    playing_ = true;
    ++plays_[clip];
}

void Animation::stop() { playing_ = false; }

int Animation::play_count(const std::string& clip) const { return lookup(plays_, clip, 0); }
