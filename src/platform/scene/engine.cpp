#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
Engine* g_current = nullptr;

// Fixed physics steps per second of scaled time.
constexpr double kFixedStepsPerSecond = 50.0;
static_assert(Engine::kFixedStep == static_cast<float>(1.0 / kFixedStepsPerSecond));

// The time from which a wait of seconds that began at start is over. Durations arrive as
// floats (6.3f is 6.3000002), so the end is brought forward by a margin far below a frame:
// a wait ends on the frame its duration names, every time (2.5 s = 150 frames at 60 fps).
double wait_end(double start, double seconds) { return start + seconds - 1e-6 * (1.0 + std::abs(seconds)); }
}  // namespace

Engine::Engine(int fps)
    : fps_(fps > 0 ? fps : 60),
      log_(std::make_unique<DeveloperLog>()),
      random_(std::make_unique<RandomSource>()) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Tear everything down while this engine is still the current one, so behaviours'
    // on_disable and on_destroy can reach it.
    Engine* outer = g_current;
    g_current = this;
    // The scene goes first, then what outlives loads: the long-lived services (the ad
    // service, say) are still there for the scene's behaviours to say goodbye to.
    for (bool outliving : {false, true}) {
        std::vector<GameObject*> roots;
        for (const auto& object : objects_)
            if (!object->parent_ && object->outlives_loads_ == outliving) roots.push_back(object.get());
        tear_down(roots);
    }
    carry_out_removals();
    for (RoutineSlot& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    routines_.clear();
    delayed_calls_.clear();
    // Free the objects now, before the services they may reach in their destructors go.
    forget_removed();
    objects_.clear();
    pools_.clear();
    physics_.reset();
    services_.clear();
    g_current = outer == this ? previous_ : outer;
}

Engine& Engine::current() {
    assert(g_current && "no engine exists");
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

// ---- Frames -----------------------------------------------------------------------------

void Engine::step() {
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
    // Times are counted in frames and divided, never summed from 1/fps steps, so they do not
    // drift: after 150 frames at 60 fps the clock reads 2.5 exactly.
    ++frame_count_;
    scaled_frames_ += time_scale_;
    real_time_ = static_cast<double>(frame_count_) / fps_;
    scaled_time_ = scaled_frames_ / fps_;
    delta_time_ = time_scale_ / static_cast<float>(fps_);
    // By index: a hook may make a service of another kind, which grows the list.
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->begin_frame();
}

void Engine::dispatch_clicks() {
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->dispatch_clicks();
}

size_t Engine::next_service_id() {
    static size_t count = 0;
    return count++;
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
            if (!behaviour) continue;
            behaviour->start_pending_ = false;
            if (behaviour->started_ || !behaviour->is_active_and_enabled()) continue;
            behaviour->started_ = true;
            behaviour->start();
        }
        start_batch_.clear();
    }
}

void Engine::step_physics() {
    // Step n is due once scaled time reaches n fixed steps; none at time scale 0.
    const auto steps_due = static_cast<uint64_t>(std::floor(scaled_time_ * kFixedStepsPerSecond + 1e-6));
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

// enable_called_ is set exactly while a behaviour is enabled on an active object and not
// removed, so with started_ it says whether the behaviour steps, without a look at its object.
void Engine::run_updates() {
    // Behaviours attached during the loop have not started, so they are skipped this frame.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Behaviour* b = updates_[i];
        if (b->started_ && b->enable_called_) b->update();
    }
}

void Engine::run_late_updates() {
    for (size_t i = 0; i < late_updates_.size(); ++i) {
        Behaviour* b = late_updates_[i];
        if (b->started_ && b->enable_called_) b->late_update();
    }
}

// ---- Timed routines ---------------------------------------------------------------------

void Engine::start_routine(Behaviour* owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return;
    routines_.push_back(RoutineSlot{handle, owner});
    resume(routines_.size() - 1);
}

bool Engine::routine_due(const RoutineSlot& slot) const {
    if (slot.wait_frame >= frame_count_) return false;  // never in the frame it began waiting
    switch (slot.kind) {
        case WaitKind::Scaled: return scaled_time_ >= slot.resume_at;
        case WaitKind::Real: return real_time_ >= slot.resume_at;
        case WaitKind::Until: return slot.until == nullptr || slot.until->is_ready();
        case WaitKind::None: return true;
    }
    return true;
}

