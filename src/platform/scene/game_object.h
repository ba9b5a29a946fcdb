#pragma once
// Scene objects and their transforms.

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/scene/component_registry.h"

class Behaviour;
class Component;
class Engine;
class GameObject;
class Transform;
struct TagIndexEntry;

enum class Space { Self, World };

// Hears when a watched transform's world pose or its object's activity may have changed: its
// own pose or scale, an ancestor's, its parent, or an active flag on the way up. The physics
// system watches its bodies and colliders this way, so that it touches only what changed.
class TransformWatcher {
public:
    virtual void transform_changed(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;

private:
    friend class Transform;
    friend class GameObject;
    TransformWatcher* next_watcher_ = nullptr;  // the transform's next watcher
};

// Position, rotation and scale of a scene object relative to its parent.
// World values are derived from the parent chain, and kept until a local pose or a parent on
// the way up changes, so a read of an unchanged transform is a lookup.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* game_object() const { return owner_; }
    // The parent's transform, or nullptr at the root.
    Transform* parent() const;

    Vector3 position() const;                       // world position
    void set_position(const Vector3& world);
    Vector3 local_position() const { return local_position_; }
    void set_local_position(const Vector3& local);

    Quaternion rotation() const;                    // world rotation
    void set_rotation(const Quaternion& world);
    Quaternion local_rotation() const { return local_rotation_; }
    void set_local_rotation(const Quaternion& local);
    // The same for a rotation already of unit length to float rounding (a blend of unit
    // keys along their arc): it is kept as given, not normalised again.
    void set_local_unit_rotation(const Quaternion& local);

    // Both world setters at once, telling the watchers once.
    void set_position_and_rotation(const Vector3& world_position, const Quaternion& world_rotation);

    Vector3 euler_angles() const;                   // world Euler angles, degrees, 0..360
    void set_euler_angles(const Vector3& degrees);
    Vector3 local_euler_angles() const;
    void set_local_euler_angles(const Vector3& degrees);

    Vector3 local_scale() const { return local_scale_; }
    void set_local_scale(const Vector3& scale);
    // The scale in the world: the parent chain's scales times the own (read from the world
    // matrix, so it is exact for uniform or axis-aligned scales).
    Vector3 lossy_scale() const;

    Vector3 forward() const;  // world direction of the own +Z axis
    Vector3 up() const;       // world direction of the own +Y axis
    Vector3 right() const;    // world direction of the own +X axis

    // Moves by offset, read in the own axes (Space::Self) or the world's.
    void translate(const Vector3& offset, Space space = Space::Self);
    // Turns by Euler angles (degrees) about the own axes or the world's.
    void rotate(const Vector3& degrees, Space space = Space::Self);
    // Turns so that the own +Z axis points at a world point, keeping up near world up.
    void look_at(const Vector3& world_point, const Vector3& world_up = math::kUp);
    void look_at(const Transform& target) { look_at(target.position()); }

    // Moves under a new parent (nullptr: the root); keep_world_pose keeps the world position,
    // rotation and scale. Refused, with an error line, under itself or its own descendant.
    void set_parent(Transform* parent, bool keep_world_pose = true);
    // Detaches from the parent, keeping the world pose.
    void detach() { set_parent(nullptr, true); }
    // A descendant by "child/grandchild" path, inactive ones included; nullptr if none.
    Transform* find(const std::string& path) const;
    size_t child_count() const;
    Transform* child(size_t index) const;

    // The world matrix: parent chain times translation, rotation and scale.
    glm::mat4 local_to_world() const;

    // A number that grows whenever this transform's own pose or parent is set (not when an
    // ancestor moves), so a caller can tell that what it set last is still there.
    uint64_t local_revision() const { return local_revision_; }

