/*
 * Keeps a tree of placed objects consistent: where each one stands, whether it is active, and
 * which components it carries. Setters change local values and then call changed(); world matrices
 * are worked out later, when somebody reads them, from the parent downwards. Structural changes
 * pass through set_parent_object and refresh_active, which carry watcher counts, the root list and
 * active state along and report to the engine. Objects own their components, while handles, tag
 * index and component lists belong to the engine, so attach, detach and reuse have to keep both
 * sides in step.
 */
#include "platform/scene/game_object.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"

// ---- Transform --------------------------------------------------------------------------

void Transform::update_world() const {
    // Translation times rotation times scale, written out: the rotation's columns scaled, the
    // position last. The products with the unit matrices' zeros and ones are left out; they
    // would change no bit.
    const glm::mat3 turn = glm::mat3_cast(local_rotation_);
    glm::mat4 local(glm::vec4(turn[0] * local_scale_.x, 0.0f), glm::vec4(turn[1] * local_scale_.y, 0.0f),
                    glm::vec4(turn[2] * local_scale_.z, 0.0f), glm::vec4(local_position_, 1.0f));
    // Reading p->world() brings stale ancestors up to date first, so the recursion runs to the
    // nearest fresh ancestor or to the root.
    if (const Transform* p = parent()) {
        // Both are placements (last row 0, 0, 0, 1), and so is their product.
        const glm::mat4& up = p->world();
        for (int c = 0; c < 4; ++c) {
            // Column c of parent times local. The local w is 0 for the three axes and 1 for the
            // position, so the parent's own position is added to column 3 alone.
            Vector3 column = Vector3(up[0]) * local[c].x + Vector3(up[1]) * local[c].y + Vector3(up[2]) * local[c].z;
            if (c == 3) column += Vector3(up[3]);
            world_[c] = glm::vec4(column, c == 3 ? 1.0f : 0.0f);
        }
        // The turn is carried as a quaternion beside the matrix, so it never has to be extracted
        // from scaled columns.
        world_rotation_ = p->world_rotation() * local_rotation_;
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
    }
    world_stale_ = false;
}

// Stops at children that are already stale: a transform becomes fresh after its parent does, so
// everything below a stale one is stale too. Setting a position many times between two reads
// therefore walks the subtree once.
void Transform::mark_stale() {
    world_stale_ = true;
    for (GameObject* child : owner_->children_)
        if (!child->transform_.world_stale_) child->transform_.mark_stale();
}

glm::mat4 Transform::local_to_world() const { return world(); }

// Needs the parent's matrix but not its own. With a parent at x = 1 and scale 2, a local x of 3
// gives 1 + 2 * 3 = 7.
Vector3 Transform::position() const {
    if (const Transform* p = parent()) return Vector3(p->world() * glm::vec4(local_position_, 1.0f));
    return local_position_;
}

void Transform::set_position(const Vector3& world) {
    // The reverse of position(): under that same parent a world x of 7 is stored as (7 - 1) / 2 =
    // 3.
    if (const Transform* p = parent())
        local_position_ = Vector3(glm::inverse(p->world()) * glm::vec4(world, 1.0f));
    else
        local_position_ = world;
    changed();
}

void Transform::set_local_position(const Vector3& local) {
    local_position_ = local;
    changed();
}

Quaternion Transform::rotation() const {
    // A root's turn is its own: no world matrix needs working out for it.
    return owner_->parent_ ? world_rotation() : local_rotation_;
}

void Transform::set_rotation(const Quaternion& world) {
    // Since world = parent * local, the local turn is inverse(parent) * world. Normalizing keeps
    // rounding errors from building up over repeated turns.
    if (const Transform* p = parent())
        local_rotation_ = glm::normalize(glm::inverse(p->world_rotation()) * world);
    else
        local_rotation_ = glm::normalize(world);
    changed();
}

