// Preloaded into the real velquist program by tests: counts what the service
// does through the library's inbox exports, SQLite and the file system, and
// kills the process with SIGKILL at the step a test chose, or holds each pass
// until the test lets it run.
//
// VELQUIST_KILL_SPEC names a file that the first pass waits for (so the test
// can fill the inbox first); it holds "<step> <commit> <pass>", each 0 for
// none: the step to die before (any read of an item, delete, statement, file
// write or flush, counted from 1), the commit to die right after, and the pass
// to die at the start of.
//
// VELQUIST_PASS_GATE names a prefix: at the start of pass n the program writes
// into <prefix>.reached n and how often it has opened its log so far, and
// waits until <prefix>.allowed holds n or more.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "korvalden/KorvaldenApi.h"

struct sqlite3;
struct sqlite3_stmt;

namespace {

std::atomic<bool> g_armed { false };
std::atomic<long> g_steps { 0 };
std::atomic<long> g_commits { 0 };
std::atomic<long> g_passes { 0 };
std::atomic<long> g_logOpens { 0 };
long g_killStep = 0;
long g_killCommit = 0;
long g_killPass = 0;

[[noreturn]] void Die()
{
    ::raise(SIGKILL);
    ::_exit(99);
}

void Step()
{
    if (g_armed && g_killStep > 0 && ++g_steps == g_killStep)
        Die();
}

// Waits for the test's file, as long as a test may take to fill the inbox.
void LoadSpec()
{
    const char* path = std::getenv("VELQUIST_KILL_SPEC");
    if (path == nullptr)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (std::FILE* file = std::fopen(path, "r")) {
            const int n = std::fscanf(file, "%ld %ld %ld", &g_killStep, &g_killCommit, &g_killPass);
            std::fclose(file);
            if (n == 3) {
                g_armed = true;
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::_exit(98);
}

long ReadNumber(const std::string& path)
{
    long value = -1;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(file, "%ld", &value) != 1)
            value = -1;
        std::fclose(file);
    }
    return value;
}

void Gate(long pass)
{
    const char* prefix = std::getenv("VELQUIST_PASS_GATE");
    if (prefix == nullptr)
        return;
    const std::string reached = std::string(prefix) + ".reached";
    if (std::FILE* file = std::fopen((reached + ".tmp").c_str(), "w")) {
        std::fprintf(file, "%ld %ld\n", pass, g_logOpens.load());
        std::fclose(file);
        std::rename((reached + ".tmp").c_str(), reached.c_str());
    }
    const std::string allowed = std::string(prefix) + ".allowed";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadNumber(allowed) < pass) {
        if (std::chrono::steady_clock::now() > end)
            ::_exit(97);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CountOpen(const char* path)
{
    static constexpr char kLog[] = "Velquist.log.txt";
    const std::size_t length = std::strlen(path);
    if (length >= sizeof(kLog) - 1 && std::strcmp(path + length - (sizeof(kLog) - 1), kLog) == 0)
        ++g_logOpens;
}

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

std::int32_t SdsInboxReadItem(std::int32_t number, SdsItem* out)
{
    static const auto next = Next<std::int32_t (*)(std::int32_t, SdsItem*)>("SdsInboxReadItem");
    if (number == 1) {
        const long pass = ++g_passes;
        if (pass == 1)
            LoadSpec();
        if (g_armed && g_killPass > 0 && pass >= g_killPass)
            Die();
        Gate(pass);
    }
    const std::int32_t result = next(number, out);
    if (result == 0)
        Step();
    return result;
}

std::int32_t SdsInboxDeleteItem(std::int32_t number)
{
    static const auto next = Next<std::int32_t (*)(std::int32_t)>("SdsInboxDeleteItem");
    Step();
    return next(number);
}

int sqlite3_step(sqlite3_stmt* statement)
{
    static const auto next = Next<int (*)(sqlite3_stmt*)>("sqlite3_step");
    Step();
    return next(statement);
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* context, char** error)
{
    static const auto next
        = Next<int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**)>("sqlite3_exec");
    Step();
    const int rc = next(db, sql, callback, context, error);
    if (rc == 0 && std::strcmp(sql, "COMMIT") == 0 && g_armed && g_killCommit > 0 && ++g_commits == g_killCommit)
        Die();
    return rc;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Step();
    return next(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    Step();
    return next(fd, data, size, offset);
}

int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    Step();
    return next(fd);
}

int open(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    CountOpen(path);
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    CountOpen(path);
    return next(path, flags, mode);
}

int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    Step();
    return next(fd);
}

} // extern "C"