    // Adds or removes a watcher of this transform (see TransformWatcher); a watcher watches
    // one transform at a time.
    void add_watcher(TransformWatcher* watcher);
    void remove_watcher(TransformWatcher* watcher);

private:
    friend class GameObject;
    // Marks the kept world values of this transform and its descendants as out of date and
    // tells the watchers of them.
    void changed() {
        ++local_revision_;
        if (!world_stale_) mark_stale();
        if (watched_ > 0) tell_watchers();
    }
    // A transform whose world values are current has current ancestors, so the walk stops at
    // one that is out of date already.
    void mark_stale();
    // The world matrix and rotation, worked out again if out of date.
    const glm::mat4& world() const {
        if (world_stale_) update_world();
        return world_;
    }
    const Quaternion& world_rotation() const {
        if (world_stale_) update_world();
        return world_rotation_;
    }
    void update_world() const;
    void tell_watchers();
    void add_watched(int count);  // to this transform's count and every ancestor's

    // What every change reads and writes first, the kept world values last.
    GameObject* owner_;
    TransformWatcher* watchers_ = nullptr;  // a list through TransformWatcher::next_watcher_
    int watched_ = 0;  // watchers on this transform and its descendants
    mutable bool world_stale_ = true;
    uint64_t local_revision_ = 0;
    Vector3 local_position_{0.0f};
    Quaternion local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 local_scale_{1.0f};
    mutable Quaternion world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::mat4 world_{1.0f};
};

// A named node of the scene: tag, active flag, children, transform and components.
class GameObject : public EngineObject {
public:
    // The tag of an object that was given none.
    static constexpr const char* kUntagged = "Untagged";

    // Creates an active scene object under parent, in the parent's engine; without a parent,
    // a root of the current engine's scene (Engine::create_object names the engine). The
    // engine owns it; remove it with Engine::destroy.
    static GameObject* create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    // The engine that owns the object.
    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(const std::string& tag) const { return tag_ == tag; }

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    // The own active flag.
    bool active_self() const { return active_self_; }
    // Active in the scene: the own flag and every ancestor's are set.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Sets the own flag. Behaviours that become active are created and enabled inside this
    // call; those that become inactive are disabled inside it.
    void set_active(bool active);

