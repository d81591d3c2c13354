// A virtual X server of the test process's own. Xvfb picks a free display
// and writes its number to the descriptor named by -displayfd, so parallel
// test processes never race for one (as xvfb-run -a does).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class CXvfb {
public:
    CXvfb() = default;
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;
    ~CXvfb() { Stop(); }

    // Starts the server and sets DISPLAY to it; false when it does not come
    // up within ten seconds.
    bool Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // The write end stays open in the server, under its own number.
        const int serverFd = fcntl(fds[1], F_DUPFD, 10);
        close(fds[1]);
        const std::string fdText = std::to_string(serverFd);
        // Room for the widest dialog: a test clicks its controls on the screen.
        std::vector<std::string> args { "Xvfb", "-displayfd", fdText, "-nolisten", "tcp", "-screen", "0",
            "1280x1024x24", "-noreset" };
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Its output would land in the test's; a failure shows as no display.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(serverFd);
        m_owner = getpid();
        if (spawned != 0) {
            close(fds[0]);
            m_pid = -1;
            return false;
        }
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return false;
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", m_display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    // Ends the server: to the windows, the display is gone.
    void Stop()
    {
        // A forked child holds a copy of the server's object; only the
        // process that started the server ends it.
        if (m_pid <= 0 || m_owner != getpid())
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    const std::string& Display() const { return m_display; }
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    pid_t m_owner = -1;
    std::string m_display;
};

// The server of this test process. The toolkit keeps the display it first
// opened for the life of the process, so every test of a process uses this
// one; it ends with the process.
inline CXvfb& ProcessXvfb()
{
    static CXvfb server;
    static const bool started = server.Start();
    (void)started;
    return server;
}

// Set once the library has started its windows in this process. A test that
// forks a child to start them afresh needs a process where they never ran
// (as under ctest, which runs each test in a process of its own).
inline bool& GuiRanInThisProcess()
{
    static bool ran = false;
    return ran;
}
