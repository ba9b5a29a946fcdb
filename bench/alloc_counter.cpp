// Counting replacements of the global operator new and delete. Only the benchmark program
// links this file, so the game and its tests keep the standard allocator.

#include "alloc_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_bullet_allocations{0};

// Call sites kept while tracing: each distinct stack once, with its count. Fixed room, so
// tracing itself never allocates.
constexpr int kTraceDepth = 24;
constexpr int kTraceStacks = 512;
// Only the first depth entries of frames mean anything. Stacks deeper than 24 frames are cut
// there, so two that differ only further out share one entry.
struct TracedStack {
    void* frames[kTraceDepth];
    int depth;
    uint64_t count;
    bool bullet;
};
TracedStack g_stacks[kTraceStacks];
int g_stack_count = 0;
uint64_t g_traces_lost = 0;
std::atomic<bool> g_tracing{false};
// Set while this thread is inside trace, so an allocation made by backtrace itself returns at once
// instead of recursing.
thread_local bool t_in_trace = false;

void trace(bool bullet) {
    if (!g_tracing.load(std::memory_order_relaxed) || t_in_trace) return;
    t_in_trace = true;
    void* frames[kTraceDepth];
    const int depth = backtrace(frames, kTraceDepth);
    int i = 0;
    for (; i < g_stack_count; ++i)
        if (g_stacks[i].depth == depth && std::memcmp(g_stacks[i].frames, frames, sizeof(void*) * depth) == 0) break;
    if (i == g_stack_count) {
        // With all 512 entries taken, a new stack is only tallied as lost, while stacks already
        // held keep counting. The guard has to be cleared on this return too, or this thread would
        // never be traced again.
        if (g_stack_count == kTraceStacks) {
            ++g_traces_lost;
            t_in_trace = false;
            return;
        }
        std::memcpy(g_stacks[i].frames, frames, sizeof(void*) * depth);
        g_stacks[i].depth = depth;
        g_stacks[i].count = 0;
        g_stacks[i].bullet = bullet;
        ++g_stack_count;
    }
    ++g_stacks[i].count;
    t_in_trace = false;
}

// Calls malloc directly, not operator new, so all_allocations can add the two tallies without
// counting a block twice.
void* bullet_alloc(size_t size) {
    g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    trace(true);
    return std::malloc(size);
}
void bullet_free(void* p) { std::free(p); }
[[maybe_unused]] const bool g_bullet_counted = [] {
    btAlignedAllocSetCustom(bullet_alloc, bullet_free);
    return true;
}();

void* allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    trace(false);
    // malloc(0) may return null, which the loop would take for exhausted memory, yet operator new
    // must return a non-null pointer.
    if (size == 0) size = 1;
    while (true) {
        if (void* p = std::malloc(size)) return p;
        // A handler may free memory, install another handler or throw, so it is fetched again
        // after each failure. The request was counted before the loop, once however many tries it
        // takes.
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    trace(false);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // 20 bytes at alignment 16 give 35 / 16 * 16 = 32. Size 0 gives 15 / 16 * 16 = 0, which the
    // next line raises to 16.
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

bool alloc_tracing_asked() {
    const char* asked = std::getenv("SHIFTBOT_ALLOC_TRACE");
    return asked && *asked && std::strcmp(asked, "0") != 0;
}

void alloc_trace_begin() {
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
    // Resetting the count empties the table, since trace fills an entry afresh when it claims one.
    // Tracing is switched on only after that.
    g_stack_count = 0;
    g_traces_lost = 0;
    g_tracing.store(true);
}

void alloc_trace_end(const char* what) {
    g_tracing.store(false);
    std::printf("allocation call sites in %s: %d distinct stacks%s\n", what, g_stack_count,
                g_traces_lost ? " (room ran out; some lost)" : "");
    for (int i = 0; i < g_stack_count; ++i) {
        const TracedStack& s = g_stacks[i];
        std::printf("  %llu x %s\n", (unsigned long long)s.count, s.bullet ? "Bullet's allocator" : "operator new");
        // module+offset lines, for addr2line -f -C -i -e MODULE OFFSET (scripts/alloc-sites does it)
        for (int f = 2; f < s.depth; ++f) {
            // backtrace puts the innermost frame first, so the loop passes over two: trace and its
            // caller when neither is inlined. Frames are return addresses; taking 1 off the offset
            // lands inside the call instruction, so a lookup names the calling line rather than
            // the one after.
            Dl_info info{};
            if (dladdr(s.frames[f], &info) && info.dli_fname)
                std::printf("    at %s+0x%lx\n", info.dli_fname,
                            (unsigned long)((char*)s.frames[f] - (char*)info.dli_fbase) - 1);
            else
                std::printf("    at %p\n", s.frames[f]);
        }
    }
    std::fflush(stdout);
}

uint64_t heap_allocations() { return g_allocations.load(std::memory_order_relaxed); }
uint64_t all_allocations() {
    return g_allocations.load(std::memory_order_relaxed) + g_bullet_allocations.load(std::memory_order_relaxed);
}

#include "support/counting_new.h"
