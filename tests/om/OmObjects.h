// The objects a terminal shows, built for one test: the terminal tested on
// its own, with the link's status set by hand and nothing of the library's
// own objects touched, so no test leaves state behind for the next.
#pragma once

#include <cstdint>

#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/CommandSecrets.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "link/GatewayLink.h"
#include "om/OmContext.h"
#include "register/RegisterDownload.h"
#include "tests/support/FakeLinkStatus.h"

// 1, 2, 3, ...: an OM PIN that is never 0 and the same in every run.
class CCountingRandom final : public IRandomSource {
public:
    std::uint32_t NextU32() override { return ++m_next; }

private:
    std::uint32_t m_next = 0;
};

// The events of a link that never starts: nothing arrives, nothing is lost.
class CQuietLinkEvents final : public ILinkEvents {
public:
    void OnFrame(std::uint16_t, std::span<const std::uint8_t>) override { }
    void OnRegistered(const TetraAddress&) override { }
    void OnLinkLost() override { }
    bool TakeCommandLine(CBoundedString<128>&) override { return false; }
    std::int32_t BindVoiceSocket(std::uint32_t) override { return 0; }
    void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) override { address = port = 0; }
    void SetVoiceSocketPeer(std::uint32_t, std::uint16_t) override { }
};

// Exports that are not there: every call is refused.
constexpr OmApiCalls kRefusingApiCalls {
    [] { return -1; },
    [] { return -1; },
    [] { return -1; },
    [](std::uint32_t*, std::uint32_t*) { return -1; },
    [](std::uint32_t*, std::uint32_t*, std::uint32_t*) { return -1; },
    [](std::uint32_t, std::uint32_t*) { return -1; },
    [](std::uint32_t, std::uint32_t*) { return -1; },
    [](std::uint32_t, OrganizationRecord*) { return -1; },
    [](std::uint32_t, ProfileRecord*) { return -1; },
    [](std::uint32_t, SsiRecord*) { return -1; },
    [](std::uint32_t, RegistrationRecord*) { return -1; },
    [](SubscriberCommandText) { return -1; },
};

struct COmObjects {
    // The configuration as after a load, with a known OM PIN.
    explicit COmObjects(std::uint32_t omPin = 1234) { config.SetOmPin(omPin); }

    static void NoTask(void*) { }

    CCountingRandom random;
    CApiConfig config { random };
    CApiState state;
    // The current gateway and the connection as the terminal sees them.
    CFakeLinkStatus sender;
    CQuietLinkEvents linkEvents;
    CGatewayStatusTable gatewayStatus;
    CLinkWorkingCopy linkCopy;
    CGatewayLink link { linkEvents, linkCopy, gatewayStatus, config, state };
    CLibraryRegister reg { state, sender, &MaskCommandSecrets };
    CTaskScheduler scheduler { SchedulerTasks { &NoTask, &NoTask, &NoTask } };
    OmContext context { config, state, sender, link, gatewayStatus, linkCopy, reg, scheduler, kRefusingApiCalls };
};
