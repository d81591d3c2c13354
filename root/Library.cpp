#include "root/Library.h"

#include "core/CommandSecrets.h"
#include "core/Version.h"
#include "platform/Random.h"
#include "platform/SharedLibrary.h"
#include "platform/Timer.h"
#include "root/Startup.h"
#include "sds/SdsService.h"

namespace {

// The exports the terminal's API commands call.
constexpr OmApiCalls kTerminalApiCalls {
    &ConfigOpenGuiWindow,
    &SubscriberOpenGuiWindow,
    &SubscriberInitDownload,
    &SubscriberGetNextDownload,
    &SubscriberGetUpdate,
    &SubscriberGetSsiFromUserNo,
    &SubscriberGetSsiFromIpAddr,
    &SubscriberGetOrganizationRecord1,
    &SubscriberGetProfileRecord1,
    &SubscriberGetSsiRecord1,
    &SubscriberGetRegistrationRecord1,
    &SubscriberSendCommand,
};

} // namespace

CLibrary::CLibrary()
    : sdsSubscribers(state, reg)
    , sds(sender, state, sdsInbox, sdsOutbox, sdsSubscribers)
    , linkEvents(link, router, state, config, linkCopy, gatewayStatus, calls, audio, reg)
    , link(linkEvents, linkCopy, gatewayStatus, config, state)
    , sender(link)
    , audio(state, &GetMsTick)
    , calls(sender, state, PlatformTimersForwarder(), audio)
    , callAudio(calls, audio)
    , dgnaCommand(sender, state)
    , enableDisableCommand(sender, state)
    , config(PlatformRandom())
    , reg(state, sender, &MaskCommandSecrets)
    , omContext { config, state, sender, link, gatewayStatus, linkCopy, reg, scheduler, kTerminalApiCalls }
    , terminal(omContext)
    , scheduler(SchedulerTasks { &HpTask, &MpTask, &LpTask, this })
    , router { link.Routes(), calls.Routes(), dgnaCommand.Routes(), enableDisableCommand.Routes(), sds.Routes(),
        reg.Routes() }
    , guiAccess(reg, state, config)
    , gui(guiAccess.Table())
{
}

namespace {

// Runs the shut-down when the library is unloaded (or the program exits)
// while started. Exit handlers run in the reverse order of their
// registration, and the shut-down still uses what the start-up built, the
// window toolkit's objects among them, which the toolkit builds afresh on a
// later start: so each start registers it again, after all of that. When
// it runs while not started it does nothing.
void ShutdownAtExit(void*)
{
    g_library.Shutdown();
}

} // namespace

StartupResult CLibrary::Startup(std::uint32_t interfaceVersion)
{
    std::lock_guard<std::mutex> lock(m_startupMutex);
    if (state.IsStarted())
        return StartupResult::AlreadyStarted;
    if (interfaceVersion > kApiVersionNumber)
        return StartupResult::NewerInterface;
    const StartupResult result = ApiStartupSequence();
    if (result != StartupResult::Started) {
        ApiShutdownSequence();
        return result;
    }
    PlatformRunAtUnload(&ShutdownAtExit, nullptr);
    state.SetStarted(true);
    return StartupResult::Started;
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
    self->gui.PostOpenSubscriberWindowIfRequested(self->reg.Download());
}

CLibrary g_library;
