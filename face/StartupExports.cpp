// The exports that start and stop the library and tell its version.
#include <cstring>

#include "core/Version.h"
#include "face/ResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/Startup.h"
#include "textlib/BoundedString.h"

namespace {

char g_versionText[65];

// Out of threads counts as out of memory, as the audio channels do.
constexpr ResultCode<StartupResult> kStartupCodes[] = {
    { StartupResult::Started, 0 },
    { StartupResult::AlreadyStarted, -5 },
    { StartupResult::NewerInterface, -8 },
    { StartupResult::CpuUnsupported, -6 },
    { StartupResult::NoAudioChannels, -4 },
    { StartupResult::NoRegisterMemory, -4 },
    { StartupResult::NoTasks, -4 },
    { StartupResult::SdsStoresFailed, -3 },
    { StartupResult::NoDataFolder, -3 },
};

} // namespace

extern "C" KORVALDEN_API std::int32_t KorvaldenApiStartup(std::uint32_t interfaceVersion)
{
    return CodeOf(kStartupCodes, g_library.Startup(interfaceVersion));
}

extern "C" KORVALDEN_API void KorvaldenApiShutdown(void)
{
    g_library.Shutdown();
}

extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetVersion(const char** versionText, std::uint32_t* versionNumber)
{
    if (versionText == nullptr || versionNumber == nullptr)
        return -1;
    // Filled once: callers on several threads share the buffer.
    static const bool filled = (std::strncpy(g_versionText, kApiVersionText, 64), g_versionText[64] = '\0', true);
    (void)filled;
    *versionText = g_versionText;
    *versionNumber = kApiVersionNumber;
    return 0;
}

extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetVersion2(KorvaldenApiVersionRecord* record)
{
    if (record == nullptr)
        return -1;
    const CBoundedString<64> text(kApiVersionText);
    static_assert(sizeof(text) == sizeof(record->versionText));
    record->versionNumber = kApiVersionNumber;
    std::memcpy(&record->versionText, &text, sizeof(text));
    return 0;
}
