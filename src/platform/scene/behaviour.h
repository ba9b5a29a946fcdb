#pragma once
// Components and behaviours: what the game attaches to scene objects.
//
// Lifecycle of a behaviour, driven by the engine:
//   awake      once, when its object is first active in a loaded scene
//   on_enable  each time it becomes enabled on an active object
//   start      once, at the start of the first frame after it was first enabled
//   update / late_update   every frame while enabled on an active object
//   on_collision_enter / on_trigger_enter   after the physics step that found them
//   on_disable each time it stops being enabled on an active object (stops its routines)
//   on_destroy once, when it is removed (drops its delayed calls)

#include <cstdint>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/core/ref.h"
#include "platform/scene/routine.h"

class Collider;
struct Collision;

// Anything attached to a scene object.
class Component : public EngineObject {
public:
    GameObject* game_object() const { return game_object_; }
    Transform* transform() const { return game_object_->transform(); }
    const std::string& name() const { return game_object_->name(); }
    bool compare_tag(const std::string& tag) const { return game_object_->compare_tag(tag); }
    template <class T>
    T* get_component() const { return game_object_->get_component<T>(); }

private:
    friend class GameObject;
    GameObject* game_object_ = nullptr;
};

// A component with an enabled flag and the engine's lifecycle calls.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Switches the enabled flag; on an active object this calls on_enable or on_disable.
    void set_enabled(bool enabled);
    // Enabled, on an object that is active in the scene, and not being removed.
    bool is_active_and_enabled() const;

    // Runs a timed routine at once up to its first wait; the engine resumes it later.
    // Refused, with an error line, unless the behaviour is active and enabled.
    void start_routine(Routine routine);
    // Stops every timed routine of this behaviour.
    void stop_all_routines();

    // Calls one of the behaviour's own operations after a number of scaled seconds.
    // Never cancelled, runs while the object is inactive, dropped if the behaviour is removed.
    template <class T>
    void invoke(void (T::*operation)(), float seconds) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        schedule_invoke(static_cast<void (Behaviour::*)()>(operation), seconds);
    }

    // Lifecycle calls; see the top of this file.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

private:
    friend class Engine;
    friend class GameObject;
    void schedule_invoke(void (Behaviour::*operation)(), float seconds);

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_pending_ = false;
    bool destroyed_ = false;
    bool has_update_ = false;
    bool has_late_update_ = false;
    bool enable_called_ = false;  // on_enable ran and on_disable has not yet
    uint64_t creation_order_ = 0;
};

template <class T>
constexpr GameObject::UpdateFlags GameObject::update_flags() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        // A class that does not override a step inherits Behaviour's, whose member pointer
        // type names Behaviour; such behaviours stay out of that step's list.
        return {!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>,
                !std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>};
    } else {
        return {};
    }
}
