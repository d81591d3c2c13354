/*
 * Keeps one observer and its context behind a mutex; each line goes to the observer while the lock
 * is held, or is dropped when none is set.
 */
#include "core/Log.h"

#include <mutex>

namespace {
std::mutex g_observerMutex;
LogObserver g_observer = nullptr;
void* g_observerContext = nullptr;
} // namespace

void LogLine(CBoundedString<128> line)
{
    // Holding the lock through the call means SetLogObserver waits for a running observer call, so
    // a replaced observer is not called after the setter returns.
    std::lock_guard<std::mutex> lock(g_observerMutex);
    if (g_observer != nullptr)
        g_observer(g_observerContext, line);
}

void SetLogObserver(LogObserver observer, void* context)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = observer;
    g_observerContext = context;
}