// Gives the same result as the two separate setters, with a single changed() for both.
void Transform::set_position_and_rotation(const Vector3& world_position, const Quaternion& world_rotation) {
    if (const Transform* p = parent()) {
        local_position_ = Vector3(glm::inverse(p->world()) * glm::vec4(world_position, 1.0f));
        local_rotation_ = glm::normalize(glm::inverse(p->world_rotation()) * world_rotation);
    } else {
        local_position_ = world_position;
        local_rotation_ = glm::normalize(world_rotation);
    }
    changed();
}

void Transform::set_local_rotation(const Quaternion& local) {
    local_rotation_ = glm::normalize(local);
    changed();
}

// Stores the quaternion bit for bit, without the normalize of set_local_rotation. The caller must
// pass unit length; the assert checks that to 1e-4 on the squared length, and is gone in builds
// with NDEBUG.
void Transform::set_local_unit_rotation(const Quaternion& local) {
    assert(std::abs(glm::dot(local, local) - 1.0f) < 1e-4f && "a rotation of unit length");
    local_rotation_ = local;
    changed();
}

Vector3 Transform::euler_angles() const { return math::euler_angles(rotation()); }
void Transform::set_euler_angles(const Vector3& degrees) { set_rotation(math::euler(degrees)); }
Vector3 Transform::local_euler_angles() const { return math::euler_angles(local_rotation_); }
void Transform::set_local_euler_angles(const Vector3& degrees) { set_local_rotation(math::euler(degrees)); }

void Transform::set_local_scale(const Vector3& scale) {
    local_scale_ = scale;
    changed();
}

// Measures the lengths of the world matrix's columns, so the result has no sign: a root scaled by
// -2 on x reads as 2.
Vector3 Transform::lossy_scale() const {
    const glm::mat4 m = local_to_world();
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

Vector3 Transform::forward() const { return rotation() * math::kForward; }
Vector3 Transform::up() const { return rotation() * math::kUp; }
Vector3 Transform::right() const { return rotation() * math::kRight; }

// In Self space the offset is turned by the object's rotation but not scaled: 1 along forward
// moves one world unit whatever the scale.
void Transform::translate(const Vector3& offset, Space space) {
    if (space == Space::Self)
        set_position(position() + rotation() * offset);
    else
        set_position(position() + offset);
}

// The side of the product picks the axes: a turn on the right acts about the object's own axes,
// one on the left about the world's.
void Transform::rotate(const Vector3& degrees, Space space) {
    const Quaternion turn = math::euler(degrees);
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * turn);
    else
        set_rotation(turn * rotation());
}

void Transform::look_at(const Vector3& world_point, const Vector3& world_up) {
    const Vector3 direction = world_point - position();
    // A point this close gives no usable direction, so the rotation stays as it is.
    if (glm::length(direction) < 1e-6f) return;
    set_rotation(math::look_rotation(direction, world_up));
}

// Both refusals come before anything is changed, so a rejected call leaves the hierarchy
// untouched. A null new_parent makes the object a root.
void Transform::set_parent(Transform* new_parent, bool keep_world_pose) {
    // Starts at new_parent itself, which also catches parenting an object to itself. A cycle would
    // make every walk up the parents endless.
    for (const Transform* t = new_parent; t; t = t->parent()) {
        if (t == this) {
            owner_->engine().log().error("Cannot parent '" + owner_->name() +
                                          "' under itself or its own descendant '" +
                                          new_parent->game_object()->name() + "'");
            return;
        }
    }
    if (new_parent && new_parent->owner_->engine_ != owner_->engine_) {
        owner_->engine().log().error("Cannot parent '" + owner_->name() + "' under '" + new_parent->game_object()->name() +
                                     "' of another engine");
        return;
    }
    // The world pose has to be read before the parent changes, because these getters work through
    // the current parent.
    const Vector3 world_position = position();
    const Quaternion world_rotation = rotation();
    const Vector3 world_scale = lossy_scale();
    owner_->set_parent_object(new_parent ? new_parent->game_object() : nullptr);
    if (keep_world_pose) {
        // World scale 2 under a parent of scale 4 becomes local 0.5. An axis on which the parent
        // is practically flat keeps its local scale, which avoids a division by zero. The scale is
        // written directly; the changed() in set_position covers it.
        const Vector3 parent_scale = new_parent ? new_parent->lossy_scale() : Vector3(1.0f);
        for (int axis = 0; axis < 3; ++axis)
            if (parent_scale[axis] > 1e-6f) local_scale_[axis] = world_scale[axis] / parent_scale[axis];
        set_position(world_position);
        set_rotation(world_rotation);
    }
}

