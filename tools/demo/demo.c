/* Loads libKorvaldenApi.so with dlopen, starts it, shows its version and a
 * few seconds of its life, and shuts it down. */
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include "korvalden/KorvaldenApi.h"

/* The signatures the looked-up exports are called through; dlsym returns untyped addresses, so
   these have to match the library's functions. */
typedef int32_t (*StartupFn)(uint32_t);
typedef void (*ShutdownFn)(void);
typedef int32_t (*VersionFn)(const char**, uint32_t*);

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "libKorvaldenApi.so";
    /* RTLD_NOW resolves all of the library's symbols here, so a missing dependency fails at this
       call rather than on first use. */
    void* library = dlopen(path, RTLD_NOW);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    StartupFn startup = (StartupFn)dlsym(library, "KorvaldenApiStartup");
    ShutdownFn shutdown = (ShutdownFn)dlsym(library, "KorvaldenApiShutdown");
    VersionFn version = (VersionFn)dlsym(library, "KorvaldenApiGetVersion");
    if (startup == NULL || shutdown == NULL || version == NULL) {
        fprintf(stderr, "the library lacks its start-up exports\n");
        return 1;
    }
    const char* text = NULL;
    uint32_t number = 0;
    version(&text, &number);
    printf("KorvaldenApi %s (%u)\n", text, number);
    int32_t result = startup(20090219);
    printf("KorvaldenApiStartup: %d\n", result);
    if (result != 0)
        return 1;
    for (int i = 1; i <= 3; ++i) {
        sleep(1);
        printf("running %d s\n", i);
    }
    /* Shut down before dlclose, since after unloading the library's functions may no longer be
       mapped. */
    shutdown();
    printf("KorvaldenApiShutdown: done\n");
    dlclose(library);
    return 0;
}
