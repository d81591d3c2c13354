// Start-up and shut-down of the library.
#pragma once

#include <cstdint>

constexpr std::uint32_t kApiVersionNumber = 20090219;
constexpr const char* kApiVersionText = "7.30 2009-02-19";

// The library's shut-down sequence, run whether or not it is started.
void ApiShutdownSequence();
