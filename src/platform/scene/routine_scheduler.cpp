/*
 * Drives coroutines through slots: start runs a routine to its first wait, resume copies that wait
 * into the slot, and resume_due continues the routines whose wait is over. The slots own the
 * coroutine frames. An ended or stopped routine only empties its slot, because indexes into the
 * list are in use while routines run; compact erases the empty slots afterwards.
 */
#include "platform/scene/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/frame_clock.h"

void RoutineScheduler::start(Behaviour* owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return;
    slots_.push_back(Slot{handle, owner});
    resume(slots_.size() - 1);
}

bool RoutineScheduler::due(const Slot& slot) const {
    // A wait begun in frame 10 is due in frame 11 at the earliest, even one of 0 seconds.
    if (slot.wait_frame >= clock_.frame_count()) return false;  // never in the frame it began waiting
    switch (slot.kind) {
        case WaitKind::Scaled: return clock_.time() >= slot.resume_at;
        case WaitKind::Real: return clock_.real_time() >= slot.resume_at;
        case WaitKind::Until: return slot.until == nullptr || slot.until->is_ready();
        case WaitKind::None: return true;
    }
    return true;
}

void RoutineScheduler::resume(size_t slot_index) {
    // The list may grow while the routine runs (it can start routines), so the slot is
    // looked up again by its index afterwards.
    Routine::Handle handle = slots_[slot_index].handle;
    // Lets stop() see that this coroutine is executing, since destroying it before it suspends is
    // undefined behaviour.
    slots_[slot_index].running = true;
    handle.resume();
    Slot& slot = slots_[slot_index];
    slot.running = false;
    // The failure lives in the promise, so it is read before destroy(). A routine ended by an
    // exception also counts as done.
    if (handle.promise().failure) report_failure(slot.owner, handle.promise().failure);
    if (handle.done() || slot.cancelled) {
        handle.destroy();
        slot.handle = {};
        slots_freed_ = true;
        return;
    }
    const RoutineWait& wait = handle.promise().wait;
    slot.kind = wait.kind;
    slot.until = wait.until;
    slot.wait_frame = clock_.frame_count();
    if (wait.kind == WaitKind::Scaled) slot.resume_at = FrameClock::wait_end(clock_.time(), wait.seconds);
    if (wait.kind == WaitKind::Real) slot.resume_at = FrameClock::wait_end(clock_.real_time(), wait.seconds);
}

void RoutineScheduler::report_failure(const Behaviour* owner, const std::exception_ptr& failure) {
    std::string what = "an unknown exception";
    // Rethrowing gives access to the stored exception's type and text; one not derived from
    // std::exception keeps the default text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log_.error("Routine of '" + owner->name() + "' stopped by an exception: " + what);
}

void RoutineScheduler::resume_due() {
    // The size is read anew each time because a resumed routine may start others and grow the
    // list.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].handle || slots_[i].cancelled) continue;
        if (due(slots_[i])) resume(i);
    }
    // Keep the start order of the routines that still wait.
    if (slots_freed_) compact();
}

void RoutineScheduler::stop(const Behaviour* owner) {
    for (Slot& slot : slots_) {
        if (slot.owner != owner || !slot.handle) continue;
        if (slot.running) {
            slot.cancelled = true;  // destroyed as soon as it suspends
        } else {
            slot.handle.destroy();
            slot.handle = {};
            slots_freed_ = true;
        }
    }
}

void RoutineScheduler::clear() {
    // A coroutine handle does not own its frame, so clearing the slots alone would leak it.
    for (Slot& slot : slots_)
        if (slot.handle) slot.handle.destroy();
    slots_.clear();
    slots_freed_ = false;
}

void RoutineScheduler::compact() {
    slots_freed_ = false;
    std::erase_if(slots_, [](const Slot& slot) { return !slot.handle; });
}

size_t RoutineScheduler::waiting() const {
    return static_cast<size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.handle && !s.cancelled; }));
}
