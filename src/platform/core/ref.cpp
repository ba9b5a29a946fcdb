/*
 * Freed slots are reused, last freed first, and the revision that changes at release keeps handles
 * from an earlier holder from matching.
 */
#include "platform/core/ref.h"

uint32_t HandleTable::acquire(EngineObject* obj) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = obj;
    return index;
}

void HandleTable::release(uint32_t index) {
    Slot& slot = slots_[index];
    slot.object = nullptr;
    // Wraps to 1, skipping the 0 that objects without a slot carry.
    slot.revision = slot.revision == UINT32_MAX ? 1 : slot.revision + 1;
    free_.push_back(index);
}

void EngineObject::take_handle(HandleTable& table) {
    if (table_) return;
    table_ = &table;
    handle_index_ = table.acquire(this);
    handle_revision_ = table.revision(handle_index_);
}

EngineObject::~EngineObject() {
    if (table_ && handle_index_ != 0) table_->release(handle_index_);
}

// Keeps table_, so renew_handle can take a slot later while take_handle does nothing.
void EngineObject::release_handle() {
    if (table_ && handle_index_ != 0) table_->release(handle_index_);
    handle_index_ = 0;  // slot 0 is never used: Refs made now read as empty
    handle_revision_ = 0;
}

void EngineObject::renew_handle() {
    release_handle();
    if (!table_) return;
    // Pops the slot just freed, if any: slot 5, revision 3 returns as revision 4.
    handle_index_ = table_->acquire(this);
    handle_revision_ = table_->revision(handle_index_);
}
