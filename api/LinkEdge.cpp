/*
 * Connects the gateway link to the rest of the library. The link events forward frames to the
 * router and record the own TSI on registration. On a link loss they release calls and clear the
 * gateway data and the register. The sender sends each request through Target, which prefers a
 * sender installed with SetGatewaySender and otherwise uses the link. LinkTask applies
 * configuration and register reloads before stepping the link, and LinkClose closes it.
 */
#include "api/LinkEdge.h"

#include <atomic>

#include "api/ApiConfig.h"
#include "api/ApiState.h"
#include "api/GatewayRouter.h"
#include "api/GatewayStatus.h"
#include "api/Library.h"
#include "api/LinkWorkingCopy.h"
#include "api/Subsystems.h"
#include "api/calls/CallRecord.h"
#include "api/link/GatewayLink.h"
#include "api/register/RegisterDownload.h"

void CLibraryLinkEvents::OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload)
{
    m_router.Dispatch(type, payload);
}

void CLibraryLinkEvents::OnRegistered(const TetraAddress& ownTsi)
{
    m_state.SetOwnTsi(ownTsi);
}

void CLibraryLinkEvents::OnLinkLost()
{
    ReleaseAllCallsOnLinkLoss();
    m_state.ForgetGatewayData();
    m_register.Reset();
    m_state.SetRegisterDownloaded(false);
}

bool CLibraryLinkEvents::TakeCommandLine(CBoundedString<128>& line)
{
    return m_register.TakeCommandLine(line);
}

namespace {

// Shared across threads; the release store and acquire load order the publication of a replacement
// sender.
std::atomic<IGatewaySender*> g_sender { nullptr };

} // namespace

IGatewaySender& CLibrarySender::Target() const
{
    IGatewaySender* sender = g_sender.load(std::memory_order_acquire);
    // A null pointer means no replacement is installed, so the link itself sends.
    return sender != nullptr ? *sender : m_link;
}

std::int32_t CLibrarySender::SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return Target().SendFrame(type, payload, length);
}

bool CLibrarySender::IsConnected() const
{
    return Target().IsConnected();
}

std::uint32_t CLibrarySender::CurrentGateway() const
{
    return Target().CurrentGateway();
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
    // The register is marked not downloaded and reset before a new download is requested, so stale
    // entries are not kept beside the new ones.
    if (g_library.reg.TakeReloadRequest()) {
        TheApiState().SetRegisterDownloaded(false);
        g_library.reg.Reset();
        // The index is checked against kGatewayCount before it is used to read a status. A
        // download is only requested while that gateway is connected.
        if (link.GetCurrentGatewayIndex() < kGatewayCount
            && TheGatewayStatus().Get(link.GetCurrentGatewayIndex()) == GatewayStatus::Connected)
            SendRegisterDownloadRequest();
    }
    link.Step();
}

void LinkClose()
{
    TheGatewayLink().Close();
    // Calls are released after the socket closes, so none still expects the link.
    ReleaseAllCallsOnLinkLoss();
}
