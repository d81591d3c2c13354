// Start-up and shut-down of the library.
#pragma once

#include <cstdint>

constexpr std::uint32_t kApiVersionNumber = 20090219;
constexpr const char* kApiVersionText = "7.30 2009-02-19";

std::int32_t ApiStartupSequence();
void ApiShutdownSequence();
std::int32_t ApiInitInternals();
void ApiShutdownInternals();
void WinsockStartup();
void WinsockCleanup();
