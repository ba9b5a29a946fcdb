#pragma once
// Heap allocation counting for the benchmark program: alloc_counter.cpp replaces the global
// operator new and delete with versions that count every allocation, and hands Bullet an
// allocator that counts too (Bullet allocates through its own functions, not operator new).

#include <cstdint>

// Allocations made through operator new since the program started.
uint64_t heap_allocations();
// Those and Bullet's own.
uint64_t all_allocations();

// Call sites: with SHIFTBOT_ALLOC_TRACE=1 in the environment a benchmark may keep the stack of
// every allocation between begin and end and print them, each distinct stack once with its
// count, as module+offset frames (scripts/alloc-sites turns them into functions and lines).
bool alloc_tracing_asked();
void alloc_trace_begin();
void alloc_trace_end(const char* what);
