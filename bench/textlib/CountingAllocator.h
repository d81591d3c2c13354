#pragma once

#include <cstdint>

// Allocations through operator new since the program started.
std::uint64_t AllocationCount();
