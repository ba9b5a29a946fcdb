#pragma once
// Counts the operator new calls a stretch of code makes on this thread. The test program
// replaces the global operator new with one that counts (allocation_count.cpp); under
// AddressSanitizer the sanitizer's own operator new stays, so nothing is counted there.

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define SHIFTBOT_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHIFTBOT_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef SHIFTBOT_COUNTS_ALLOCATIONS
#define SHIFTBOT_COUNTS_ALLOCATIONS 1
#endif

// Allocations through operator new on this thread since it started.
uint64_t thread_allocations();
