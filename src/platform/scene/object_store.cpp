#include "platform/scene/object_store.h"

#include <algorithm>
#include <cassert>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

ObjectStore::ObjectStore(HandleTable& handles) : handles_(handles) {
    // Room for the removals a busy frame asks for and the timed ones waiting (every shot's
    // lifetime), so removing allocates nothing in play.
    constexpr size_t kRoom = 256;
    removals_.reserve(kRoom);
    component_removals_.reserve(kRoom);
    delayed_removals_.reserve(kRoom);
    pending_.reserve(kRoom);
    graveyard_.reserve(kRoom);
}

// Defined here because the header only forward-declares GameObject, and destroying the unique_ptr
// members needs the complete type.
ObjectStore::~ObjectStore() = default;

GameObject* ObjectStore::add(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    raw->creation_order_ = next_order_++;
    objects_.push_back(std::move(object));
    if (!raw->parent_) root_joined(raw);
    return raw;
}

void ObjectStore::root_joined(GameObject* object) {
    // Mostly a new object: then it goes at the end.
    const auto at = std::upper_bound(roots_.begin(), roots_.end(), object,
                                     [](const GameObject* a, const GameObject* b) { return a->creation_order_ < b->creation_order_; });
    roots_.insert(at, object);
    ++roots_revision_;
}

void ObjectStore::root_left(GameObject* object) {
    // Mostly an object just made under its parent: the last one.
    const auto at = std::find(roots_.rbegin(), roots_.rend(), object);
    if (at == roots_.rend()) return;
    roots_.erase(std::next(at).base());
    ++roots_revision_;
}

// ---- Removal ----------------------------------------------------------------------------

void ObjectStore::remove(GameObject* object) {
    if (std::find(removals_.begin(), removals_.end(), object) == removals_.end()) removals_.push_back(object);
}

// Held as a Ref, not a raw pointer, since the object may be gone before due; release_due then gets
// null and drops the entry.
void ObjectStore::remove_at(GameObject* object, double due) { delayed_removals_.push_back({Ref<GameObject>(object), due}); }

void ObjectStore::remove(Component* component) {
    for (const Ref<Component>& pending : component_removals_)
        if (pending.get() == component) return;
    component_removals_.emplace_back(component);
}

