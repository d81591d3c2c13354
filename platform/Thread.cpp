#include "platform/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

bool PlatformSetRealtimePriority(std::thread& thread, int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param) == 0;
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

CTaskThread::~CTaskThread()
{
    Stop();
}

bool CTaskThread::Create(Body body, void* context)
{
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_body = body;
    m_context = context;
    m_suspended = true;
    m_stop = false;
    m_ended = false;
    try {
        m_thread = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        return false; // out of threads: the caller's start fails, nothing throws past it
    }
    return true;
}

void CTaskThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_suspended)
            return;
        m_suspended = false;
    }
    m_cv.notify_all();
}

void CTaskThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CTaskThread::WaitSuspended()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_suspended || m_ended || !m_thread.joinable(); });
}

std::uint64_t CTaskThread::Runs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_runs;
}

void CTaskThread::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return !m_suspended || m_stop; });
        if (m_stop)
            break;
        lock.unlock();
        m_body(m_context);
        lock.lock();
        ++m_runs;
        m_suspended = true;
        m_cv.notify_all();
    }
    m_ended = true;
    m_cv.notify_all();
}
