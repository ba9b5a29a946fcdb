#pragma once
// Animator parameters and legacy clip players. The game only sets parameters and plays clips
// by name; the look of the animation is the renderer's business.

#include <map>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

class Animator : public Behaviour {
public:
    Animator() { triggers_.reserve(8); }  // a form's few triggers, fired from the first shot on
    void set_bool(const std::string& name, bool value);
    bool get_bool(const std::string& name) const;
    void set_float(const std::string& name, float value);
    float get_float(const std::string& name) const;
    // Fires a trigger; it stays set until reset_trigger or until the animation consumes it.
    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    bool get_trigger(const std::string& name) const;
    // How many times a trigger has been fired (for tests).
    int trigger_count(const std::string& name) const;

private:
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    struct Trigger {
        std::string name;
        int fired = 0;
        bool set = false;
    };
    std::vector<Trigger> triggers_;  // in the order first used
    Trigger* find_trigger(const std::string& name);
    const Trigger* find_trigger(const std::string& name) const {
        return const_cast<Animator*>(this)->find_trigger(name);
    }
};

// A legacy clip player: plays named clips, one at a time.
class Animation : public Behaviour {
public:
    void play(const std::string& clip);
    void stop();
    bool is_playing(const std::string& clip) const { return playing_ && current_ == clip; }
    const std::string& current_clip() const { return current_; }
    int play_count(const std::string& clip) const;

private:
    std::string current_;
    bool playing_ = false;
    std::map<std::string, int> plays_;
};
