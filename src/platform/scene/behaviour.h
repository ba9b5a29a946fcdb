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
    // The engine of the component's object.
    Engine& engine() const { return game_object_->engine(); }
    Transform* transform() const { return game_object_->transform(); }
    const std::string& name() const { return game_object_->name(); }
    bool compare_tag(const std::string& tag) const { return game_object_->compare_tag(tag); }
    template <class T>
    T* get_component() const { return game_object_->get_component<T>(); }

private:
    friend class GameObject;
    friend class ComponentRegistry;
    GameObject* game_object_ = nullptr;
    uint32_t list_ = UINT32_MAX;  // the registry list it is on, if any
    uint64_t list_order_ = 0;     // where it is on that list: the list's attachment count then
};

// Where a behaviour is in its lifecycle.
enum class BehaviourState : uint8_t {
    Created,           // attached; awake has not run
    Awake,             // awake ran; not enabled on an active object, and no start is due
    Starting,          // enabled on an active object; starts in the next start phase
    StartingDisabled,  // disabled again before its start came; still waits in the start queue
    Running,           // started and enabled on an active object: steps every frame
    Stopped,           // started, then disabled or its object made inactive
    Destroyed,         // removed: nothing is called on it again
};

// A component with an enabled flag and the engine's lifecycle calls.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Switches the enabled flag; on an active object this calls on_enable or on_disable.
    void set_enabled(bool enabled);
    // Enabled, on an object that is active in the scene, and not being removed.
    bool is_active_and_enabled() const;
    BehaviourState state() const { return state_; }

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
    // on_enable ran and on_disable has not since.
    bool enable_called() const { return state_ == BehaviourState::Starting || state_ == BehaviourState::Running; }

    bool enabled_ = true;
    BehaviourState state_ = BehaviourState::Created;
    GameObject::UpdateFlags steps_;  // which per-frame steps its class has
    uint64_t creation_order_ = 0;
};

template <class T>
constexpr GameObject::ComponentTraits GameObject::traits_of() {
    ComponentTraits traits;
    if constexpr (requires { typename T::ListedAs; }) {
        using L = typename T::ListedAs;
        static_assert(std::is_base_of_v<L, T>, "a component is listed as one of its own bases");
        traits.list = [](ComponentRegistry& registry, Component* c) { registry.add<L>(static_cast<T*>(c)); };
    }
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        traits.behaviour = true;
        // A class that does not override a step inherits Behaviour's, whose member pointer
        // type names Behaviour; such behaviours stay out of that step's list.
        traits.steps = {!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>,
                        !std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>};
    }
    return traits;
}
