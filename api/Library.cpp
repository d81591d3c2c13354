#include "api/Library.h"

#include "api/Startup.h"
#include "api/Subsystems.h"
#include "gui/host/GuiHost.h"
#include "platform/Random.h"
#include "platform/Timer.h"

CLibrary::CLibrary()
    : sds(sender, state, sdsInbox, sdsOutbox)
    , linkEvents(link, router, state, config, linkCopy, gatewayStatus, calls, audio, reg)
    , link(linkEvents, linkCopy, gatewayStatus, config, state)
    , sender(link)
    , audio(state, &GetMsTick)
    , calls(sender, state, PlatformTimersForwarder(), audio)
    , dgnaCommand(sender, state)
    , enableDisableCommand(sender, state)
    , config(PlatformRandom())
    , reg(state, sender, &OmMaskCommandSecrets)
    , omContext { config, state, sender, link, gatewayStatus, linkCopy, reg, scheduler }
    , terminal(omContext)
    , scheduler(SchedulerTasks { &HpTask, &MpTask, &LpTask, this })
    , router { link.Routes(), calls.Routes(), dgnaCommand.Routes(), enableDisableCommand.Routes(), sds.Routes(),
        reg.Routes() }
{
}

namespace {

// Runs the shut-down when the library is unloaded (or the program exits)
// while started. Built at the first start-up, it goes before everything that
// start-up built, the window plugin's objects among them, which the
// shut-down still uses.
struct CUnloadGuard {
    CLibrary& library;
    ~CUnloadGuard() { library.Shutdown(); }
};

} // namespace

std::int32_t CLibrary::Startup(std::uint32_t interfaceVersion)
{
    std::lock_guard<std::mutex> lock(m_startupMutex);
    if (state.IsStarted())
        return -5;
    if (interfaceVersion > kApiVersionNumber)
        return -8;
    const std::int32_t result = ApiStartupSequence();
    if (result != 0) {
        ApiShutdownSequence();
        return result;
    }
    static CUnloadGuard unloadGuard { *this };
    state.SetStarted(true);
    return 0;
}

void CLibrary::Shutdown()
{
    std::lock_guard<std::mutex> lock(m_startupMutex);
    if (!state.IsStarted())
        return;
    state.SetStarted(false);
    ApiShutdownSequence();
}

void CLibrary::MpTask(void* context)
{
    auto* self = static_cast<CLibrary*>(context);
    self->audio.Task().Run();
    self->linkEvents.Task();
}

void CLibrary::LpTask(void* context)
{
    auto* self = static_cast<CLibrary*>(context);
    self->terminal.Poll();
    self->config.SaveIfRequested();
    self->reg.ProcessQueuedMessages();
    GuiPostOpenSubscriberWindowIfRequested(self->reg.Download());
}

CLibrary g_library;

// Forwarders while their last callers move to the objects they are handed.
CApiState& TheApiState()
{
    return g_library.state;
}
CApiConfig& TheApiConfig()
{
    return g_library.config;
}
