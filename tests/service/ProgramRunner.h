// The real velquist program, started as a child process of the test.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/FakeInbox.h"

extern char** environ;

#ifdef VELQUIST_PROGRAM_PATH

class CProgram {
public:
    // `environment` holds NAME=value entries that replace or join the test's own.
    explicit CProgram(const std::vector<std::string>& arguments, std::vector<std::string> environment = {})
    {
        std::vector<std::string> all = { VELQUIST_PROGRAM_PATH };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string inherited = *entry;
            const std::string name = inherited.substr(0, inherited.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : environment)
                replaced = replaced || own.rfind(name, 0) == 0;
            if (!replaced)
                environment.push_back(inherited);
        }
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, VELQUIST_PROGRAM_PATH, nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~CProgram()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Running() const { return m_pid > 0; }
    void Signal(int signal) { ::kill(m_pid, signal); }
    // The exit status, or -1 when it has not exited in time or died by a signal.
    int WaitForExit(std::chrono::milliseconds limit)
    {
        const int status = WaitForStatus(limit);
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The signal that ended it, or -1 when it exited or has not ended in time.
    int WaitForSignal(std::chrono::milliseconds limit)
    {
        const int status = WaitForStatus(limit);
        return status >= 0 && WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

private:
    // The wait status, or -1 when it has not ended in time.
    int WaitForStatus(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    pid_t m_pid = -1;
    bool m_exited = false;
};

inline bool WaitForText(
    const std::string& path, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadWholeFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

#ifdef VELQUIST_PROBE_PATH

// The environment that preloads tests/service/ProgramProbe.cpp, with its own
// settings (VELQUIST_KILL_SPEC=..., VELQUIST_PASS_GATE=...).
inline std::vector<std::string> ProbeEnvironment(std::vector<std::string> settings)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes before the sanitizer's runtime.
    settings.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    settings.push_back(std::string("LD_PRELOAD=") + VELQUIST_PROBE_PATH);
    return settings;
}

// Lets a program started with VELQUIST_PASS_GATE=<prefix> run one pass at a
// time: Pass() lets the next pass run and returns once it has ended.
class CPassGate {
public:
    explicit CPassGate(std::string prefix)
        : m_prefix(std::move(prefix))
    {
    }
    std::string Setting() const { return "VELQUIST_PASS_GATE=" + m_prefix; }
    bool Pass(std::chrono::seconds limit = std::chrono::seconds(30))
    {
        ++m_allowed;
        const std::string allowed = m_prefix + ".allowed";
        WriteText(allowed + ".tmp", std::to_string(m_allowed) + "\n");
        std::filesystem::rename(allowed + ".tmp", allowed);
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            long pass = 0;
            std::istringstream reached(ReadWholeFile(m_prefix + ".reached"));
            if (reached >> pass >> m_logOpens && pass > m_allowed)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // How often the program had opened its log when the last pass ended.
    long LogOpens() const { return m_logOpens; }
    // Every later pass runs without waiting.
    void Open()
    {
        const std::string allowed = m_prefix + ".allowed";
        WriteText(allowed + ".tmp", "2147483647\n");
        std::filesystem::rename(allowed + ".tmp", allowed);
    }

private:
    std::string m_prefix;
    long m_allowed = 0;
    long m_logOpens = 0;
};

#endif

#endif
