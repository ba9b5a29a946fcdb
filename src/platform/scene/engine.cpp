#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
// Every engine that exists, oldest first; and the one running a frame, build, load or
// teardown, or the one the program runs, which the facades reach.
std::vector<Engine*>& live_engines() {
    static std::vector<Engine*> engines;
    return engines;
}
Engine* g_running = nullptr;

static_assert(Engine::kFixedStep == static_cast<float>(1.0 / FrameClock::kFixedStepsPerSecond));
}  // namespace

Engine::Running::Running(Engine* engine) : outer_(g_running) { g_running = engine; }
Engine::Running::~Running() { g_running = outer_; }

Engine::Engine(int fps)
    : log_(std::make_unique<DeveloperLog>()),
      random_(std::make_unique<RandomSource>()),
      clock_(fps),
      store_(handles_),
      routines_(clock_, *log_) {
    live_engines().push_back(this);
    // The removal lists trade places with the store's (take_removals): both have room.
    teardown_.reserve(256);
    component_batch_.reserve(256);
    stepped_gone_.reserve(256);
}

Engine::~Engine() {
    {
        // Tear everything down while this engine is the current one, so behaviours'
        // on_disable and on_destroy reach it.
        Running running(this);
        // The scene goes first, then what outlives loads: the long-lived services (the ad
        // service, say) are still there for the scene's behaviours to say goodbye to.
        for (bool outliving : {false, true}) {
            std::vector<GameObject*> roots;
            for (const auto& object : store_.all())
                if (!object->parent_ && object->outlives_loads_ == outliving) roots.push_back(object.get());
            tear_down(roots);
        }
        carry_out_removals();
        routines_.clear();
        delayed_calls_.clear();
        // Free the objects now, before the services they may reach in their destructors go.
        forget_removed();
        store_.free_all(components_);
        physics_.reset();
        services_.clear();
    }
    std::erase(live_engines(), this);
}

Engine& Engine::current() {
    if (g_running) return *g_running;
    // Outside a frame, the only engine there is is the one that runs; of several, none is
    // guessed (the newest, say), so that no engine ever reaches another's objects.
    const std::vector<Engine*>& engines = live_engines();
    if (engines.size() == 1) return *engines.front();
    // A facade called with no engine to answer it: a fault of the caller, said plainly.
    std::fprintf(stderr,
                 engines.empty() ? "Engine::current(): a facade was called and no engine exists\n"
                                 : "Engine::current(): a facade was called outside a frame while %zu engines exist and "
                                   "none is running (hold an Engine::Running for the one meant)\n",
                 engines.size());
    std::abort();
}

bool Engine::exists() { return g_running || live_engines().size() == 1; }

// ---- Frames -----------------------------------------------------------------------------

void Engine::step() {
    Running running(this);
    in_frame_ = true;
    begin_frame();               // 1
    start_pending_behaviours();  // 2
    step_physics();              // 3
    dispatch_clicks();           // 4
    run_updates();               // 5
    resume_routines();           // 6
    run_delayed_calls();
    run_late_updates();          // 7
    end_frame();                 // 8
    in_frame_ = false;
    if (presenter_) presenter_->present();  // 9
}

void Engine::run_frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

void Engine::begin_frame() {
    clock_.advance(next_frame_late_);
    next_frame_late_ = 0;
    // By index: a hook may make a service of another kind, which grows the list.
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->begin_frame();
}

void Engine::start_pending_behaviours() {
    // Starts can enable further behaviours; those start in this phase too.
    while (!start_queue_.empty()) {
        start_batch_.swap(start_queue_);
        start_queue_.clear();
        // Creation orders are unique, so a plain sort keeps the order and, unlike a stable
        // sort, needs no buffer from the heap.
        std::sort(start_batch_.begin(), start_batch_.end(),
                  [](const Behaviour* a, const Behaviour* b) { return a->creation_order_ < b->creation_order_; });
        for (Behaviour* behaviour : start_batch_) {
            if (behaviour->state_ == BehaviourState::StartingDisabled) {
                behaviour->state_ = BehaviourState::Awake;  // starts when it is next enabled
                continue;
            }
            if (behaviour->state_ != BehaviourState::Starting) continue;
            behaviour->state_ = BehaviourState::Running;
            behaviour->start();
        }
        start_batch_.clear();
    }
}