void Engine::resume(size_t slot_index) {
    // The list may grow while the routine runs (it can start routines), so the slot is
    // looked up again by its index afterwards.
    Routine::Handle handle = routines_[slot_index].handle;
    routines_[slot_index].running = true;
    handle.resume();
    RoutineSlot& slot = routines_[slot_index];
    slot.running = false;
    if (handle.promise().failure) report_routine_failure(slot.owner, handle.promise().failure);
    if (handle.done() || slot.cancelled) {
        handle.destroy();
        slot.handle = {};
        routine_slots_freed_ = true;
        return;
    }
    const RoutineWait& wait = handle.promise().wait;
    slot.kind = wait.kind;
    slot.until = wait.until;
    slot.wait_frame = frame_count_;
    if (wait.kind == WaitKind::Scaled) slot.resume_at = wait_end(scaled_time_, wait.seconds);
    if (wait.kind == WaitKind::Real) slot.resume_at = wait_end(real_time_, wait.seconds);
}

void Engine::report_routine_failure(const Behaviour* owner, const std::exception_ptr& failure) {
    std::string what = "an unknown exception";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log_->error("Routine of '" + owner->name() + "' stopped by an exception: " + what);
}

void Engine::resume_routines() {
    // Routines started in this phase wait at least until the next frame (wait_frame).
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (!routines_[i].handle || routines_[i].cancelled) continue;
        if (routine_due(routines_[i])) resume(i);
    }
    // Keep the start order of the routines that still wait.
    if (routine_slots_freed_) {
        routine_slots_freed_ = false;
        std::erase_if(routines_, [](const RoutineSlot& slot) { return !slot.handle; });
    }
}

void Engine::stop_routines(Behaviour* owner) {
    for (RoutineSlot& slot : routines_) {
        if (slot.owner != owner || !slot.handle) continue;
        if (slot.running) {
            slot.cancelled = true;  // destroyed as soon as it suspends
        } else {
            slot.handle.destroy();
            slot.handle = {};
            routine_slots_freed_ = true;
        }
    }
}

size_t Engine::waiting_routines() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const RoutineSlot& s) { return s.handle && !s.cancelled; }));
}

// ---- Delayed calls ----------------------------------------------------------------------

void Engine::schedule_invoke(Behaviour* owner, void (Behaviour::*operation)(), float seconds) {
    DelayedCall call{Ref<Behaviour>(owner), operation, wait_end(scaled_time_, std::max(0.0f, seconds)), next_order_++};
    auto later = std::upper_bound(delayed_calls_.begin(), delayed_calls_.end(), call,
                                  [](const DelayedCall& a, const DelayedCall& b) {
                                      return a.due < b.due || (a.due == b.due && a.order < b.order);
                                  });
    delayed_calls_.insert(later, call);
}

void Engine::run_delayed_calls() {
    // Take the due calls out first: a call may schedule new ones.
    size_t due = 0;
    while (due < delayed_calls_.size() && delayed_calls_[due].due <= scaled_time_) ++due;
    if (due == 0) return;
    due_calls_.assign(delayed_calls_.begin(), delayed_calls_.begin() + static_cast<std::ptrdiff_t>(due));
    delayed_calls_.erase(delayed_calls_.begin(), delayed_calls_.begin() + static_cast<std::ptrdiff_t>(due));
    for (const DelayedCall& call : due_calls_) {
        Behaviour* owner = call.owner.get();
        if (owner && !owner->destroyed_) (owner->*call.operation)();
    }
    due_calls_.clear();
}

// ---- Lifecycle --------------------------------------------------------------------------

std::unique_ptr<GameObject> Engine::take_kept_object() {
    if (building_pool_ == 0) return nullptr;
    std::vector<std::unique_ptr<GameObject>>& kept = pools_[building_pool_ - 1].kept;
    if (kept.empty()) return nullptr;
    std::unique_ptr<GameObject> object = std::move(kept.back());
    kept.pop_back();
    return object;
}

void Engine::register_object(std::unique_ptr<GameObject> object) {
    object->creation_order_ = next_order_++;
    object->pool_ = building_pool_;
    if (build_depth_ > 0) {
        object->build_pending_ = true;
        build_batch_.push_back(object.get());
    }
    objects_.push_back(std::move(object));
}

