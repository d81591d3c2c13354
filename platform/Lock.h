// The critical section of the record classes: a recursive lock, because a
// record holds it for a whole operation and may re-enter it. It inherits
// priority: a real-time task thread that waits for a record an application
// thread holds lends that thread its priority until it lets go, so a busy
// machine cannot hold the task up behind a thread it never lets run.
#pragma once

#include <mutex>

class CCriticalSection {
public:
    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

    // BasicLockable, so std::lock_guard and std::scoped_lock take it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    // The system's mutex, kept opaque so that no includer sees its header.
    alignas(8) unsigned char m_mutex[40];
};

using CLockGuard = std::lock_guard<CCriticalSection>;