void Engine::step_physics() {
    // Step n is due once scaled time reaches n fixed steps; none at time scale 0.
    const uint64_t steps_due = clock_.fixed_steps_due();
    if (!physics_) {
        physics_steps_ = steps_due;
        return;
    }
    while (physics_steps_ < steps_due) {
        ++physics_steps_;
        physics_->fixed_step(kFixedStep);
        physics_->deliver_events();
    }
}

void Engine::dispatch_clicks() {
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->dispatch_clicks();
}

// Running is the state exactly while a behaviour is started and enabled on an active object
// that is not being removed, so it says whether the behaviour steps without a look at its
// object.
void Engine::run_updates() {
    // Behaviours attached during the loop have not started, so they are skipped this frame.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Behaviour* b = updates_[i];
        if (b->state_ == BehaviourState::Running) b->update();
    }
}

void Engine::resume_routines() { routines_.resume_due(); }

void Engine::run_delayed_calls() { delayed_calls_.run_due(clock_.time()); }

void Engine::run_late_updates() {
    for (size_t i = 0; i < late_updates_.size(); ++i) {
        Behaviour* b = late_updates_[i];
        if (b->state_ == BehaviourState::Running) b->late_update();
    }
}

void Engine::end_frame() {
    perform_removals();
    if (const int index = scenes_.take_request(); index >= 0) perform_load(index);
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->end_frame();
}

size_t Engine::next_service_id() {
    static size_t count = 0;
    return count++;
}

// ---- Delayed calls ----------------------------------------------------------------------

void Engine::schedule_invoke(Behaviour* owner, void (Behaviour::*operation)(), float seconds) {
    delayed_calls_.schedule(owner, operation, FrameClock::wait_end(clock_.time(), std::max(0.0f, seconds)));
}

// ---- Lifecycle --------------------------------------------------------------------------

GameObject* Engine::create_object(std::string name, GameObject* parent) {
    assert((!parent || parent->engine_ == this) && "a parent of another engine");
    // A copy of a template that keeps removed copies is built in one of their objects.
    std::unique_ptr<GameObject> object = store_.take_kept(building_pool_);
    if (object)
        object->reuse(std::move(name));
    else
        object.reset(new GameObject(*this, std::move(name)));
    object->pool_ = building_pool_;
    GameObject* raw = store_.add(std::move(object));
    if (build_depth_ > 0) {
        raw->build_pending_ = true;
        build_batch_.push_back(raw);
    }
    if (parent) raw->set_parent_object(parent);
    return raw;
}

void Engine::behaviour_attached(Behaviour* behaviour) {
    GameObject* object = behaviour->game_object();
    if (build_depth_ > 0) {
        // Objects made before this build began still need to be visited at its end.
        if (!object->build_pending_) {
            object->build_pending_ = true;
            build_batch_.push_back(object);
        }
        return;
    }
    if (object->active_in_hierarchy_ && !object->removal_pending_) activate_behaviour(behaviour);
}

void Engine::activate_behaviour(Behaviour* b) {
    if (b->state_ == BehaviourState::Destroyed) return;
    if (b->state_ == BehaviourState::Created) {
        b->state_ = BehaviourState::Awake;
        b->creation_order_ = next_behaviour_order_++;
        if (b->steps_.update) updates_.push_back(b);
        if (b->steps_.late_update) late_updates_.push_back(b);
        b->awake();
    }
    if (b->enabled_ && !b->enable_called() && b->game_object()->active_in_hierarchy_) behaviour_enabled(b);
}

