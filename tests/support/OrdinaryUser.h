// Runs a test step in a child process as an ordinary user. Root may write
// any file and has no thread limit, so checks of those limits drop to
// "nobody" first when the tests run as root.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

enum class ChildThreads { Allowed, None };

// The child's exit code: the step's result (0 to 15), kChildThrew when it
// threw, kChildSetupFailed when the child could not become the user, or -1
// when it did not exit normally.
constexpr int kChildThrew = 16;
constexpr int kChildSetupFailed = 17;

inline int RunAsOrdinaryUser(const std::function<int()>& step, ChildThreads threads = ChildThreads::Allowed)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // _exit throughout: the test runner and its handlers belong to the parent.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(kChildSetupFailed);
        if (threads == ChildThreads::None) {
            rlimit limit {};
            ::getrlimit(RLIMIT_NPROC, &limit);
            const rlimit one { 1, limit.rlim_max };
            if (::setrlimit(RLIMIT_NPROC, &one) != 0)
                ::_exit(kChildSetupFailed);
        }
        try {
            ::_exit(step() & 15);
        } catch (...) {
            ::_exit(kChildThrew);
        }
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Lets the child make threads again (up to the limit the parent had).
inline void AllowChildThreads()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NPROC, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NPROC, &limit);
}
