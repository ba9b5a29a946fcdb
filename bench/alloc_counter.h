#pragma once
// Heap allocation counting for the benchmark program: alloc_counter.cpp replaces the global
// operator new and delete with versions that count every allocation.

#include <cstdint>

// Allocations made through operator new since the program started.
uint64_t heap_allocations();
