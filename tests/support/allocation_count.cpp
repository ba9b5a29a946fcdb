/*
 * Keeps a per-thread count of allocations, raised by the two allocators behind the replaced
 * operator new.
 */
#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;
}

uint64_t thread_allocations() { return t_allocations; }

#if SHIFTBOT_COUNTS_ALLOCATIONS
namespace {
void* allocate(std::size_t size) {
    ++t_allocations;
    // malloc(0) may return null, which would be mistaken for exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    ++t_allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // Size 20 at alignment 16 gives 35 / 16 * 16 = 32.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;  // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

#include "support/counting_new.h"
#endif
