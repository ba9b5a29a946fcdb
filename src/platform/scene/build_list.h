#pragma once
// The build list: every scene by name at its build index, the loaded one, and the load asked
// for during a frame (the last request of a frame wins).

#include <functional>
#include <string>
#include <vector>

// Builds the objects of a scene or of a template copy.
using SceneBuilder = std::function<void()>;

class BuildList {
public:
    // Appends a scene; its build index is its position.
    void add(std::string name, SceneBuilder builder) { scenes_.push_back({std::move(name), std::move(builder)}); }
    int count() const { return static_cast<int>(scenes_.size()); }
    bool has(int index) const { return index >= 0 && index < count(); }
    // The build index of a scene name, or -1.
    int index_of(const std::string& name) const;
    const std::string& name(int index) const { return scenes_.at(index).name; }
    const SceneBuilder& builder(int index) const { return scenes_.at(index).builder; }

    // The loaded scene, or -1 and "" before the first load.
    int active() const { return active_; }
    const std::string& active_name() const;
    void set_active(int index) { active_ = index; }

    // A load to carry out at the end of the frame.
    void request(int index) { requested_ = index; }
    void cancel_request() { requested_ = -1; }
    // The requested build index, or -1; the request is taken.
    int take_request() {
        const int index = requested_;
        requested_ = -1;
        return index;
    }

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Entry> scenes_;
    int active_ = -1;
    int requested_ = -1;
};
