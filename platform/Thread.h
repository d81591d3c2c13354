// Task threads with the resume/suspend gate of the scheduler: a thread is
// created suspended, runs its body once per resume, and a resume that reaches
// a thread that is still running has no effect (the tick is lost, never
// queued).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

constexpr int kRealtimePriorityTimer = 20;
constexpr int kRealtimePriorityHigh = 19;

// Best effort: SCHED_FIFO at the given priority; false when refused.
bool PlatformSetRealtimePriority(std::thread& thread, int priority);

// The calling thread's nice value becomes 19, the lowest priority of the
// ordinary scheduler; false when refused.
bool PlatformLowestPriorityForThisThread();
// Up to 15 characters, shown by ps and in /proc/<pid>/task/<tid>/comm.
void PlatformNameThisThread(const char* name);

class CTaskThread {
public:
    using Body = void (*)(void* context);

    CTaskThread() = default;
    CTaskThread(const CTaskThread&) = delete;
    CTaskThread& operator=(const CTaskThread&) = delete;
    ~CTaskThread();

    // Starts the thread suspended; false when the system makes no thread.
    bool Create(Body body, void* context);
    // Wakes a suspended thread for one run; no effect while it runs.
    void Resume();
    // Sets the stop flag, wakes the thread and joins it. A run in progress
    // finishes first; no run starts afterwards.
    void Stop();
    bool Exists() const { return m_thread.joinable(); }
    std::thread& Handle() { return m_thread; }

    // For tests: blocks until the thread is suspended (its run is over) or gone.
    void WaitSuspended();
    std::uint64_t Runs();

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    Body m_body = nullptr;
    void* m_context = nullptr;
    bool m_suspended = true;
    bool m_stop = false;
    bool m_ended = false;
    std::uint64_t m_runs = 0;
};
