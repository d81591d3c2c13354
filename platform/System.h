// Processor, directory and host facilities of the start-up sequence.
#pragma once

#include <cstddef>
#include <cstdint>

// MMX, SSE and SSE2, which the speech codec's callers expect.
bool PlatformCpuHasMmxSseSse2();

// The longest path the system takes, its terminating NUL included.
constexpr std::size_t kPlatformMaxPath = 4096;

// The current directory into buffer (NUL-terminated); false when it cannot be
// read or does not fit.
bool PlatformGetCurrentDirectory(char* buffer, std::size_t size);

// Creates a folder, or finds it existing as a folder.
bool PlatformEnsureDirectory(const char* path);

bool PlatformGetHostName(char* buffer, std::size_t size);
// The processor time the calling thread has used, in nanoseconds: what a
// measurement on a busy machine counts instead of the wall clock.
std::uint64_t PlatformThreadCpuNanoseconds();