void Engine::behaviour_attached(Behaviour* behaviour, GameObject::UpdateFlags flags) {
    behaviour->has_update_ = flags.update;
    behaviour->has_late_update_ = flags.late_update;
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
    if (b->destroyed_) return;
    if (!b->awoken_) {
        b->awoken_ = true;
        b->creation_order_ = next_order_++;
        if (b->has_update_) updates_.push_back(b);
        if (b->has_late_update_) late_updates_.push_back(b);
        b->awake();
    }
    if (b->enabled_ && !b->enable_called_ && b->game_object()->active_in_hierarchy_) behaviour_enabled(b);
}

void Engine::behaviour_enabled(Behaviour* b) {
    if (b->enable_called_ || b->destroyed_) return;
    b->enable_called_ = true;
    if (!b->started_ && !b->start_pending_) {
        b->start_pending_ = true;
        start_queue_.push_back(b);
    }
    b->on_enable();
}

void Engine::behaviour_disabled(Behaviour* b) {
    if (!b->enable_called_) return;
    b->enable_called_ = false;
    stop_routines(b);
    b->on_disable();
}

void Engine::object_became_active(GameObject* object) {
    // Behaviours made by a build wait for its end; any other object activates at once, even
    // inside a build (a new scene's builder may show a panel that outlives loads).
    if (object->build_pending_) return;
    for (size_t i = 0; i < object->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(object->components_[i].get())) activate_behaviour(b);
}

void Engine::object_became_inactive(GameObject* object) {
    for (size_t i = 0; i < object->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(object->components_[i].get())) behaviour_disabled(b);
}

void Engine::build(const SceneBuilder& builder) {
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
    ++build_depth_;
    const uint32_t outer_pool = building_pool_;
    building_pool_ = 0;
    if (prefab.keep_removed > 0) {
        for (size_t i = 0; i < pools_.size() && !building_pool_; ++i)
            if (pools_[i].prefab == &prefab) building_pool_ = static_cast<uint32_t>(i + 1);
        if (!building_pool_) {
            pools_.push_back({&prefab, prefab.keep_removed, {}});
            building_pool_ = static_cast<uint32_t>(pools_.size());
        }
    }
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

// ---- Removal ----------------------------------------------------------------------------

void Engine::destroy(GameObject* object, float delay) {
    if (!object || object->removal_pending_) return;
    if (delay > 0.0f) {
        delayed_removals_.push_back({Ref<GameObject>(object), wait_end(scaled_time_, delay)});
        return;
    }
    if (std::find(pending_removals_.begin(), pending_removals_.end(), object) == pending_removals_.end())
        pending_removals_.push_back(object);
}

void Engine::destroy(Component* component) {
    if (!component) return;
    for (const Ref<Component>& pending : pending_component_removals_)
        if (pending.get() == component) return;
    pending_component_removals_.emplace_back(component);
}

void Engine::dont_destroy_on_load(GameObject* object) {
    while (object && object->parent_) object = object->parent_;
    if (object) object->outlives_loads_ = true;
}

void Engine::collect_subtree(GameObject* root, std::vector<GameObject*>& out) {
    // Marking as we go keeps an object listed once when it and an ancestor are both removed.
    if (root->removal_pending_) return;
    root->removal_pending_ = true;
    root->recount_tag();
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
        for (const auto& c : object->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviour_disabled(b);
    for (GameObject* object : doomed) {
        for (const auto& c : object->components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || b->destroyed_) continue;
            b->destroyed_ = true;
            stop_routines(b);
            if (b->awoken_) b->on_destroy();
        }
        if (physics_) physics_->forget(object);
    }
    for (GameObject* root : roots)
        if (root && root->parent_) {
            auto& siblings = root->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
            root->parent_ = nullptr;
        }
    removed_this_frame_ = removed_this_frame_ || !doomed.empty();
    doomed_.swap(doomed);
}

void Engine::forget_removed() {
    if (!removed_this_frame_) return;
    removed_this_frame_ = false;
    auto gone = [](Behaviour* b) { return b->destroyed_; };
    std::erase_if(updates_, gone);
    std::erase_if(late_updates_, gone);
    std::erase_if(start_queue_, gone);
    std::erase_if(routines_, [](const RoutineSlot& s) { return !s.handle; });
    routine_slots_freed_ = false;
    // Take the removed objects out of the list before freeing them, so nothing their
    // destructors reach sees a list in the middle of being rearranged.
    for (auto& object : objects_)
        if (object->removal_pending_) graveyard_.push_back(std::move(object));
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    // Objects of pooled copies are kept for the next copies, the rest freed.
    for (std::unique_ptr<GameObject>& object : graveyard_) {
        if (object->pool_ == 0) continue;
        CopyPool& pool = pools_[object->pool_ - 1];
        if (pool.kept.size() >= pool.limit) continue;
        object->keep_for_reuse();
        pool.kept.push_back(std::move(object));
    }
    graveyard_.clear();
}

void Engine::perform_removals() {
    for (auto it = delayed_removals_.begin(); it != delayed_removals_.end();) {
        if (it->due <= scaled_time_) {
            if (GameObject* object = it->object.get()) destroy(object);
            it = delayed_removals_.erase(it);
        } else {
            ++it;
        }
    }
    carry_out_removals();
    forget_removed();
}

void Engine::carry_out_removals() {
    // Removing runs on_disable and on_destroy code that can remove more; loop until done.
    while (!pending_removals_.empty() || !pending_component_removals_.empty()) {
        teardown_.swap(pending_removals_);
        pending_removals_.clear();
        tear_down(teardown_);
        teardown_.clear();

        component_batch_.swap(pending_component_removals_);
        pending_component_removals_.clear();
        for (const Ref<Component>& component : component_batch_) remove_component(component.get());
        component_batch_.clear();
    }
}

void Engine::remove_component(Component* component) {
    if (!component) return;
    GameObject* object = component->game_object();
    if (object->removal_pending_) return;  // goes with its object
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        behaviour_disabled(b);
        b->destroyed_ = true;
        stop_routines(b);
        if (b->awoken_) b->on_destroy();
        auto gone = [b](Behaviour* x) { return x == b; };
        std::erase_if(updates_, gone);
        std::erase_if(late_updates_, gone);
        std::erase_if(start_queue_, gone);
    }
    auto& list = object->components_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [component](const std::unique_ptr<Component>& c) { return c.get() == component; }),
               list.end());
}

