/*
 * Drives a gateway simulator from a background thread. Start() starts it through With() and only
 * then launches Loop(). Loop() polls under m_mutex and, when a pass did nothing, waits at most 5
 * ms for a readable socket. Stop() ends the thread before stopping the simulator, and WaitFor()
 * retries a condition until a deadline passes.
 */
#include <chrono>

#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

std::int32_t CSimulatorThread::Start(std::uint16_t port, std::uint32_t address)
{
    // Stopping first means a second Start() joins any running loop and stops the simulator before
    // it listens again.
    Stop();
    const std::int32_t error = With([port, address](CGatewaySimulator& sim) { return sim.Start(port, address); });
    if (error != 0)
        return error;
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
    return 0;
}

void CSimulatorThread::Stop()
{
    // This is set before the join so that Loop() leaves at its next check, and the simulator is
    // stopped only once the thread is gone.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    With([](CGatewaySimulator& sim) {
        sim.Stop();
        return 0;
    });
}

void CSimulatorThread::Loop()
{
    while (!m_stop) {
        std::vector<SocketHandle> sockets;
        bool busy = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            busy = m_sim.Poll();
            sockets = m_sim.Sockets();
        }
        // A socket that With() closes meanwhile only ends the short wait early.
        if (!busy)
            SocketWaitAnyReadable(sockets.data(), sockets.size(), 5);
    }
}

bool CSimulatorThread::WaitFor(const std::function<bool(CGatewaySimulator&)>& condition, std::uint32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (With(condition))
            return true;
        // The deadline is checked after the condition, so a timeout of 0 still tests the condition
        // once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace gwsim
