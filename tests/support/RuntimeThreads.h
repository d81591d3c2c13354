// Thread counts that hold under a sanitizer: ThreadSanitizer starts a helper
// thread of its own with the first thread a process makes, so a count taken
// before any thread would see it as one the code under test left running.
#pragma once

#include <system_error>
#include <thread>

// Makes and joins one thread, so that such a helper runs before a count. A
// process that may make no thread counts as it is.
inline void SettleRuntimeThreads()
{
    try {
        std::thread([] {}).join();
    } catch (const std::system_error&) {
    }
}
