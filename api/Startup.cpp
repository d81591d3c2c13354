#include "api/Startup.h"

#include <cstring>

#include "api/ApiState.h"
#include "api/KorvaldenApi.h"
#include "api/Library.h"
#include "api/Log.h"
#include "api/Scheduler.h"
#include "api/Subsystems.h"
#include "gui/host/GuiHost.h"
#include "platform/System.h"
#include "platform/Timer.h"

namespace {

constexpr std::size_t kMaxPath = 260;

} // namespace

void CLibrary::WinsockStartup()
{
    // Sockets need no start on this platform; the host name line stays.
    m_winsockStarted = true;
    char host[257] = {};
    if (PlatformGetHostName(host, sizeof(host)))
        LogLine(CBoundedString<128>("Host Name............:  ") + host);
    else
        LogLine("==>Error getting Host Name");
}

void CLibrary::WinsockCleanup()
{
    m_winsockStarted = false;
}

std::int32_t CLibrary::ApiInitInternals()
{
    if (!audio.CheckCpuFeatures()) {
        ApiShutdownInternals();
        return -6;
    }
    char path[kMaxPath + 1] = {};
    if (!PlatformGetCurrentDirectory(path, kMaxPath + 1))
        return -3;
    CBoundedString<kMaxPath + 8> dataPath(path);
    dataPath += "/Data";
    char dataFolder[kMaxPath + 8 + 1];
    dataPath.CopyTo(dataFolder, sizeof(dataFolder));
    if (!PlatformEnsureDirectory(dataFolder))
        return -3;
    if (!sds.OpenStores()) {
        ApiShutdownInternals();
        return -3;
    }
    if (!audio.AllocateChannels()) {
        ApiShutdownInternals();
        return -4;
    }
    // The timer resolution step has nothing to set here: the timer thread
    // sleeps to absolute deadlines.
    state.SetOwnIdentityUnknown();
    linkCopy.CopyConfiguration(config.LinkValues());
    audio.Task().SetStreamInPacing(GetMsTick());
    return 0;
}

void CLibrary::ApiShutdownInternals()
{
    link.SendOwnDeregistration();
    sds.CloseStores();
    audio.FreeChannels();
    state.Reset();
    linkCopy.Clear();
    link.Close();
    calls.ReleaseAllOnLinkLoss();
    audio.Socket().Close();
}

std::int32_t CLibrary::ApiStartupSequence()
{
    InitPerformanceCounter();
    config.Load(terminal);
    config.ClearSaveRequest();
    reg.Download().Reset();
    WinsockStartup();
    const std::int32_t result = ApiInitInternals();
    if (result != 0)
        return result;
    terminal.Open();
    // A system out of threads fails the start as one out of memory does
    // (the shut-down sequence then releases what the steps before made).
    if (!scheduler.Start(PlatformTimers()))
        return -4;
    scheduler.ResetMaxima();
    StartGuiThread(reg.Download(), GuiHostTable());
    return 0;
}

void CLibrary::ApiShutdownSequence()
{
    scheduler.Stop();
    StopGuiThread();
    ApiShutdownInternals();
    terminal.Close();
    WinsockCleanup();
    // The timer thread stands for the system's: it goes with the library's
    // last user, once no call timer can be armed any more.
    PlatformTimers().Stop();
}

void ApiShutdownSequence()
{
    g_library.ApiShutdownSequence();
}
