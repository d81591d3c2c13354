#include "root/Startup.h"

#include <cstring>

#include "core/ApiState.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "root/Library.h"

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

StartupResult CLibrary::ApiInitInternals()
{
    if (!audio.CheckCpuFeatures()) {
        ApiShutdownInternals();
        return StartupResult::CpuUnsupported;
    }
    // The system's own limit on a path.
    char dataFolder[kPlatformMaxPath] = {};
    if (!PlatformGetCurrentDirectory(dataFolder, sizeof(dataFolder)))
        return StartupResult::NoDataFolder;
    CBoundedString<kPlatformMaxPath> dataPath(dataFolder);
    dataPath += "/Data";
    if (std::size_t { dataPath.Length() } + 1 >= kPlatformMaxPath)
        return StartupResult::NoDataFolder;
    dataPath.CopyTo(dataFolder, sizeof(dataFolder));
    if (!PlatformEnsureDirectory(dataFolder))
        return StartupResult::NoDataFolder;
    if (!sds.OpenStores()) {
        ApiShutdownInternals();
        return StartupResult::SdsStoresFailed;
    }
    if (!audio.AllocateChannels()) {
        ApiShutdownInternals();
        return StartupResult::NoAudioChannels;
    }
    // The timer resolution step has nothing to set here: the timer thread
    // sleeps to absolute deadlines.
    state.SetOwnIdentityUnknown();
    linkCopy.CopyConfiguration(config.LinkValues());
    audio.Task().SetStreamInPacing(GetMsTick());
    return StartupResult::Started;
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

StartupResult CLibrary::ApiStartupSequence()
{
    // A change made while stopped is dropped by every start (below, once
    // Config.txt is read); dropped here too, so that a start that fails
    // before the file is read never replaces it from a configuration that
    // did not read it.
    config.ClearSaveRequest();
    // Before Config.txt: its lines may reach the register. Built once; a
    // start that cannot have it fails as one without audio channels does.
    if (!reg.Build())
        return StartupResult::NoRegisterMemory;
    InitPerformanceCounter();
    config.Load(terminal);
    config.ClearSaveRequest();
    reg.Download().Reset();
    WinsockStartup();
    const StartupResult result = ApiInitInternals();
    if (result != StartupResult::Started)
        return result;
    terminal.Open();
    // A system out of threads fails the start as one out of memory does
    // (the shut-down sequence then releases what the steps before made).
    if (!scheduler.Start(PlatformTimers()))
        return StartupResult::NoTasks;
    scheduler.ResetMaxima();
    gui.Start(reg.Download());
    return StartupResult::Started;
}

void CLibrary::ApiShutdownSequence()
{
    scheduler.Stop();
    gui.Stop();
    // The low-priority task saves no more: a change made just before the
    // shut-down (by an export or a window) is kept here, on this thread.
    config.SaveIfRequested();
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