// Resolves one name per level: "Arm/Hand" looks for a child "Arm", then for "Hand" below it. The
// first child of a name is the one followed, with no return to a later sibling of the same name.
// Inactive children are found too.
Transform* Transform::find(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    GameObject* child = owner_->find_child(head);
    if (!child) return nullptr;
    if (slash == std::string::npos) return child->transform();
    return child->transform()->find(path.substr(slash + 1));
}

size_t Transform::child_count() const { return owner_->children_.size(); }

// An index out of range throws std::out_of_range, as at() does.
Transform* Transform::child(size_t index) const { return owner_->children_.at(index)->transform(); }

// The list is threaded through the watchers themselves, so adding allocates nothing. A watcher has
// one link and must not be on a list already; it is not owned here.
void Transform::add_watcher(TransformWatcher* watcher) {
    watcher->next_watcher_ = watchers_;
    watchers_ = watcher;
    add_watched(1);
}

void Transform::remove_watcher(TransformWatcher* watcher) {
    // Walks the links rather than the watchers, so the head needs no special case. A watcher that
    // is not on this list changes neither the list nor the counts.
    for (TransformWatcher** link = &watchers_; *link; link = &(*link)->next_watcher_) {
        if (*link != watcher) continue;
        *link = watcher->next_watcher_;
        watcher->next_watcher_ = nullptr;
        add_watched(-1);
        return;
    }
}

// Keeps watched_ equal to the number of watchers on a transform and its whole subtree, which is
// why each change runs up to the root.
void Transform::add_watched(int count) {
    for (Transform* t = this; t; t = t->parent()) t->watched_ += count;
}

void Transform::tell_watchers() {
    // Only the branches that hold a watcher are walked, and none when every watcher counted
    // here is this transform's own: a moving body's visual parts are not even read.
    int own = 0;
    // The next link is read after the call, so a watcher must stay on the list while it is being
    // told. With watched_ at 3 and one watcher here, two sit further down and the walk goes on.
    for (TransformWatcher* w = watchers_; w; w = w->next_watcher_, ++own) w->transform_changed(*this);
    if (watched_ <= own) return;
    for (GameObject* child : owner_->children_)
        if (child->transform_.watched_ > 0) child->transform_.tell_watchers();
}

// ---- GameObject -------------------------------------------------------------------------

uint32_t GameObject::next_kind() {
    // One counter for the whole process, atomic because engines may run on different threads. The
    // first number given is 1.
    static std::atomic<uint32_t> count{0};
    return ++count;
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    // A parent decides the engine; the current one is asked for when there is no parent.
    Engine& engine = parent ? parent->engine() : Engine::current();
    return engine.create_object(std::move(name), parent);
}

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    take_handle(engine.handles());
}

GameObject::~GameObject() {
    // Spares are bare memory whose components were destroyed earlier, so just the storage is
    // freed. Components still attached go with components_.
    for (const SpareComponent& spare : spare_components_) ::operator delete(spare.storage);
}

