// Counting replacements of the global operator new and delete. Only the benchmark program
// links this file, so the game and its tests keep the standard allocator.

#include "alloc_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so the counter is already valid when another static initialiser calls
// operator new before this file's own initialisers have run.
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_bullet_allocations{0};

// Calling malloc directly keeps a Bullet request out of g_allocations, so all_allocations() can
// add the two counters without counting it twice.
void* bullet_alloc(size_t size) {
    g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void bullet_free(void* p) { std::free(p); }
// The initialiser runs during static initialisation, before main. Both hooks go in together
// because a block from bullet_alloc must be released by the matching free.
[[maybe_unused]] const bool g_bullet_counted = [] {
    btAlignedAllocSetCustom(bullet_alloc, bullet_free);
    return true;
}();

void* allocate(std::size_t size) {
    // Counted once per request and ahead of the loop, so retries add nothing and a request that
    // ends in bad_alloc still counts.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the loop would take for exhaustion; operator new has to
    // return a non-null pointer even for zero bytes.
    if (size == 0) size = 1;
    while (true) {
        if (void* p = std::malloc(size)) return p;
        // The handler is fetched anew on each retry because a handler may install another one or
        // remove itself. The loop ends only with memory or an exception.
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // With align 16, a size of 20 gives 35 / 16 * 16 = 32, while 32 stays 32. A size of 0 rounds
    // to 0 and is raised to one full alignment unit below.
    std::size_t rounded = (size + align - 1) / align * align;  // aligned_alloc wants a multiple
    if (rounded == 0) rounded = align;
    while (true) {
        if (void* p = std::aligned_alloc(align, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
}  // namespace

uint64_t heap_allocations() { return g_allocations.load(std::memory_order_relaxed); }
uint64_t all_allocations() {
    // Two separate relaxed loads, so the sum is not one snapshot if another thread allocates in
    // between.
    return g_allocations.load(std::memory_order_relaxed) + g_bullet_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Catches whatever a new handler throws as well as bad_alloc; an exception leaving this
    // noexcept function would end the program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// One free serves every form below, since both malloc and aligned_alloc blocks are released by it
// and the size and alignment are not needed. Deletions leave the counters alone, so callers
// measure by subtracting two readings.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