// ---- Scenes -----------------------------------------------------------------------------

void Engine::add_scene(std::string name, SceneBuilder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
}

int Engine::scene_index(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Engine::active_scene_name() const {
    static const std::string none;
    return active_scene_ >= 0 ? scenes_[active_scene_].name : none;
}

bool Engine::load_scene(int index) {
    if (index < 0 || index >= scene_count()) {
        log_->error("Scene with build index " + std::to_string(index) + " is not in the build list");
        return false;
    }
    requested_scene_ = index;
    return true;
}

bool Engine::load_scene(const std::string& name) {
    const int index = scene_index(name);
    if (index < 0) {
        log_->error("Scene '" + name + "' is not in the build list");
        return false;
    }
    requested_scene_ = index;
    return true;
}

bool Engine::load_scene_now(int index) {
    if (!load_scene(index)) return false;
    if (in_frame_) {
        log_->error("Scene '" + scenes_[index].name + "' was asked to load at once during a frame; it loads at the frame's end");
        return true;
    }
    requested_scene_ = -1;
    perform_load(index);
    return true;
}

bool Engine::load_scene_now(const std::string& name) {
    const int index = scene_index(name);
    if (index < 0) return load_scene(name);
    return load_scene_now(index);
}

void Engine::perform_load(int index) {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_)
        if (!object->parent_ && !object->outlives_loads_) roots.push_back(object.get());
    tear_down(roots);
    carry_out_removals();  // what the old scene's on_disable and on_destroy asked to remove
    forget_removed();
    active_scene_ = index;
    build(scenes_[index].builder);
}

void Engine::end_frame() {
    perform_removals();
    if (requested_scene_ >= 0) {
        const int index = requested_scene_;
        requested_scene_ = -1;
        perform_load(index);
    }
    for (size_t i = 0; i < services_.size(); ++i)
        if (services_[i]) services_[i]->end_frame();
}

// ---- Tags -------------------------------------------------------------------------------

size_t Engine::tag_slot(const std::string& tag) {
    for (size_t i = 0; i < tag_counts_.size(); ++i)
        if (tag_counts_[i].tag == tag) return i;
    tag_counts_.push_back({tag, 0});
    return tag_counts_.size() - 1;
}

size_t Engine::active_with_tag(const std::string& tag) const {
    for (const TagCount& count : tag_counts_)
        if (count.tag == tag) return count.active;
    return 0;
}

// ---- Services ---------------------------------------------------------------------------


void Engine::set_physics(std::unique_ptr<PhysicsSystem> physics) { physics_ = std::move(physics); }
