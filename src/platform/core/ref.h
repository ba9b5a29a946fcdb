#pragma once
// Generational handles for engine objects.
//
// Every engine keeps a slot table; each of its scene objects and components takes a slot when
// the engine takes it in. A Ref remembers the table, the slot index and the slot's revision;
// once the target is destroyed the slot's revision moves on and the Ref reads as empty. This
// makes "if it still exists" checks safe without reference counting, and a Ref never finds an
// object of another engine. The table goes with its engine: a Ref is not to be read once its
// engine is gone (the game keeps its Refs in objects and services of that engine).

#include <cstddef>
#include <cstdint>
#include <vector>

class EngineObject;

// One engine's slot table behind its Refs.
class HandleTable {
public:
    HandleTable() : slots_(1) {}  // slot 0 is never used
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Takes a free slot for obj and returns its index; the slot's revision is unchanged.
    uint32_t acquire(EngineObject* obj);
    // Empties the slot and moves its revision on, so old Refs read as empty.
    void release(uint32_t index);
    // The object in slot index if its revision is still revision, otherwise nullptr.
    EngineObject* resolve(uint32_t index, uint32_t revision) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.revision == revision ? slot.object : nullptr;
    }
    // The current revision of slot index.
    uint32_t revision(uint32_t index) const { return slots_[index].revision; }
    // Slots held by live objects.
    size_t live() const { return slots_.size() - 1 - free_.size(); }

private:
    struct Slot {
        EngineObject* object = nullptr;
        uint32_t revision = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Base of everything a Ref can point at: scene objects and components.
class EngineObject {
public:
    EngineObject() = default;
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    // The table of the engine that took this object in, or nullptr before (a component not
    // yet attached): Refs to it read empty until then.
    const HandleTable* handle_table() const { return table_; }
    uint32_t handle_index() const { return handle_index_; }
    uint32_t handle_revision() const { return handle_revision_; }

protected:
    // For objects the engine keeps to use again: letting go of the handle makes every Ref to
    // the object read as empty; renewing gives it a fresh handle.
    void release_handle();
    void renew_handle();

private:
    friend class GameObject;  // takes slots for itself and for the components it is given
    // Takes a slot in table, once.
    void take_handle(HandleTable& table);

    HandleTable* table_ = nullptr;
    uint32_t handle_index_ = 0;
    uint32_t handle_revision_ = 0;
};

// A weak reference to a scene object or component: empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    template <class U>
    Ref(const Ref<U>& other) { assign(other.get()); }

    Ref& operator=(T* target) { assign(target); return *this; }

    // The target, or nullptr once it has been destroyed (or was never set).
    T* get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->resolve(index_, revision_));
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    void assign(T* target) {
        if (target) {
            table_ = target->handle_table();
            index_ = target->handle_index();
            revision_ = target->handle_revision();
        } else {
            table_ = nullptr;
            index_ = 0;
            revision_ = 0;
        }
    }
    const HandleTable* table_ = nullptr;  // nullptr: never set
    uint32_t index_ = 0;
    uint32_t revision_ = 0;
};