void ObjectStore::release_due(double now) {
    // One pass that closes the gaps as it goes: erasing each due one would move the rest once
    // per removal, which grows with the square of the shots in flight.
    auto kept = delayed_removals_.begin();
    for (auto it = delayed_removals_.begin(); it != delayed_removals_.end(); ++it) {
        if (it->due <= now) {
            if (GameObject* object = it->object.get(); object && !object->removal_pending_) remove(object);
        } else {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    delayed_removals_.erase(kept, delayed_removals_.end());
}

bool ObjectStore::take_removals(std::vector<GameObject*>& objects, std::vector<Ref<Component>>& components) {
    objects.clear();
    components.clear();
    if (removals_.empty() && component_removals_.empty()) return false;
    // Swapping leaves the queues empty, so a removal requested while the caller works through this
    // batch lands in the next one.
    objects.swap(removals_);
    components.swap(component_removals_);
    return true;
}

namespace {

// Takes gone's objects off list that sit from first on; both are in creation order and every
// one of gone that is_on (says) is on list. Reads no object it keeps.
template <class IsOn>
bool drop_listed(std::vector<GameObject*>& list, std::vector<GameObject*>::iterator first,
                 const std::vector<GameObject*>::iterator gone_begin, const std::vector<GameObject*>::iterator gone_end,
                 IsOn is_on) {
    auto next = std::find_if(gone_begin, gone_end, is_on);
    if (next == gone_end) return true;
    auto kept = first;
    auto it = first;
    for (; it != list.end() && next != gone_end; ++it) {
        if (*it == *next) {
            next = std::find_if(next + 1, gone_end, is_on);
            continue;
        }
        *kept++ = *it;
    }
    // Past the last one gone, the rest moves down in one copy.
    kept = std::copy(it, list.end(), kept);
    list.erase(kept, list.end());
    return next == gone_end;
}

}  // namespace

void ObjectStore::mark_removed_tags(std::vector<GameObject*>::iterator gone_begin, std::vector<GameObject*>::iterator gone_end,
                                    uint64_t from_order) {
    for (auto& [tag, entry] : tags_)
        if (entry.has_removed) entry.has_removed = from_order > 0;  // older removed objects may still be listed
    // Each tag's removed objects in one walk from the oldest of them.
    for (auto it = gone_begin; it != gone_end; ++it) {
        TagIndexEntry* entry = (*it)->tag_entry_;
        if (!entry || entry->dropping) continue;
        entry->dropping = true;
        const GameObject* oldest = *it;
        auto from = std::lower_bound(entry->objects.begin(), entry->objects.end(), oldest,
                                     [](const GameObject* a, const GameObject* b) { return a->creation_order_ < b->creation_order_; });
        if (!drop_listed(entry->objects, from, it, gone_end, [entry](const GameObject* o) { return o->tag_entry_ == entry; }))
            std::erase_if(entry->objects, [from_order](const GameObject* o) { return o->removal_pending_ && o->creation_order_ >= from_order; });
    }
    for (auto it = gone_begin; it != gone_end; ++it)
        if (TagIndexEntry* entry = (*it)->tag_entry_) entry->dropping = false;
}

namespace {
bool made_before(const GameObject* a, const GameObject* b) { return a->creation_order() < b->creation_order(); }
}  // namespace

bool ObjectStore::free_removed(ComponentRegistry& registry, uint64_t from_order) {
    // Only the marked objects are visited, and the lists from the oldest of them on: most
    // removed objects are recent (shots, effects), so a removal costs little however large
    // the scene is.
    const auto ours = std::partition(pending_.begin(), pending_.end(),
                                     [from_order](const GameObject* o) { return o->creation_order_ < from_order; });
    if (ours == pending_.end()) return false;
    std::sort(ours, pending_.end(), made_before);
    const GameObject* oldest = *ours;

    // Take the removed objects out of the list before freeing them, so nothing their
    // destructors reach sees a list in the middle of being rearranged. Both lists are in
    // creation order: one walk from the oldest finds them all.
    auto next = ours;
    auto kept = std::lower_bound(objects_.begin(), objects_.end(), oldest,
                                 [](const std::unique_ptr<GameObject>& o, const GameObject* p) { return made_before(o.get(), p); });
    auto it = kept;
    for (; it != objects_.end() && next != pending_.end(); ++it) {
        if (it->get() == *next) {
            graveyard_.push_back(std::move(*it));
            ++next;
        } else {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    assert(next == pending_.end() && "a removed object that is not in the scene");
    // The objects made after the last removed one (most of the walk when the oldest of many
    // shots goes) move down in one tight loop, with no comparison each.
    kept = std::move(it, objects_.end(), kept);
    objects_.erase(kept, objects_.end());

    // The roots and the tags' lists the same way: only the removed objects are read.
    const size_t roots_before = roots_.size();
    const auto first_root = std::lower_bound(roots_.begin(), roots_.end(), oldest, made_before);
    if (!drop_listed(roots_, first_root, ours, pending_.end(), [](const GameObject* o) { return !o->parent_; }))
        std::erase_if(roots_, [from_order](const GameObject* o) { return o->removal_pending_ && o->creation_order_ >= from_order; });
    if (roots_.size() != roots_before) ++roots_revision_;
    mark_removed_tags(ours, pending_.end(), from_order);
    pending_.erase(ours, pending_.end());
    for (const auto& object : graveyard_)
        for (const auto& component : object->components_) registry.remove_later(component.get());
    registry.compact();
    // Objects of pooled copies are kept for the next copies, the rest freed. Kept last to
    // first, so the next copy is built in the objects of an earlier one in the order they
    // were made (root, then parts), each finding the storage of its own components.
    for (auto it = graveyard_.rbegin(); it != graveyard_.rend(); ++it) {
        std::unique_ptr<GameObject>& object = *it;
        if (object->pool_ == 0) continue;
        CopyPool& pool = pools_[object->pool_ - 1];
        if (pool.kept.size() >= pool.limit) continue;
        object->keep_for_reuse();
        pool.kept.push_back(std::move(object));
    }
    graveyard_.clear();
    return true;
}

uint32_t ObjectStore::pool_of(const Prefab* prefab, size_t limit) {
    for (size_t i = 0; i < pools_.size(); ++i)
        if (pools_[i].prefab == prefab) return static_cast<uint32_t>(i + 1);
    pools_.push_back({prefab, limit, {}});
    pools_.back().kept.reserve(limit);
    // The scene's lists get room for the pools' objects in play at once, beside the rest.
    pooled_room_ += limit;
    objects_.reserve(objects_.size() + pooled_room_);
    roots_.reserve(roots_.size() + pooled_room_);
    return static_cast<uint32_t>(pools_.size());
}

std::unique_ptr<GameObject> ObjectStore::take_kept(uint32_t pool) {
    if (pool == 0) return nullptr;
    std::vector<std::unique_ptr<GameObject>>& kept = pools_[pool - 1].kept;
    if (kept.empty()) return nullptr;
    std::unique_ptr<GameObject> object = std::move(kept.back());
    kept.pop_back();
    return object;
}

void ObjectStore::free_all(ComponentRegistry& registry) {
    for (const auto& object : objects_)
        for (const auto& component : object->components_) registry.remove_later(component.get());
    registry.compact();
    for (auto& [tag, entry] : tags_) {
        entry.objects.clear();
        entry.counted = 0;
    }
    graveyard_.swap(objects_);
    graveyard_.clear();
    roots_.clear();
    ++roots_revision_;
    pools_.clear();
    pooled_room_ = 0;
    delayed_removals_.clear();
    removals_.clear();
    component_removals_.clear();
    pending_.clear();
}

// ---- Tags -------------------------------------------------------------------------------

GameObject* ObjectStore::first_with_tag(std::string_view tag) const {
    if (tag == GameObject::kUntagged) {
        for (const auto& object : objects_)
            if (object->counted() && object->tag_ == tag) return object.get();
        return nullptr;
    }
    const auto found = tags_.find(tag);
    if (found == tags_.end() || found->second.counted == 0) return nullptr;
    for (GameObject* object : found->second.objects)
        if (object->counted()) return object;
    return nullptr;
}

void ObjectStore::with_tag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    if (tag == GameObject::kUntagged) {
        for (const auto& object : objects_)
            if (object->counted() && object->tag_ == tag) out.push_back(object.get());
        return;
    }
    const auto found = tags_.find(tag);
    if (found == tags_.end() || found->second.counted == 0) return;
    for (GameObject* object : found->second.objects)
        if (object->counted()) out.push_back(object);
}

size_t ObjectStore::count_with_tag(std::string_view tag) const {
    if (tag == GameObject::kUntagged) {
        return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [&](const auto& object) {
            return object->counted() && object->tag_ == tag;
        }));
    }
    const auto found = tags_.find(tag);
    return found == tags_.end() ? 0 : found->second.counted;
}

void ObjectStore::retag(GameObject* object, const std::string& tag) {
    if (TagIndexEntry* old = object->tag_entry_) {
        std::erase(old->objects, object);
        if (object->counted()) --old->counted;
        object->tag_entry_ = nullptr;
    }
    if (tag == GameObject::kUntagged) return;
    auto found = tags_.find(tag);
    if (found == tags_.end()) found = tags_.emplace(tag, TagIndexEntry{}).first;
    TagIndexEntry& entry = found->second;
    // Mostly an object is tagged right after it is made: then it goes at the end.
    const auto at = std::upper_bound(entry.objects.begin(), entry.objects.end(), object,
                                     [](const GameObject* a, const GameObject* b) { return a->creation_order_ < b->creation_order_; });
    // With orders 3, 7 and 9 listed, an object of order 5 goes in before 7.
    entry.objects.insert(at, object);
    if (object->counted()) ++entry.counted;
    // An object already being removed must be flagged here too, or its pointer would stay listed
    // after it is freed.
    if (object->removal_pending_) entry.has_removed = true;
    // The map is node-based, so this address stays valid when later tags make it rehash.
    object->tag_entry_ = &entry;
}

// Callers read counted() before changing a flag and pass it in; true before and false now lowers
// the count by one.
void ObjectStore::count_changed(GameObject* object, bool counted_before) {
    TagIndexEntry* entry = object->tag_entry_;
    if (!entry) return;
    // Set even if the count does not change: an inactive object was not counted, yet must leave
    // the list before it is freed.
    if (object->removal_pending_) entry->has_removed = true;
    const bool now = object->counted();
    if (now == counted_before) return;
    if (now)
        ++entry->counted;
    else
        --entry->counted;
}