void Engine::behaviour_enabled(Behaviour* b) {
    switch (b->state_) {
        case BehaviourState::Awake:
            b->state_ = BehaviourState::Starting;
            start_queue_.push_back(b);
            break;
        case BehaviourState::StartingDisabled: b->state_ = BehaviourState::Starting; break;  // still queued
        case BehaviourState::Stopped: b->state_ = BehaviourState::Running; break;
        default: return;  // not awake, enabled already, or removed
    }
    b->on_enable();
}

void Engine::behaviour_disabled(Behaviour* b) {
    switch (b->state_) {
        case BehaviourState::Starting: b->state_ = BehaviourState::StartingDisabled; break;
        case BehaviourState::Running: b->state_ = BehaviourState::Stopped; break;
        default: return;  // on_enable has not run since the last on_disable
    }
    routines_.stop(b);
    b->on_disable();
}

void Engine::destroy_behaviour(Behaviour* b) {
    if (b->state_ == BehaviourState::Destroyed) return;
    const bool awoken = b->state_ != BehaviourState::Created;
    b->state_ = BehaviourState::Destroyed;
    routines_.stop(b);
    if (awoken) b->on_destroy();
}

void Engine::object_became_active(GameObject* object) {
    // Behaviours made by a build wait for its end; any other object activates at once, even
    // inside a build (a new scene's builder may show a panel that outlives loads).
    if (object->build_pending_) return;
    // By index: an awake or on_enable may add behaviours.
    for (size_t i = 0; i < object->behaviours_.size(); ++i) activate_behaviour(object->behaviours_[i]);
}

void Engine::object_became_inactive(GameObject* object) {
    for (size_t i = 0; i < object->behaviours_.size(); ++i) behaviour_disabled(object->behaviours_[i]);
}

void Engine::build(const SceneBuilder& builder) {
    Running running(this);
    ++build_depth_;
    builder();
    end_build();
}

void Engine::end_build() {
    if (--build_depth_ > 0) return;
    // Create and enable, object by object in creation order, everything the build made. The
    // kept lists serve the outermost end; one reached from inside it gets lists of its own.
    std::vector<GameObject*> own_batch;
    std::vector<Ref<GameObject>> own_refs;
    const bool nested = ending_build_;
    std::vector<GameObject*>& batch = nested ? own_batch : end_batch_;
    std::vector<Ref<GameObject>>& refs = nested ? own_refs : end_refs_;
    ending_build_ = true;
    batch.clear();
    batch.swap(build_batch_);
    // Creation orders are unique: a plain sort keeps the order without a buffer.
    std::sort(batch.begin(), batch.end(),
              [](const GameObject* a, const GameObject* b) { return a->creation_order_ < b->creation_order_; });
    refs.assign(batch.begin(), batch.end());
    for (const Ref<GameObject>& ref : refs) {
        GameObject* object = ref.get();
        if (!object) continue;
        object->build_pending_ = false;
        if (object->active_in_hierarchy_ && !object->removal_pending_) object_became_active(object);
    }
    refs.clear();
    ending_build_ = nested;
}

GameObject* Engine::instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation) {
    Running running(this);
    ++build_depth_;
    const uint32_t outer_pool = building_pool_;
    building_pool_ = prefab.keep_removed > 0 ? store_.pool_of(&prefab, prefab.keep_removed) : 0;
    GameObject* root = nullptr;
    try {
        root = prefab.build();
    } catch (...) {
        building_pool_ = outer_pool;
        throw;
    }
    building_pool_ = outer_pool;
    if (root) {
        root->transform()->set_position(position);
        root->transform()->set_rotation(rotation);
    }
    end_build();
    return root;
}

