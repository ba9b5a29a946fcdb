#pragma once
// The engine's scene objects: every live object in creation order, the removals asked for
// during a frame (carried out at its end, or after a delay), and the tag index behind the tag
// queries.
//
// The index keeps, for each tag but kUntagged, its objects in creation order and how many of
// them count (active in the scene and not being removed). Objects tell it when they are
// tagged, activated, deactivated and removed, so a count costs one lookup and a list visits
// only the tag's own objects.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"

class Component;
class ComponentRegistry;
class GameObject;
struct Prefab;

// One tag's objects, in creation order, removed ones included until they are freed.
struct TagIndexEntry {
    std::vector<GameObject*> objects;
    size_t counted = 0;            // active in the scene and not being removed
    bool has_removed = false;      // some of objects are being removed: drop them when freed
    bool dropping = false;         // while free_removed takes its removed objects off
};

class ObjectStore {
public:
    explicit ObjectStore(HandleTable& handles);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Takes a new object in: its handle, its creation order; it is listed last.
    GameObject* add(std::unique_ptr<GameObject> object);
    // Every live object in creation order, active or not.
    const std::vector<std::unique_ptr<GameObject>>& all() const { return objects_; }
    // The live objects without a parent, in creation order (removed ones until freed), and a
    // number that changes whenever that list does, so a caller can keep what it derives.
    const std::vector<GameObject*>& roots() const { return roots_; }
    uint64_t roots_revision() const { return roots_revision_; }
    HandleTable& handles() { return handles_; }

    // ---- Removal ------------------------------------------------------------------------
    // Removes object (with its descendants) at the end of this frame.
    void remove(GameObject* object);
    // Removes object once scaled time reaches due.
    void remove_at(GameObject* object, double due);
    // Removes a single component at the end of this frame.
    void remove(Component* component);
    // Moves the delayed removals due at now to this frame's.
    void release_due(double now);
    // Hands over the removals asked for so far (cleared first); false if there are none.
    bool take_removals(std::vector<GameObject*>& objects, std::vector<Ref<Component>>& components);
    // Frees every object marked as being removed (made at from_order or later), taking its
    // components off their lists in registry first. Returns true if any was freed.
    bool free_removed(ComponentRegistry& registry, uint64_t from_order = 0);
    // The creation order the next object gets.
    uint64_t next_order() const { return next_order_; }
    // Frees every object (the engine's end); their components leave registry.
    void free_all(ComponentRegistry& registry);

    // ---- Copy pools (Prefab::keep_removed) ----------------------------------------------
    // 1 + the pool of prefab's copies, made on first use; it keeps up to limit objects.
    uint32_t pool_of(const Prefab* prefab, size_t limit);
    // An object kept in pool (1 + its index) from a removed copy, or nullptr.
    std::unique_ptr<GameObject> take_kept(uint32_t pool);

    // ---- Tags ---------------------------------------------------------------------------
    // The first counted object with the tag, in creation order; nullptr if none.
    GameObject* first_with_tag(std::string_view tag) const;
    // The counted objects with the tag in creation order, into out (cleared first).
    void with_tag(std::string_view tag, std::vector<GameObject*>& out) const;
    // How many objects with the tag are counted.
    size_t count_with_tag(std::string_view tag) const;

    // ---- Told by objects ----------------------------------------------------------------
    // object's tag is about to change to tag.
    void retag(GameObject* object, const std::string& tag);
    // object was counted before (counted_before) and may not be now, or the other way round.
    static void count_changed(GameObject* object, bool counted_before);
    // object was marked as being removed; free_removed frees it.
    void marked_removed(GameObject* object) { pending_.push_back(object); }
    // object lost its parent (is a root now), or gained one.
    void root_joined(GameObject* object);
    void root_left(GameObject* object);

private:
    void mark_removed_tags(std::vector<GameObject*>::iterator gone_begin, std::vector<GameObject*>::iterator gone_end,
                           uint64_t from_order);

    HandleTable& handles_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // freed at the end of free_removed
    std::vector<GameObject*> pending_;  // marked as being removed, not yet freed
    std::vector<GameObject*> roots_;
    uint64_t roots_revision_ = 0;
    uint64_t next_order_ = 1;

    struct DelayedRemoval {
        Ref<GameObject> object;
        double due = 0.0;
    };
    std::vector<GameObject*> removals_;
    std::vector<Ref<Component>> component_removals_;
    std::vector<DelayedRemoval> delayed_removals_;

    // Objects of removed copies, kept for the next copies of their template.
    struct CopyPool {
        const Prefab* prefab = nullptr;
        size_t limit = 0;  // the prefab's keep_removed
        std::vector<std::unique_ptr<GameObject>> kept;
    };
    std::vector<CopyPool> pools_;
    size_t pooled_room_ = 0;  // the pools' limits together

    // Looked up by any text without making a string of it.
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view tag) const { return std::hash<std::string_view>{}(tag); }
    };
    // Entries are never erased: objects point at theirs.
    std::unordered_map<std::string, TagIndexEntry, TagHash, std::equal_to<>> tags_;
};