    GameObject* parent() const { return parent_; }
    // Its place in the order objects were made in (a reused object's is that of its new life).
    uint64_t creation_order() const { return creation_order_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // A direct child by name, inactive children included.
    GameObject* find_child(const std::string& name) const;

    // Adds a component; a behaviour on an active object of a loaded scene is created and
    // enabled at once.
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "components are not over-aligned");
        T* raw = nullptr;
        // A kept object builds its components in the storage of its earlier life's.
        if (void* storage = spare_components_.empty() ? nullptr : take_spare_component(typeid(T))) {
            try {
                raw = new (storage) T(std::forward<Args>(args)...);
            } catch (...) {
                ::operator delete(storage);
                throw;
            }
        } else {
            raw = new T(std::forward<Args>(args)...);
        }
        raw->kind_ = kind_of<T>();
        attach(std::unique_ptr<Component>(raw), traits_of<T>());
        return raw;
    }
    // The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (T* t = component_as<T>(c.get())) return t;
        return nullptr;
    }
    // The first component of type T on this object or any descendant, active or not.
    template <class T>
    T* get_component_in_children() const {
        if (T* t = get_component<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->get_component_in_children<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // One of those components as a T, or nullptr: the class answer is kept, as for
    // get_component (a dynamic_cast walks the class tree at every call).
    template <class T, class C>
    static T* component_cast(C* component) {
        return component ? component_as<T>(component) : nullptr;
    }

    // Scene objects that outlive scene loads are marked on their root.
    bool outlives_loads() const { return outlives_loads_; }
    // True once the object has been torn down or is waiting for its deferred removal.
    bool removal_pending() const { return removal_pending_; }

    // The current engine's scene, for the game: the first active object with this name or
    // tag (nullptr if none), the active objects with a tag in creation order, and how many
    // there are. Tag queries read the engine's tag index (Engine::objects_with_tag): their
    // cost follows the objects with that tag, not the scene's size.
    static GameObject* find(const std::string& name);
    static GameObject* find_with_tag(std::string_view tag);
    static std::vector<GameObject*> find_objects_with_tag(std::string_view tag);
    // The same into out (cleared first), so a caller that keeps out allocates nothing.
    static void find_objects_with_tag(std::string_view tag, std::vector<GameObject*>& out);
    // How many active scene objects have this tag; no allocation, no search.
    static size_t count_with_tag(std::string_view tag);

    // Which per-frame steps a component class has, worked out from its type.
    struct UpdateFlags {
        bool update = false;
        bool late_update = false;
    };
    // What attaching a component of a class involves, worked out from its type.
    struct ComponentTraits {
        bool behaviour = false;
        UpdateFlags steps;
        void (*list)(ComponentRegistry&, Component*) = nullptr;  // its registry list, if any
    };

private:
    friend class Engine;
    friend class ObjectStore;
    friend class Transform;
    GameObject(Engine& engine, std::string name);

    template <class T>
    static constexpr ComponentTraits traits_of();

    // Whether a component is a T is asked of its class once and kept: a dynamic_cast walks
    // the class tree at every look-up, and objects look their components up every frame.
    // kind_of<T>() is 1 + a number per component class, the same for all engines.
    static constexpr uint32_t kKnownKinds = 512;
    static uint32_t next_kind();
    template <class T>
    static uint32_t kind_of() {
        static const uint32_t kind = next_kind();
        return kind;
    }
    template <class T, class C>
    static T* component_as(C* c) {
        if constexpr (std::is_base_of_v<Component, T>) {
            const uint32_t kind = c->kind_;
            if (kind > 0 && kind < kKnownKinds) {
                static std::atomic<int8_t> known[kKnownKinds]{};  // by kind: 1 a T, -1 not, 0 not asked yet
                const int8_t answer = known[kind].load(std::memory_order_relaxed);
                if (answer != 0) return answer > 0 ? static_cast<T*>(c) : nullptr;
                T* t = dynamic_cast<T*>(c);
                known[kind].store(t ? 1 : -1, std::memory_order_relaxed);
                return t;
            }
        }
        return dynamic_cast<T*>(c);
    }
    void attach(std::unique_ptr<Component> component, const ComponentTraits& traits);
    // Takes a component off the object (and off the engine's lists); returns it to be freed.
    std::unique_ptr<Component> detach(Component* component);
    void set_parent_object(GameObject* parent);
    void refresh_active(bool parent_active);
    // Counted by tag queries: active in the scene and not being removed.
    bool counted() const { return active_in_hierarchy_ && !removal_pending_; }
    // For the engine's copy pools (Prefab::keep_removed): a removed object destroys its
    // components but keeps their storage and its own lists, and is later made again.
    void keep_for_reuse();
    void reuse(std::string name);
    void* take_spare_component(const std::type_info& type);

    Engine* engine_;
    std::string name_;
    std::string tag_ = kUntagged;
    TagIndexEntry* tag_entry_ = nullptr;  // the engine's index entry of the tag; none for kUntagged
    uint32_t pool_ = 0;           // 1 + the engine's copy pool it was built for; 0: none
    struct SpareComponent {
        const std::type_info* type;
        void* storage;
    };
    std::vector<SpareComponent> spare_components_;  // storage of destroyed components
    uint64_t creation_order_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;  // the behaviours among the components, in order
    // What the frame's walks read of every moving object (its flags, parent and children)
    // sits next to the transform's own hot part, so that a scene of many bodies in motion
    // reads few cache lines of each.
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool outlives_loads_ = false;
    bool removal_pending_ = false;
    bool build_pending_ = false;  // made or given behaviours by a build that has not ended
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_{this};
};

// Asked on every walk up a hierarchy: here, where the compiler can see it whole.
inline Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