void Engine::fill_copy_pool(const Prefab& prefab) {
    if (prefab.keep_removed == 0) return;
    Running running(this);
    // Inside a build nothing wakes before the build ends, and the copies are gone by then.
    const uint64_t first_order = store_.next_order();
    const uint32_t outer_pool = building_pool_;
    ++build_depth_;
    building_pool_ = store_.pool_of(&prefab, prefab.keep_removed);
    std::vector<GameObject*> roots;
    try {
        // Objects taken from the pool go back to it with the rest.
        while (store_.next_order() - first_order < prefab.keep_removed) {
            const uint64_t before = store_.next_order();
            GameObject* root = prefab.build();
            if (root) roots.push_back(root);
            if (!root || store_.next_order() == before) break;  // a builder that makes nothing
        }
    } catch (...) {
        building_pool_ = outer_pool;
        end_build();
        throw;
    }
    building_pool_ = outer_pool;
    // The build lists swap at each build's end: both get room for as many objects as the
    // copies made here, so that copies built in play do not grow them.
    const size_t made = size_t(store_.next_order() - first_order);
    for (std::vector<GameObject*>* list : {&build_batch_, &end_batch_}) list->reserve(list->size() + made);
    end_refs_.reserve(made);
    if (physics_)
        for (GameObject* root : roots) physics_->prepare_copy(root);
    components_.keep_room();
    tear_down(roots);
    end_build();  // wakes nothing of the copies, which are being removed
    // An outer build still lists them; they are freed now.
    std::erase_if(build_batch_, [first_order](const GameObject* o) { return o->creation_order_ >= first_order; });
    store_.free_removed(components_, first_order);
}

// ---- Removal ----------------------------------------------------------------------------

void Engine::destroy(GameObject* object, float delay) {
    if (!object || object->removal_pending_) return;
    if (delay > 0.0f)
        store_.remove_at(object, FrameClock::wait_end(clock_.time(), delay));
    else
        store_.remove(object);
}

void Engine::destroy(Component* component) {
    if (component) store_.remove(component);
}

void Engine::dont_destroy_on_load(GameObject* object) {
    while (object && object->parent_) object = object->parent_;
    if (object) object->outlives_loads_ = true;
}

void Engine::collect_subtree(GameObject* root, std::vector<GameObject*>& out) {
    // Marking as we go keeps an object listed once when it and an ancestor are both removed.
    if (root->removal_pending_) return;
    const bool counted = root->counted();
    root->removal_pending_ = true;
    store_.marked_removed(root);
    ObjectStore::count_changed(root, counted);
    out.push_back(root);
    for (GameObject* child : root->children_) collect_subtree(child, out);
}

void Engine::tear_down(const std::vector<GameObject*>& roots) {
    // Every object of the removed subtrees is disabled first, then destroyed, then freed.
    std::vector<GameObject*> doomed;
    doomed.swap(doomed_);  // an on_destroy that tears down again gets a fresh list
    doomed.clear();
    for (GameObject* root : roots)
        if (root) collect_subtree(root, doomed);
    for (GameObject* object : doomed)
        for (size_t i = 0; i < object->behaviours_.size(); ++i) behaviour_disabled(object->behaviours_[i]);
    for (GameObject* object : doomed) {
        for (size_t i = 0; i < object->behaviours_.size(); ++i) {
            Behaviour* b = object->behaviours_[i];
            if (b->state_ != BehaviourState::Created && b->state_ != BehaviourState::Destroyed) stepped_gone_.push_back(b);
            destroy_behaviour(b);
        }
        if (physics_) physics_->forget(object);
    }
    for (GameObject* root : roots)
        if (root && root->parent_) {
            std::erase(root->parent_->children_, root);
            root->parent_ = nullptr;
            store_.root_joined(root);
        }
    removed_this_frame_ = removed_this_frame_ || !doomed.empty();
    doomed_.swap(doomed);
}

