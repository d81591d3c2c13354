// Runs a test step in a child process of its own, with its own environment
// and with what it writes to stderr caught: start-up and shut-down of the
// library, the toolkit loaded or not, leave the test process untouched.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

struct ChildResult {
    int exitCode = -1;  // -1: it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string report; // what the step wrote with ChildReport
    std::string stderrText;
};

namespace detail {
inline int g_childReportFd = -1;
}

// From inside the step: one line for the parent.
inline void ChildReport(const std::string& line)
{
    const std::string text = line + "\n";
    if (write(detail::g_childReportFd, text.data(), text.size()) < 0)
        _exit(99);
}

inline std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The step's result is the child's exit code; it leaves with _exit, so no
// handler of the test runner runs in the child.
inline ChildResult RunInChild(const std::function<int()>& step)
{
    int report[2];
    int errors[2];
    ChildResult result;
    if (pipe(report) != 0 || pipe(errors) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(errors[0]);
        dup2(errors[1], 2);
        close(errors[1]);
        detail::g_childReportFd = report[1];
        int code = 98;
        try {
            code = step();
        } catch (...) {
        }
        std::fflush(stderr);
        _exit(code);
    }
    close(report[1]);
    close(errors[1]);
    // Both pipes are small: read them while the child runs.
    std::string reportText;
    std::string errorText;
    pollfd fds[2] = { { report[0], POLLIN, 0 }, { errors[0], POLLIN, 0 } };
    int open = 2;
    while (open > 0 && poll(fds, 2, 30000) > 0) {
        for (pollfd& p : fds) {
            if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP)) == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(p.fd, buffer, sizeof(buffer));
            if (n <= 0) {
                close(p.fd);
                p.fd = -1;
                --open;
                continue;
            }
            (p.fd == fds[0].fd ? reportText : errorText).append(buffer, static_cast<std::size_t>(n));
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    result.report = reportText;
    result.stderrText = errorText;
    return result;
}
