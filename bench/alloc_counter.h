#pragma once
// Heap allocation counting for the benchmark program: alloc_counter.cpp replaces the global
// operator new and delete with versions that count every allocation, and hands Bullet an
// allocator that counts too (Bullet allocates through its own functions, not operator new).

#include <cstdint>

// Allocations made through operator new since the program started.
uint64_t heap_allocations();
// Those and Bullet's own.
uint64_t all_allocations();
