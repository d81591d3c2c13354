#include "api/LinkEdge.h"

#include <atomic>

#include "api/ApiConfig.h"
#include "api/ApiState.h"
#include "api/GatewayRouter.h"
#include "api/GatewayStatus.h"
#include "api/LinkWorkingCopy.h"
#include "api/Subsystems.h"
#include "api/calls/CallRecord.h"
#include "api/link/GatewayLink.h"

namespace {

class CLibraryLinkEvents final : public ILinkEvents {
public:
    void OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload) override
    {
        DispatchGatewayMessage(type, payload);
    }
    void OnRegistered(const TetraAddress& ownTsi) override { TheApiState().SetOwnTsi(ownTsi); }
    // Every call released with cause 15, the gateway's data forgotten, the
    // register gone.
    void OnLinkLost() override
    {
        ReleaseAllCallsOnLinkLoss();
        TheApiState().ForgetGatewayData();
        RegisterReset();
        TheApiState().SetRegisterDownloaded(false);
    }
    bool TakeCommandLine(CBoundedString<128>& line) override { return OmCommandQueueGet(line); }
};

std::atomic<IGatewaySender*> g_sender { nullptr };

} // namespace

CGatewayLink& TheGatewayLink()
{
    static CLibraryLinkEvents events;
    static CGatewayLink link(events);
    return link;
}

IGatewaySender& TheGatewaySender()
{
    IGatewaySender* sender = g_sender.load(std::memory_order_acquire);
    return sender != nullptr ? *sender : TheGatewayLink();
}

void SetGatewaySender(IGatewaySender* sender)
{
    g_sender.store(sender, std::memory_order_release);
}

void LinkTask()
{
    // A change raises the reconnect request, which Step carries out.
    TheLinkWorkingCopy().MirrorConfiguration(TheApiConfig().LinkValues());
    CGatewayLink& link = TheGatewayLink();
    if (RegisterTakeReloadRequest()) {
        TheApiState().SetRegisterDownloaded(false);
        RegisterReset();
        if (link.GetCurrentGatewayIndex() < kGatewayCount
            && TheGatewayStatus().Get(link.GetCurrentGatewayIndex()) == GatewayStatus::Connected)
            SendRegisterDownloadRequest();
    }
    link.Step();
}

void LinkClose()
{
    TheGatewayLink().Close();
    ReleaseAllCallsOnLinkLoss();
}
