#pragma once
// The engine: scene objects, the behaviour lifecycle, time, timed routines, delayed calls,
// the build list with deferred scene loading, and the services the game reaches through it.
//
// One frame (Engine::step):
//   1. input for the frame is taken          5. update of every behaviour
//   2. pending behaviours start              6. due routines resume, then due delayed calls
//   3. physics: fixed steps of 0.02 s        7. late_update of every behaviour
//   4. UI: button clicks run their listeners 8. deferred removals, then a requested load,
//                                               then the services' end of frame
//                                            9. present (window only)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/game_object.h"
#include "platform/scene/routine.h"

class DeveloperLog;
class RandomSource;

// Builds the objects of a scene or of a template copy.
using SceneBuilder = std::function<void()>;

// A template (prefab): a named builder of a fresh hierarchy; returns its root.
struct Prefab {
    std::string name;
    std::function<GameObject*()> build;
    // Up to this many removed objects of its copies are kept, and the next copies are built
    // in them (objects and component storage), so that copies made and removed all the time
    // allocate nothing. A copy is still built afresh: builder, constructors and lifecycle
    // calls all run again, and Refs to a removed copy read as empty.
    size_t keep_removed = 0;
};

// Physics, attached by the level code; the engine only schedules its fixed steps.
class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    // Advances the simulation by one fixed step of dt seconds of scaled time.
    virtual void fixed_step(float dt) = 0;
    // Delivers the contacts and trigger entries collected during the last step.
    virtual void deliver_events() = 0;
    // Forgets every body of a scene object that is being removed.
    virtual void forget(GameObject* object) = 0;
};

// A facility the engine keeps for the game and its systems (input, UI, audio, the stored
// settings, ...): one of each kind per engine, made on first use and freed with the engine.
// The frame calls the hooks of every service in their phases.
class EngineService {
public:
    virtual ~EngineService() = default;
    // Phase 1: input for the frame is taken.
    virtual void begin_frame() {}
    // Phase 4: the UI's button clicks run their listeners.
    virtual void dispatch_clicks() {}
    // Phase 8, last: after the removals and a requested load (web requests settle here).
    virtual void end_frame() {}
};

// Shows the frame (the window's renderer); headless runs have none.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void present() = 0;
};

class Engine {
public:
    static constexpr float kFixedStep = 0.02f;

    // fps fixes the real duration of every frame: 1/fps seconds.
    explicit Engine(int fps = 60);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game runs in (the most recently created one that still exists).
    static Engine& current();
    static bool exists();

    // ---- Frames -------------------------------------------------------------------------
    // Runs one frame through all of its phases.
    void step();
    // Runs n frames.
    void run_frames(int n);
    // Frames run since the engine was created.
    uint64_t frame_count() const { return frame_count_; }
    int fps() const { return fps_; }

    // ---- Time ---------------------------------------------------------------------------
    double time() const { return scaled_time_; }           // scaled seconds since start
    double real_time() const { return real_time_; }        // real seconds since start
    float delta_time() const { return delta_time_; }       // scaled duration of this frame
    float unscaled_delta_time() const { return 1.0f / static_cast<float>(fps_); }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

    // ---- Scenes -------------------------------------------------------------------------
    // Appends a scene to the build list; its build index is its position.
    void add_scene(std::string name, SceneBuilder builder);
    int scene_count() const { return static_cast<int>(scenes_.size()); }
    // The build index of a scene name, or -1.
    int scene_index(const std::string& name) const;
    const std::string& scene_name(int index) const { return scenes_.at(index).name; }
    // Requests a load at the end of this frame; the last request of a frame wins.
    // Returns false, with an error line, for an unknown scene.
    bool load_scene(int index);
    bool load_scene(const std::string& name);
    // Loads a scene at once; for launch and for tests, outside of a frame. Inside a frame the
    // caller's own objects would go from under it, so there it requests the load instead,
    // with an error line.
    bool load_scene_now(int index);
    bool load_scene_now(const std::string& name);
    // The loaded scene, or -1 and "" before the first load.
    int active_scene_index() const { return active_scene_; }
    const std::string& active_scene_name() const;
    // Builds objects as part of the loaded scene: behaviours created inside build are
    // created and enabled together when it returns, before any of them starts.
    void build(const SceneBuilder& build);