void Engine::forget_removed() {
    if (!removed_this_frame_) return;
    removed_this_frame_ = false;
    // The step lists are in creation order, and so are the torn-down behaviours once sorted:
    // one walk from the oldest of them drops them all, reading no behaviour it keeps.
    auto made_earlier = [](const Behaviour* a, const Behaviour* b) { return a->creation_order_ < b->creation_order_; };
    auto drop_sorted = [&](std::vector<Behaviour*>& list, const std::vector<Behaviour*>& gone, auto on_list) {
        auto next = std::find_if(gone.begin(), gone.end(), on_list);
        if (next == gone.end()) return;
        auto kept = std::lower_bound(list.begin(), list.end(), *next, made_earlier);
        auto it = kept;
        for (; it != list.end() && next != gone.end(); ++it) {
            if (*it == *next) {
                next = std::find_if(next + 1, gone.end(), on_list);
                continue;
            }
            *kept++ = *it;
        }
        assert(next == gone.end() && "a torn-down behaviour that was not on its step list");
        kept = std::copy(it, list.end(), kept);  // past the last one gone: one copy
        list.erase(kept, list.end());
    };
    std::sort(stepped_gone_.begin(), stepped_gone_.end(), made_earlier);
    drop_sorted(updates_, stepped_gone_, [](const Behaviour* b) { return b->steps_.update; });
    drop_sorted(late_updates_, stepped_gone_, [](const Behaviour* b) { return b->steps_.late_update; });
    stepped_gone_.clear();
    std::erase_if(start_queue_, [](const Behaviour* b) { return b->state_ == BehaviourState::Destroyed; });
    routines_.compact();
    store_.free_removed(components_);
}

void Engine::perform_removals() {
    store_.release_due(clock_.time());
    carry_out_removals();
    forget_removed();
}

void Engine::carry_out_removals() {
    // Removing runs on_disable and on_destroy code that can remove more; loop until done.
    while (store_.take_removals(teardown_, component_batch_)) {
        tear_down(teardown_);
        teardown_.clear();
        for (const Ref<Component>& component : component_batch_) remove_component(component.get());
        component_batch_.clear();
    }
}

void Engine::remove_component(Component* component) {
    if (!component) return;
    GameObject* object = component->game_object();
    if (object->removal_pending_) return;  // goes with its object
    if (std::find(object->behaviours_.begin(), object->behaviours_.end(), component) != object->behaviours_.end()) {
        auto* b = static_cast<Behaviour*>(component);
        behaviour_disabled(b);
        destroy_behaviour(b);
        auto same = [b](const Behaviour* x) { return x == b; };
        std::erase_if(updates_, same);
        std::erase_if(late_updates_, same);
        std::erase_if(start_queue_, same);
    }
    object->detach(component);  // freed here
}

// ---- Scenes -----------------------------------------------------------------------------

bool Engine::load_scene(int index) {
    if (!scenes_.has(index)) {
        log_->error("Scene with build index " + std::to_string(index) + " is not in the build list");
        return false;
    }
    scenes_.request(index);
    return true;
}

bool Engine::load_scene(const std::string& name) {
    const int index = scenes_.index_of(name);
    if (index < 0) {
        log_->error("Scene '" + name + "' is not in the build list");
        return false;
    }
    scenes_.request(index);
    return true;
}

bool Engine::load_scene_now(int index) {
    if (!load_scene(index)) return false;
    if (in_frame_) {
        log_->error("Scene '" + scenes_.name(index) + "' was asked to load at once during a frame; it loads at the frame's end");
        return true;
    }
    scenes_.cancel_request();
    perform_load(index);
    return true;
}

bool Engine::load_scene_now(const std::string& name) {
    const int index = scenes_.index_of(name);
    if (index < 0) return load_scene(name);
    return load_scene_now(index);
}

void Engine::perform_load(int index) {
    Running running(this);
    std::vector<GameObject*> roots;
    for (const auto& object : store_.all())
        if (!object->parent_ && !object->outlives_loads_) roots.push_back(object.get());
    tear_down(roots);
    carry_out_removals();  // what the old scene's on_disable and on_destroy asked to remove
    forget_removed();
    scenes_.set_active(index);
    build(scenes_.builder(index));
}

GameObject* Engine::find_object(const std::string& name) const {
    for (const auto& object : store_.all())
        if (object->counted() && object->name_ == name) return object.get();
    return nullptr;
}

// ---- Services ---------------------------------------------------------------------------

void Engine::set_physics(std::unique_ptr<PhysicsSystem> physics) { physics_ = std::move(physics); }
