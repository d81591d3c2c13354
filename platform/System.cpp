/*
 * Answers start-up questions about the processor, the current directory, folders, the host name
 * and the thread's processor time through POSIX calls and CPUID leaf 1.
 */
#include "platform/System.h"

#include <cerrno>
#include <climits>
#include <cpuid.h>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

bool PlatformCpuHasMmxSseSse2()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when leaf 1 lies beyond what the processor reports; the answer is then
    // no.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (edx & bit_MMX) && (edx & bit_SSE) && (edx & bit_SSE2);
}

static_assert(kPlatformMaxPath == PATH_MAX);

bool PlatformGetCurrentDirectory(char* buffer, std::size_t size)
{
    return buffer != nullptr && size > 0 && getcwd(buffer, size) != nullptr;
}

bool PlatformEnsureDirectory(const char* path)
{
    if (mkdir(path, 0755) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // An existing entry counts only when it is a directory; a file of that name fails.
    struct stat st { };
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatformGetHostName(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0 || gethostname(buffer, size) != 0)
        return false;
    // gethostname may leave a cut name unterminated, so the last byte is forced to NUL.
    buffer[size - 1] = '\0';
    return true;
}

std::uint64_t PlatformThreadCpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}