void GameObject::keep_for_reuse() {
    // Removed and torn down already: its behaviours have had on_destroy, physics has let go,
    // and the engine's lists no longer hold its components.
    constexpr size_t kMostSpares = 8;
    // Its lists keep room for the copies it may be built into next, whichever part of them
    // it becomes: the first time it is kept is at the level's load, when the pools fill.
    constexpr size_t kRoomForParts = 16;  // a burst of sparks has nine
    spare_components_.reserve(kMostSpares);
    for (std::unique_ptr<Component>& component : components_) {
        Component* c = component.release();
        // The type and start address must be taken while the component is alive; after the
        // destructor call below, neither typeid nor dynamic_cast may touch it.
        const std::type_info& type = typeid(*c);
        void* storage = dynamic_cast<void*>(c);  // where the whole object starts
        c->~Component();
        // Spares left over from an earlier life count towards the limit as well. Staying within
        // the reserved room means push_back never allocates here.
        if (spare_components_.size() < kMostSpares)
            spare_components_.push_back({&type, storage});
        else
            ::operator delete(storage);
    }
    components_.clear();
    behaviours_.clear();
    children_.clear();
    components_.reserve(kMostSpares);
    behaviours_.reserve(kMostSpares);
    children_.reserve(kRoomForParts);
    parent_ = nullptr;
    release_handle();  // every Ref to it reads as empty from here
}

void GameObject::reuse(std::string name) {
    // Expects an object that went through keep_for_reuse. The handle is renewed rather than
    // revived, so Refs from the earlier life stay empty.
    renew_handle();
    name_ = std::move(name);
    tag_ = kUntagged;
    tag_entry_ = nullptr;
    // Set directly, without refresh_active: there are no components or children yet to be told.
    active_self_ = active_in_hierarchy_ = true;
    outlives_loads_ = removal_pending_ = build_pending_ = false;
    transform_.local_position_ = Vector3(0.0f);
    transform_.local_rotation_ = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    transform_.local_scale_ = Vector3(1.0f);
    transform_.world_stale_ = true;  // its children and parent were let go with its last life
    // Counted on rather than reset, so a revision remembered from the earlier life does not match
    // by chance.
    ++transform_.local_revision_;
}

// Matches the exact dynamic type, so the storage has the right size and alignment. Ownership
// passes to the caller, who constructs a new component in it; nullptr means that none is kept.
void* GameObject::take_spare_component(const std::type_info& type) {
    for (size_t i = 0; i < spare_components_.size(); ++i) {
        if (*spare_components_[i].type != type) continue;
        void* storage = spare_components_[i].storage;
        spare_components_.erase(spare_components_.begin() + static_cast<std::ptrdiff_t>(i));
        return storage;
    }
    return nullptr;
}

void GameObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    // Has to come before the move below, which leaves tag without a dependable value; tag_ still
    // holds the old tag during the call.
    engine_->store_.retag(this, tag);
    tag_ = std::move(tag);
}

// Does not look for cycles or foreign engines; Transform::set_parent does that before calling.
void GameObject::set_parent_object(GameObject* new_parent) {
    if (parent_ == new_parent) return;
    // The watchers of the whole moved subtree: they are taken off the old chain of ancestors and
    // added to the new one, or tell_watchers would skip or needlessly walk branches.
    const int watched = transform_.watched_;
    if (parent_) {
        if (watched) parent_->transform_.add_watched(-watched);
        std::erase(parent_->children_, this);
    }
    const bool was_root = parent_ == nullptr;
    parent_ = new_parent;
    // The root list is touched only when the object becomes or stops being a root, not on a move
    // between two parents.
    if (was_root != (parent_ == nullptr)) {
        if (was_root)
            engine_->store_.root_left(this);
        else
            engine_->store_.root_joined(this);
    }
    if (parent_) {
        parent_->children_.push_back(this);
        if (watched) parent_->transform_.add_watched(watched);
    }
    transform_.changed();
    // Comes last, so that lifecycle code run from here already sees the new parent and placement.
    // A root counts as having an active parent.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    // Below an inactive parent this records the wish alone: refresh_active finds the effective
    // state unchanged and returns.
    active_self_ = active;
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    // Descendants depend on this object's effective state, so if that is unchanged the whole
    // branch can be skipped.
    if (now == active_in_hierarchy_) return;
    // Taken before the flag changes, so that count_changed can compare the old answer with the new
    // one.
    const bool was_counted = counted();
    active_in_hierarchy_ = now;
    ObjectStore::count_changed(this, was_counted);
    for (TransformWatcher* w = transform_.watchers_; w; w = w->next_watcher_) w->transform_changed(transform_);
    // An object waiting for removal changes its flag but is not woken. Code run here may switch
    // the object off again, so the loop below passes the current flag and not now.
    if (now && !removal_pending_) engine_->object_became_active(this);
    // A behaviour's on_enable may change the children; walk them by index.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_active(active_in_hierarchy_);
    // Told after the children, so a branch goes inactive from the leaves up, while it becomes
    // active from the top down.
    if (!now) engine_->object_became_inactive(this);
}

