#pragma once
// Animator parameters and legacy clip players. The game only sets parameters and plays clips
// by name; the look of the animation is the renderer's business.

#include <map>
#include <string>

#include "platform/scene/behaviour.h"

class Animator : public Behaviour {
public:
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
    std::map<std::string, int> triggers_fired_;
    std::map<std::string, bool> triggers_set_;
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
