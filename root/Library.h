// CLibrary: the library as one object. Its members are the library's objects
// in the order they are built when the library is loaded, so construction and
// destruction follow the member order. Each is handed the peers it works with;
// constructors only set defaults, since loading starts no thread and opens no
// file or socket. The one instance is reached only by the exported functions.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/AudioSubsystem.h"
#include "calls/CallTables.h"
#include "calls/CommandRecord.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "gui/host/GuiCoreAccess.h"
#include "gui/host/GuiHost.h"
#include "link/GatewayLink.h"
#include "om/OmTerminal.h"
#include "register/RegisterDownload.h"
#include "register/RegisterTables.h"
#include "root/CallAudioBinding.h"
#include "root/LinkEdge.h"
#include "root/SdsSubscribers.h"
#include "root/Startup.h"
#include "root/router/GatewayRouter.h"
#include "sds/SdsService.h"
#include "sds/SdsStore.h"

class CLibrary {
public:
    CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // The exports' start-up and shut-down: AlreadyStarted, NewerInterface,
    // else the start-up sequence's result.
    StartupResult Startup(std::uint32_t interfaceVersion);
    void Shutdown();

    // The sequences behind them: Started or the failing step's result.
    StartupResult ApiStartupSequence();
    void ApiShutdownSequence();

    CSdsInbox sdsInbox;
    CSdsOutbox sdsOutbox;
    // The register as the SDS reports read it.
    CLibrarySdsSubscribers sdsSubscribers;
    // The SDS senders and handlers on the two stores.
    CSdsService sds;
    CLibraryLinkEvents linkEvents;
    CGatewayLink link;
    CLibrarySender sender;
    // The voice socket, the audio task and the channels.
    CAudioSubsystem audio;
    CCallTables calls;
    // The binding of the calls to the audio channels.
    CCallAudio callAudio;
    CDgnaCommand dgnaCommand;
    CEnableDisableCommand enableDisableCommand;
    CApiState state;
    CApiConfig config;
    CLibraryRegister reg;
    OmContext omContext;
    COmTerminal terminal;
    CGatewayStatusTable gatewayStatus;
    CLinkWorkingCopy linkCopy;
    CTaskScheduler scheduler;
    const CGatewayRouter router;
    // The windows' way into the core, and the host that runs them.
    CGuiCoreAccess guiAccess;
    CGuiHost gui;

private:
    StartupResult ApiInitInternals();
    void ApiShutdownInternals();
    void WinsockStartup();
    void WinsockCleanup();
    // The medium- and low-priority tasks' bodies.
    static void MpTask(void* context);
    static void LpTask(void* context);

    // Start-up and shut-down may come from two application threads at once;
    // the lock serialises them, so the second caller sees -5.
    std::mutex m_startupMutex;
    bool m_winsockStarted = false;
};

// The library's one instance, built when it is loaded; only the exported
// functions reach it.
extern CLibrary g_library;
