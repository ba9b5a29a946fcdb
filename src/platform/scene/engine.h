#pragma once
// The engine: the behaviour lifecycle and the frame, with its jobs in members of their own:
// the clock (frame_clock.h), the build list (build_list.h), the scene objects with their
// deferred removal and tag index (object_store.h), the lists of components by kind
// (component_registry.h), timed routines (routine_scheduler.h) and delayed calls
// (delayed_calls.h); and the services the game and its systems reach through it. Everything
// an engine holds is its own: two engines in one process never see each other's objects.
//
// One frame (Engine::step):
//   1. input for the frame is taken          5. update of every behaviour
//   2. pending behaviours start              6. due routines resume, then due delayed calls
//   3. physics: fixed steps of 0.02 s        7. late_update of every behaviour
//   4. UI: button clicks run their listeners 8. deferred removals, then a requested load,
//                                               then the services' end of frame
//                                            9. present (window only)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/build_list.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/delayed_calls.h"
#include "platform/scene/frame_clock.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_store.h"
#include "platform/scene/routine.h"
#include "platform/scene/routine_scheduler.h"

class DeveloperLog;
class RandomSource;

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

class PhysicsQueries;

// Physics, attached by the program; the engine only schedules its fixed steps.
class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    // Advances the simulation by one fixed step of dt seconds of scaled time.
    virtual void fixed_step(float dt) = 0;
    // Delivers the contacts and trigger entries collected during the last step.
    virtual void deliver_events() = 0;
    // Forgets every body of a scene object that is being removed.
    virtual void forget(GameObject* object) = 0;
    // Makes ready, at a level's load, what this many more bodies and colliders in play at
    // once will take, so that bringing the level's pooled copies into play allocates nothing.
    virtual void reserve(size_t bodies, size_t colliders) {
        (void)bodies;
        (void)colliders;
    }
    // Makes ready, at a level's load, what the colliders of a copy like this one (being
    // built to fill a pool, and removed before it wakes) will take when a copy comes into play.
    virtual void prepare_copy(GameObject* root) { (void)root; }
    // The rays and sweeps this system answers, if any (asked on every cast, so no cross-cast).
    virtual PhysicsQueries* queries() { return nullptr; }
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

    // The engine that keeps the service; nullptr for one made on its own (tests).
    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    Engine* engine_ = nullptr;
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

    // The engine the game's facades reach: the one running a frame, a build, a load or its
    // own teardown, or held as running (Engine::Running) by the program; otherwise the only
    // engine there is. With several and none running there is no answer: one line on stderr
    // says so, and the program stops. Engine code reaches its own engine through its objects,
    // and the renderer is handed the engine it draws.
    static Engine& current();
    // Whether current() has an engine to answer with.
    static bool exists();

    // Makes this engine the one the facades reach for as long as it lives: the engine does
    // so around its frames, builds, loads and teardown; the program (or a test) does so
    // around what it calls outside a frame while other engines exist.
    class Running {
    public:
        explicit Running(Engine* engine);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Engine* outer_;
    };

    // ---- Frames -------------------------------------------------------------------------
    // Runs one frame through all of its phases.
    void step();
    // Runs n frames.
    void run_frames(int n);
    // Frames run since the engine was created.
    uint64_t frame_count() const { return clock_.frame_count(); }
    int fps() const { return clock_.fps(); }

    // ---- Time ---------------------------------------------------------------------------
    const FrameClock& clock() const { return clock_; }
    double time() const { return clock_.time(); }                 // scaled seconds since start
    double real_time() const { return clock_.real_time(); }       // real seconds since start
    float delta_time() const { return clock_.delta_time(); }      // scaled duration of this frame
    float unscaled_delta_time() const { return clock_.unscaled_delta_time(); }
    float time_scale() const { return clock_.time_scale(); }
    void set_time_scale(float scale) { clock_.set_time_scale(scale); }
    // A window's frame that runs late: the next frame lasts 1/fps + us microseconds of real
    // time (cut to what the clock allows). Headless frames are never late.
    void set_next_frame_late(uint32_t us) { next_frame_late_ = std::min(us, clock_.max_late_us()); }
    uint32_t next_frame_late() const { return next_frame_late_; }

    // ---- Scenes -------------------------------------------------------------------------
    // Appends a scene to the build list; its build index is its position.
    void add_scene(std::string name, SceneBuilder builder) { scenes_.add(std::move(name), std::move(builder)); }
    int scene_count() const { return scenes_.count(); }
    // The build index of a scene name, or -1.
    int scene_index(const std::string& name) const { return scenes_.index_of(name); }
    const std::string& scene_name(int index) const { return scenes_.name(index); }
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
    int active_scene_index() const { return scenes_.active(); }
    const std::string& active_scene_name() const { return scenes_.active_name(); }
    // Builds objects as part of the loaded scene: behaviours created inside build are
    // created and enabled together when it returns, before any of them starts.
    void build(const SceneBuilder& build);

    // ---- Objects ------------------------------------------------------------------------
    // Creates an active scene object of this engine under parent (nullptr: a root).
    GameObject* create_object(std::string name, GameObject* parent = nullptr);
    // Copies a template at a world position and rotation; returns the copy's root.
    GameObject* instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation);
    // Fills the pool of a template that keeps removed copies (Prefab::keep_removed): copies
    // are built and removed at once, before anything of them wakes (the builder and the
    // constructors run, no lifecycle call does), until their objects fill it, so the copies
    // the game makes next allocate nothing. For a level's load; not from on_disable or
    // on_destroy code.
    void fill_copy_pool(const Prefab& prefab);
    // Removes an object and its descendants at the end of this frame, or after delay
    // scaled seconds.
    void destroy(GameObject* object, float delay = 0.0f);
    // Removes a single component at the end of this frame.
    void destroy(Component* component);
    // Keeps a root object (and its descendants) alive through scene loads.
    void dont_destroy_on_load(GameObject* object);
    // Every live scene object in creation order, active or not.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return store_.all(); }
    // The objects without a parent in creation order, and a number that changes with that list.
    const std::vector<GameObject*>& roots() const { return store_.roots(); }
    uint64_t roots_revision() const { return store_.roots_revision(); }
    // The first active object named name, or nullptr.
    GameObject* find_object(const std::string& name) const;
    // The first active object with the tag; its active objects in creation order (into out,
    // cleared first); how many there are. Read from the tag index, without a search.
    GameObject* find_with_tag(std::string_view tag) const { return store_.first_with_tag(tag); }
    void objects_with_tag(std::string_view tag, std::vector<GameObject*>& out) const { store_.with_tag(tag, out); }
    size_t count_with_tag(std::string_view tag) const { return store_.count_with_tag(tag); }
    // The first active object's component of type T, or nullptr.
    template <class T>
    T* find_object_of_type() const {
        for (const auto& object : store_.all())
            if (object->active_in_hierarchy() && !object->removal_pending())
                if (T* t = object->get_component<T>()) return t;
        return nullptr;
    }
    // The attached components listed as T (see component_registry.h), in attachment order.
    template <class T>
    const std::vector<T*>& components() const { return components_.list<T>(); }
    ComponentRegistry& component_registry() { return components_; }

    // ---- Services -----------------------------------------------------------------------
    DeveloperLog& log() { return *log_; }
    RandomSource& random() { return *random_; }
    // This engine's service of type T (an EngineService made with T()), made on first use.
    template <class T>
    T& service() {
        const size_t id = service_id<T>();
        if (id >= services_.size()) services_.resize(id + 1);
        if (!services_[id]) {
            services_[id] = std::make_unique<T>();
            services_[id]->engine_ = this;
        }
        return static_cast<T&>(*services_[id]);
    }
    // Replaces this engine's service of type T (the program opens the stored settings in
    // its data folder this way).
    template <class T>
    void set_service(std::unique_ptr<T> service) {
        const size_t id = service_id<T>();
        if (id >= services_.size()) services_.resize(id + 1);
        if (service) service->engine_ = this;
        services_[id] = std::move(service);
    }
    void set_physics(std::unique_ptr<PhysicsSystem> physics);
    PhysicsSystem* physics() const { return physics_.get(); }
    void set_presenter(Presenter* presenter) { presenter_ = presenter; }

    // Routines waiting at the moment (for tests and benchmarks).
    size_t waiting_routines() const { return routines_.waiting(); }