GameObject* GameObject::find_child(const std::string& name) const {
    for (GameObject* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// The object takes ownership; raw remains valid because the component itself does not move. The
// traits must describe its real type, since the cast to Behaviour relies on them. The engine is
// told last, when owner, handle and lists are in place.
void GameObject::attach(std::unique_ptr<Component> component, const ComponentTraits& traits) {
    Component* raw = component.get();
    raw->game_object_ = this;
    raw->take_handle(engine_->handles());
    components_.push_back(std::move(component));
    if (traits.list) traits.list(engine_->components_, raw);
    if (!traits.behaviour) return;
    auto* behaviour = static_cast<Behaviour*>(raw);
    behaviour->steps_ = traits.steps;
    behaviours_.push_back(behaviour);
    engine_->behaviour_attached(behaviour);
}

// Hands ownership to the caller, who thereby decides when the destructor runs. The result is
// nullptr if the component is not on this object.
std::unique_ptr<Component> GameObject::detach(Component* component) {
    std::unique_ptr<Component> taken;
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() != component) continue;
        taken = std::move(*it);
        components_.erase(it);
        break;
    }
    std::erase(behaviours_, component);
    // UINT32_MAX marks a component that is on no registry list.
    if (taken && taken->list_ != UINT32_MAX) engine_->components_.remove(taken.get());
    return taken;
}

GameObject* GameObject::find(const std::string& name) { return Engine::current().find_object(name); }

GameObject* GameObject::find_with_tag(std::string_view tag) { return Engine::current().find_with_tag(tag); }

std::vector<GameObject*> GameObject::find_objects_with_tag(std::string_view tag) {
    std::vector<GameObject*> found;
    Engine::current().objects_with_tag(tag, found);
    return found;
}

void GameObject::find_objects_with_tag(std::string_view tag, std::vector<GameObject*>& out) {
    Engine::current().objects_with_tag(tag, out);
}

size_t GameObject::count_with_tag(std::string_view tag) { return Engine::current().count_with_tag(tag); }

// ---- Behaviour --------------------------------------------------------------------------

void Behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // In these cases the flag alone is kept and the engine is not told: the behaviour has not
    // woken yet, is already gone, or sits on an inactive object.
    if (state_ == BehaviourState::Created || state_ == BehaviourState::Destroyed || !game_object()->active_in_hierarchy())
        return;
    if (enabled)
        engine().behaviour_enabled(this);
    else
        engine().behaviour_disabled(this);
}

bool Behaviour::is_active_and_enabled() const {
    // Stricter than the active flag: an object already marked for removal reads as false, so it
    // can start no new routines.
    return enabled_ && state_ != BehaviourState::Created && state_ != BehaviourState::Destroyed &&
           game_object()->active_in_hierarchy() && !game_object()->removal_pending();
}

void Behaviour::start_routine(Routine routine) {
    if (!is_active_and_enabled()) {
        // The refused routine is dropped when this call returns; it is not held back until the
        // behaviour is enabled.
        engine().log().error("Routine couldn't be started because '" + name() + "' is inactive or disabled");
        return;
    }
    engine().start_routine(this, std::move(routine));
}

void Behaviour::stop_all_routines() { engine().stop_routines(this); }

void Behaviour::schedule_invoke(void (Behaviour::*operation)(), float seconds) {
    // Unlike start_routine, this passes the call on without asking whether the behaviour is
    // active.
    engine().schedule_invoke(this, operation, seconds);
}