    // ---- Objects ------------------------------------------------------------------------
    // Copies a template at a world position and rotation; returns the copy's root.
    GameObject* instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation);
    // Removes an object and its descendants at the end of this frame, or after delay
    // scaled seconds.
    void destroy(GameObject* object, float delay = 0.0f);
    // Removes a single component at the end of this frame.
    void destroy(Component* component);
    // Keeps a root object (and its descendants) alive through scene loads.
    void dont_destroy_on_load(GameObject* object);
    // Every live scene object in creation order, active or not.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // The first active object's component of type T, or nullptr.
    template <class T>
    T* find_object_of_type() const {
        for (const auto& object : objects_)
            if (object->active_in_hierarchy() && !object->removal_pending())
                if (T* t = object->get_component<T>()) return t;
        return nullptr;
    }

    // ---- Services -----------------------------------------------------------------------
    DeveloperLog& log() { return *log_; }
    RandomSource& random() { return *random_; }
    // This engine's service of type T (an EngineService made with T()), made on first use.
    template <class T>
    T& service() {
        const size_t id = service_id<T>();
        if (id >= services_.size()) services_.resize(id + 1);
        if (!services_[id]) services_[id] = std::make_unique<T>();
        return static_cast<T&>(*services_[id]);
    }
    // Replaces this engine's service of type T (the program opens the stored settings in
    // its data folder this way).
    template <class T>
    void set_service(std::unique_ptr<T> service) {
        const size_t id = service_id<T>();
        if (id >= services_.size()) services_.resize(id + 1);
        services_[id] = std::move(service);
    }
    void set_physics(std::unique_ptr<PhysicsSystem> physics);
    PhysicsSystem* physics() const { return physics_.get(); }
    void set_presenter(Presenter* presenter) { presenter_ = presenter; }

    // ---- Used by behaviours and objects -------------------------------------------------
    void register_object(std::unique_ptr<GameObject> object);
    // An object kept from a removed copy of the template being copied now, or nullptr.
    std::unique_ptr<GameObject> take_kept_object();
    void behaviour_attached(Behaviour* behaviour, GameObject::UpdateFlags flags);
    void object_became_active(GameObject* object);
    void object_became_inactive(GameObject* object);
    void behaviour_enabled(Behaviour* behaviour);
    void behaviour_disabled(Behaviour* behaviour);
    void start_routine(Behaviour* owner, Routine routine);
    void stop_routines(Behaviour* owner);
    void schedule_invoke(Behaviour* owner, void (Behaviour::*operation)(), float seconds);
    bool building() const { return build_depth_ > 0; }
    // Active scene objects by tag, counted as objects are tagged, shown, hidden and removed,
    // so that asking costs nothing per object. A tag's slot is made on first use.
    size_t tag_slot(const std::string& tag);
    size_t active_with_tag(const std::string& tag) const;
    void count_tag(size_t slot, int delta) { tag_counts_[slot].active += static_cast<size_t>(delta); }
    // Routines waiting at the moment (for tests and benchmarks).
    size_t waiting_routines() const;