private:
    // Objects and behaviours tell their engine of what happens to them.
    friend class GameObject;
    friend class Behaviour;


    // A small number per service type, the same in every engine.
    static size_t next_service_id();
    template <class T>
    static size_t service_id() {
        static const size_t id = next_service_id();
        return id;
    }

    // ---- The phases of a frame ----------------------------------------------------------
    void begin_frame();
    void start_pending_behaviours();
    void step_physics();
    void dispatch_clicks();
    void run_updates();
    void resume_routines();
    void run_delayed_calls();
    void run_late_updates();
    void end_frame();

    // ---- Told by objects and behaviours -------------------------------------------------
    void behaviour_attached(Behaviour* behaviour);
    void object_became_active(GameObject* object);
    void object_became_inactive(GameObject* object);
    void behaviour_enabled(Behaviour* behaviour);
    void behaviour_disabled(Behaviour* behaviour);
    void start_routine(Behaviour* owner, Routine routine) { routines_.start(owner, std::move(routine)); }
    void stop_routines(Behaviour* owner) { routines_.stop(owner); }
    void schedule_invoke(Behaviour* owner, void (Behaviour::*operation)(), float seconds);
    HandleTable& handles() { return handles_; }

    // ---- Lifecycle and removal ----------------------------------------------------------
    void activate_behaviour(Behaviour* behaviour);
    void destroy_behaviour(Behaviour* behaviour);
    void end_build();
    void perform_removals();
    void carry_out_removals();
    void remove_component(Component* component);
    void tear_down(const std::vector<GameObject*>& roots);
    void collect_subtree(GameObject* root, std::vector<GameObject*>& out);
    void perform_load(int index);
    void forget_removed();

    // The engine's slot table, freed last: its objects and the services that hold Refs go
    // before it. Nothing of the game holds a Ref past its engine.
    HandleTable handles_;
    std::unique_ptr<DeveloperLog> log_;
    std::unique_ptr<RandomSource> random_;

    FrameClock clock_;
    uint64_t physics_steps_ = 0;  // fixed steps taken since start
    uint32_t next_frame_late_ = 0;
    BuildList scenes_;
    ComponentRegistry components_;
    ObjectStore store_;
    RoutineScheduler routines_;
    DelayedCalls delayed_calls_;

    // The lifecycle: who steps, who starts next, what a build made.
    std::vector<Behaviour*> updates_;
    std::vector<Behaviour*> late_updates_;
    std::vector<Behaviour*> start_queue_;
    std::vector<Behaviour*> start_batch_;
    std::vector<GameObject*> build_batch_;
    std::vector<GameObject*> end_batch_;     // end_build's lists, kept so copies need no
    std::vector<Ref<GameObject>> end_refs_;  // allocation
    bool ending_build_ = false;
    uint32_t building_pool_ = 0;  // 1 + the copy pool of the template being copied; 0: none
    uint64_t next_behaviour_order_ = 1;
    int build_depth_ = 0;
    bool in_frame_ = false;  // inside step()

    // Removal at the end of a frame.
    std::vector<GameObject*> teardown_;
    std::vector<Ref<Component>> component_batch_;
    std::vector<GameObject*> doomed_;  // tear_down's list, kept so removals need no allocation
    std::vector<Behaviour*> stepped_gone_;  // torn down after their awake: on the step lists
    bool removed_this_frame_ = false;

    std::vector<std::unique_ptr<EngineService>> services_;  // by service_id
    std::unique_ptr<PhysicsSystem> physics_;
    Presenter* presenter_ = nullptr;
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
