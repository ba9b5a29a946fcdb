#include "platform/core/ref.h"

// The tables are never freed: objects that outlive main (a static engine) still release
// their slots on the way out.
std::vector<HandleTable::Slot>& HandleTable::slots() {
    static auto* table = new std::vector<Slot>(1);  // slot 0 is never used
    return *table;
}

std::vector<uint32_t>& HandleTable::free_slots() {
    static auto* list = new std::vector<uint32_t>;
    return *list;
}

uint32_t HandleTable::acquire(EngineObject* obj) {
    auto& table = slots();
    auto& free_list = free_slots();
    uint32_t index;
    if (!free_list.empty()) {
        index = free_list.back();
        free_list.pop_back();
    } else {
        index = static_cast<uint32_t>(table.size());
        table.push_back(Slot{});
    }
    table[index].object = obj;
    return index;
}

void HandleTable::release(uint32_t index) {
    auto& slot = slots()[index];
    slot.object = nullptr;
    slot.revision = slot.revision == UINT32_MAX ? 1 : slot.revision + 1;
    free_slots().push_back(index);
}

EngineObject* HandleTable::resolve(uint32_t index, uint32_t revision) {
    auto& table = slots();
    if (index >= table.size()) return nullptr;
    const Slot& slot = table[index];
    return slot.revision == revision ? slot.object : nullptr;
}

uint32_t HandleTable::revision(uint32_t index) { return slots()[index].revision; }

EngineObject::EngineObject()
    : handle_index_(HandleTable::acquire(this)), handle_revision_(HandleTable::revision(handle_index_)) {}

EngineObject::~EngineObject() {
    if (handle_index_ != 0) HandleTable::release(handle_index_);
}

void EngineObject::release_handle() {
    if (handle_index_ != 0) HandleTable::release(handle_index_);
    handle_index_ = 0;  // slot 0 is never used: Refs made now read as empty
    handle_revision_ = 0;
}

void EngineObject::renew_handle() {
    release_handle();
    handle_index_ = HandleTable::acquire(this);
    handle_revision_ = HandleTable::revision(handle_index_);
}
