#pragma once
// Bytes the process has allocated and not yet freed, from the allocator itself: glibc's
// counts, or AddressSanitizer's when it replaces the allocator (its quarantine of freed
// blocks is not counted, so the figure means the same in both builds).

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SHIFTBOT_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHIFTBOT_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef SHIFTBOT_HEAP_FROM_ASAN
// From the sanitizer runtime (g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
inline size_t heap_in_use() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // in use in the arenas, and in blocks of their own
}
#endif
