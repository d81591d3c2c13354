/*
 * Finds the folder of the binary that holds this code by asking dladdr about one of its own
 * functions, then opens libraries from there and registers exit handlers keyed to this binary.
 */
#include "platform/SharedLibrary.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <climits>
#include <cstdlib>

std::string PlatformPathBesideThisBinary(const char* fileName)
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&PlatformPathBesideThisBinary), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    // realpath resolves relative parts and symbolic links, so the folder is the one the binary
    // really lies in.
    if (realpath(info.dli_fname, resolved) == nullptr)
        return {};
    std::string path(resolved);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.resize(slash + 1);
    return path + fileName;
}

void* PlatformOpenLibraryForGood(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return nullptr;
    // RTLD_NODELETE keeps the library mapped after any dlclose, so symbols taken from it stay
    // valid.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* PlatformLibrarySymbol(void* library, const char* name)
{
    if (library == nullptr)
        return nullptr;
    return dlsym(library, name);
}

// The handle of the binary this code is linked into, which the C++ runtime
// keys its exit handlers by.
extern "C" void* __dso_handle;

void PlatformRunAtUnload(void (*handler)(void*), void* argument)
{
    __cxxabiv1::__cxa_atexit(handler, argument, &__dso_handle);
}
