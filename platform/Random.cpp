/*
 * Reads 32-bit values from getrandom through a process-wide source pointer; SetPlatformRandom
 * swaps it with release ordering, and nullptr puts the built-in system source back.
 */
#include "platform/Random.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <random>

namespace {

CSystemRandom g_systemRandom;
std::atomic<IRandomSource*> g_random { &g_systemRandom };

} // namespace

std::uint32_t CSystemRandom::NextU32()
{
    std::uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    // getrandom may fill fewer bytes than asked or be cut short by a signal, so the loop resumes
    // at the first unfilled byte until all four are set.
    while (got < sizeof(value)) {
        const ssize_t n = getrandom(bytes + got, sizeof(value) - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // Only a kernel without getrandom gets here; the library's
            // random device reads the same pool another way.
            return std::random_device {}();
        }
    }
    return value;
}

IRandomSource& PlatformRandom()
{
    return *g_random.load(std::memory_order_acquire);
}

void SetPlatformRandom(IRandomSource* source)
{
    g_random.store(source ? source : &g_systemRandom, std::memory_order_release);
}