private:
    // A small number per service type, the same in every engine.
    static size_t next_service_id();
    template <class T>
    static size_t service_id() {
        static const size_t id = next_service_id();
        return id;
    }

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        WaitKind kind = WaitKind::None;     // what it waits for, copied from its promise
        double resume_at = 0.0;             // scaled or real time from which a time wait is over
        const Awaitable* until = nullptr;   // for WaitKind::Until
        uint64_t wait_frame = 0;            // the frame in which the wait began
        bool running = false;               // inside resume(): destroy only once it suspends
        bool cancelled = false;
    };
    struct DelayedCall {
        Ref<Behaviour> owner;
        void (Behaviour::*operation)();
        double due = 0.0;  // scaled time from which it runs
        uint64_t order = 0;
    };
    struct DelayedRemoval {
        Ref<GameObject> object;
        double due = 0.0;
    };

    // The phases of a frame.
    void begin_frame();
    void dispatch_clicks();
    void start_pending_behaviours();
    void step_physics();
    void run_updates();
    void resume_routines();
    void run_delayed_calls();
    void run_late_updates();
    void end_frame();

    void activate_behaviour(Behaviour* behaviour);
    void end_build();
    void resume(size_t slot_index);
    void report_routine_failure(const Behaviour* owner, const std::exception_ptr& failure);
    bool routine_due(const RoutineSlot& slot) const;
    void perform_removals();
    void carry_out_removals();
    void remove_component(Component* component);
    void tear_down(const std::vector<GameObject*>& roots);
    void collect_subtree(GameObject* root, std::vector<GameObject*>& out);
    void perform_load(int index);
    void forget_removed();

    int fps_;
    uint64_t frame_count_ = 0;
    double scaled_frames_ = 0.0;  // scaled time in frames of 1/fps: exact while the scale is 1
    double scaled_time_ = 0.0;
    double real_time_ = 0.0;
    float delta_time_ = 0.0f;
    float time_scale_ = 1.0f;
    uint64_t physics_steps_ = 0;  // fixed steps taken since start

    std::vector<SceneEntry> scenes_;
    int active_scene_ = -1;
    int requested_scene_ = -1;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // freed at the end of forget_removed
    std::vector<Behaviour*> updates_;
    std::vector<Behaviour*> late_updates_;
    std::vector<Behaviour*> start_queue_;
    std::vector<Behaviour*> start_batch_;
    std::vector<GameObject*> build_batch_;
    int build_depth_ = 0;
    bool in_frame_ = false;  // inside step()
    uint64_t next_order_ = 1;

    std::vector<RoutineSlot> routines_;
    bool routine_slots_freed_ = false;  // some slot lost its routine: compact the list
    std::vector<DelayedCall> delayed_calls_;  // sorted by due time, then order
    std::vector<DelayedCall> due_calls_;
    std::vector<GameObject*> pending_removals_;
    std::vector<Ref<Component>> pending_component_removals_;
    std::vector<Ref<Component>> component_batch_;
    std::vector<DelayedRemoval> delayed_removals_;
    std::vector<GameObject*> teardown_;
    std::vector<GameObject*> doomed_;  // tear_down's list, kept so removals need no allocation
    std::vector<GameObject*> end_batch_;        // end_build's lists, kept so copies need no
    std::vector<Ref<GameObject>> end_refs_;     // allocation
    bool ending_build_ = false;

    // Objects of removed copies, kept for the next copies of their template.
    struct CopyPool {
        const Prefab* prefab = nullptr;
        size_t limit = 0;  // the prefab's keep_removed
        std::vector<std::unique_ptr<GameObject>> kept;
    };
    std::vector<CopyPool> pools_;
    uint32_t building_pool_ = 0;  // 1 + the pool of the copy being built; 0: none
    bool removed_this_frame_ = false;

    struct TagCount {
        std::string tag;
        size_t active = 0;
    };
    std::vector<TagCount> tag_counts_{TagCount{"Untagged", 0}};  // slot 0: the default tag

    std::unique_ptr<DeveloperLog> log_;
    std::unique_ptr<RandomSource> random_;
    std::vector<std::unique_ptr<EngineService>> services_;  // by service_id
    std::unique_ptr<PhysicsSystem> physics_;
    Presenter* presenter_ = nullptr;
    Engine* previous_ = nullptr;
};

// ---- Facades the game code calls, as the engine's scripting API offers them --------------

namespace Time {
inline float delta_time() { return Engine::current().delta_time(); }
inline float unscaled_delta_time() { return Engine::current().unscaled_delta_time(); }
inline double time() { return Engine::current().time(); }
inline double real_time_since_startup() { return Engine::current().real_time(); }
inline float time_scale() { return Engine::current().time_scale(); }
inline void set_time_scale(float scale) { Engine::current().set_time_scale(scale); }
inline uint64_t frame_count() { return Engine::current().frame_count(); }
}  // namespace Time

namespace SceneManager {
inline bool load_scene(int index) { return Engine::current().load_scene(index); }
inline bool load_scene(const std::string& name) { return Engine::current().load_scene(name); }
inline int active_scene_build_index() { return Engine::current().active_scene_index(); }
inline const std::string& active_scene_name() { return Engine::current().active_scene_name(); }
}  // namespace SceneManager

// Removes an object at the end of the frame, or after delay scaled seconds.
inline void destroy(GameObject* object, float delay = 0.0f) { Engine::current().destroy(object, delay); }
// Copies a template at a world position and rotation.
inline GameObject* instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation) {
    return Engine::current().instantiate(prefab, position, rotation);
}
