#include "platform/Thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <system_error>

namespace {

// The gate's word is the futex: a waiter sleeps only while the word still
// holds the value it saw, so no wake-up is lost between its look and its sleep.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t seen)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

bool PlatformSetRealtimePriority(std::thread& thread, int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param) == 0;
}

bool PlatformSetRealtimePriorityForThisThread(int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

bool PlatformLowestPriorityForThisThread()
{
    // On Linux the nice value belongs to the thread named by its id.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) == 0;
}

void PlatformNameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

void PlatformNameThread(std::thread& thread, const char* name)
{
    pthread_setname_np(thread.native_handle(), name);
}

CTaskThread::~CTaskThread()
{
    Stop();
}

bool CTaskThread::Create(Body body, void* context, const char* name)
{
    Stop();
    m_body = body;
    m_context = context;
    m_gate.store(kSuspended, std::memory_order_release);
    try {
        m_thread = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        return false; // out of threads: the caller's start fails, nothing throws past it
    }
    PlatformNameThread(m_thread, name);
    return true;
}

void CTaskThread::Resume()
{
    std::uint32_t expected = kSuspended;
    if (m_gate.compare_exchange_strong(expected, kResumed, std::memory_order_acq_rel))
        FutexWakeAll(m_gate);
}

void CTaskThread::Stop()
{
    m_gate.fetch_or(kStopped, std::memory_order_acq_rel);
    FutexWakeAll(m_gate);
    if (m_thread.joinable())
        m_thread.join();
}

void CTaskThread::WaitSuspended()
{
    m_suspendWaiters.fetch_add(1);
    for (;;) {
        const std::uint32_t gate = m_gate.load();
        if (gate == kSuspended || (gate & kStopped) != 0 || !m_thread.joinable())
            break;
        FutexWait(m_gate, gate);
    }
    m_suspendWaiters.fetch_sub(1);
}

void CTaskThread::Loop()
{
    for (;;) {
        std::uint32_t gate = m_gate.load(std::memory_order_acquire);
        if ((gate & kStopped) != 0)
            break;
        if (gate == kSuspended) {
            FutexWait(m_gate, gate);
            continue;
        }
        // A stop that came meanwhile fails the exchange and ends the loop above.
        if (!m_gate.compare_exchange_strong(gate, kRunning, std::memory_order_acq_rel))
            continue;
        m_body(m_context);
        m_runs.fetch_add(1, std::memory_order_release);
        std::uint32_t running = kRunning;
        m_gate.compare_exchange_strong(running, kSuspended, std::memory_order_seq_cst);
        // Only a test waits for the suspension; a run costs no wake-up otherwise.
        if (m_suspendWaiters.load(std::memory_order_seq_cst) != 0)
            FutexWakeAll(m_gate);
    }
    // A test that waits for the suspension sees the stop instead.
    FutexWakeAll(m_gate);
}

CPeriodicThread::~CPeriodicThread()
{
    Stop();
}

bool CPeriodicThread::Create(Body body, void* context, CPeriodicTick& tick, const char* name)
{
    Stop();
    m_tick = &tick;
    try {
        m_thread = std::thread([this, body, context] {
            while (m_tick->Wait()) {
                body(context);
                m_runs.fetch_add(1, std::memory_order_release);
            }
        });
    } catch (const std::system_error&) {
        m_tick = nullptr;
        return false;
    }
    PlatformNameThread(m_thread, name);
    return true;
}

void CPeriodicThread::Stop()
{
    if (m_tick != nullptr)
        m_tick->End();
    if (m_thread.joinable())
        m_thread.join();
    m_tick = nullptr;
}
