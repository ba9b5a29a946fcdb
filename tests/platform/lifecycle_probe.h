#pragma once
// A behaviour that writes every lifecycle call it receives into a shared journal, so a test
// can read the engine's order of calls as one list of lines ("A.awake", "B.update", ...).
// Declare the journal before the engine: the engine's teardown still writes to it.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

using Journal = std::vector<std::string>;

class Probe : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string label;
    // Optional hooks, run after the call has been written down.
    std::function<void(Probe&)> on_awake_hook, on_enable_hook, on_start_hook, on_update_hook, on_late_hook,
        on_disable_hook, on_destroy_hook;

    void awake() override { note("awake", on_awake_hook); }
    void on_enable() override { note("on_enable", on_enable_hook); }
    void start() override { note("start", on_start_hook); }
    void update() override { note("update", on_update_hook); }
    void late_update() override { note("late_update", on_late_hook); }
    void on_disable() override { note("on_disable", on_disable_hook); }
    void on_destroy() override { note("on_destroy", on_destroy_hook); }

    // A delayed-call target: writes "<label>.ping".
    void ping() { journal->push_back(label + ".ping"); }
    void pong() { journal->push_back(label + ".pong"); }

private:
    void note(const char* call, const std::function<void(Probe&)>& hook) {
        if (journal) journal->push_back(label + "." + call);
        if (hook) hook(*this);
    }
};

// A probe on a fresh object named name; label defaults to the name.
inline Probe* add_probe(Journal& journal, const std::string& name, GameObject* parent = nullptr,
                        const std::string& label = "") {
    GameObject* object = GameObject::create(name, parent);
    Probe* probe = object->add_component<Probe>();
    probe->journal = &journal;
    probe->label = label.empty() ? name : label;
    return probe;
}

// The journal lines that end with suffix, in order (".update" picks every update).
inline Journal lines_ending(const Journal& journal, const std::string& suffix) {
    Journal out;
    for (const std::string& line : journal)
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line);
    return out;
}

// Position of the first line equal to text, or -1.
inline int index_of(const Journal& journal, const std::string& text) {
    auto it = std::find(journal.begin(), journal.end(), text);
    return it == journal.end() ? -1 : static_cast<int>(it - journal.begin());
}

inline size_t count_of(const Journal& journal, const std::string& text) {
    return static_cast<size_t>(std::count(journal.begin(), journal.end(), text));
}
