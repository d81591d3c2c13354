/*
 * Carries the gateway link's events into the rest of the library: frames go to the router,
 * registration sets the own address, and link loss releases the calls and resets the register. The
 * link's voice-socket requests go to the audio socket. Task runs each scheduler pass: it mirrors
 * the configuration, serves a register reload and then steps the link. CLibrarySender sends
 * through an override target when one is set, else through the link.
 */
#include "root/LinkEdge.h"

#include "audio/AudioSubsystem.h"
#include "calls/CallTables.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "link/GatewayLink.h"
#include "register/RegisterDownload.h"
#include "root/router/GatewayRouter.h"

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
    m_calls.ReleaseAllOnLinkLoss();
    m_state.ForgetGatewayData();
    m_register.Reset();
    m_state.SetRegisterDownloaded(false);
}

bool CLibraryLinkEvents::TakeCommandLine(CBoundedString<128>& line)
{
    return m_register.TakeCommandLine(line);
}

std::int32_t CLibraryLinkEvents::BindVoiceSocket(std::uint32_t localAddress)
{
    return m_audio.Socket().Bind(localAddress, 0);
}

void CLibraryLinkEvents::GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port)
{
    m_audio.Socket().GetLocalAddress(address, port);
}

void CLibraryLinkEvents::SetVoiceSocketPeer(std::uint32_t address, std::uint16_t port)
{
    m_audio.Socket().SetPeer(address, port);
}

void CLibraryLinkEvents::Task()
{
    m_copy.MirrorConfiguration(m_config.LinkValues());
    if (m_register.TakeReloadRequest()) {
        m_state.SetRegisterDownloaded(false);
        m_register.Reset();
        // The download request goes out only to a valid, connected current gateway; otherwise the
        // register stays reset and marked not downloaded.
        if (m_link.GetCurrentGatewayIndex() < kGatewayCount
            && m_status.Get(m_link.GetCurrentGatewayIndex()) == GatewayStatus::Connected)
            m_link.SendRegisterDownloadRequest();
    }
    m_link.Step();
}

IGatewaySender& CLibrarySender::Target() const
{
    IGatewaySender* sender = m_target.load(std::memory_order_acquire);
    // A null target falls back to the link itself.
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
