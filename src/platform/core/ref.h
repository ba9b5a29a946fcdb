#pragma once
// Generational handles for engine objects.
//
// Every scene object and component registers itself in one process-wide slot table. A Ref
// remembers the slot index and the slot's revision; once the target is destroyed the slot's
// revision moves on and the Ref reads as empty. This makes "if it still exists" checks safe
// without reference counting.

#include <cstdint>
#include <vector>

class EngineObject;

// The process-wide slot table behind every Ref.
class HandleTable {
public:
    // Takes a free slot for obj and returns its index; the slot's revision is unchanged.
    static uint32_t acquire(EngineObject* obj);
    // Empties the slot and moves its revision on, so old Refs read as empty.
    static void release(uint32_t index);
    // The object in slot index if its revision is still revision, otherwise nullptr.
    static EngineObject* resolve(uint32_t index, uint32_t revision);
    // The current revision of slot index.
    static uint32_t revision(uint32_t index);

private:
    struct Slot {
        EngineObject* object = nullptr;
        uint32_t revision = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& free_slots();
};

// Base of everything a Ref can point at: scene objects and components.
class EngineObject {
public:
    EngineObject();
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    uint32_t handle_index() const { return handle_index_; }
    uint32_t handle_revision() const { return handle_revision_; }

protected:
    // For objects the engine keeps to use again: letting go of the handle makes every Ref to
    // the object read as empty; renewing gives it a fresh handle.
    void release_handle();
    void renew_handle();

private:
    uint32_t handle_index_;
    uint32_t handle_revision_;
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
        if (revision_ == 0) return nullptr;
        return static_cast<T*>(HandleTable::resolve(index_, revision_));
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    void assign(T* target) {
        if (target) {
            index_ = target->handle_index();
            revision_ = target->handle_revision();
        } else {
            index_ = 0;
            revision_ = 0;
        }
    }
    uint32_t index_ = 0;
    uint32_t revision_ = 0;  // 0: never set
};
