// The library's side of the gateway link's ports: the events it gives the
// link, and the sender through which calls, SDS, the connection exports and
// the terminal reach the gateway.
#pragma once

#include "api/link/GatewayPorts.h"

class CApiState;
class CAudioSubsystem;
class CCallTables;
class CGatewayRouter;

// Received frames go to the router; a link loss ends what lived on the link.
class CLibraryLinkEvents final : public ILinkEvents {
public:
    CLibraryLinkEvents(const CGatewayRouter& router, CApiState& state, CCallTables& calls, CAudioSubsystem& audio)
        : m_router(router)
        , m_state(state)
        , m_calls(calls)
        , m_audio(audio)
    {
    }

    void OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload) override;
    void OnRegistered(const TetraAddress& ownTsi) override;
    // Every call released with cause 15, the gateway's data forgotten, the
    // register gone.
    void OnLinkLost() override;
    bool TakeCommandLine(CBoundedString<128>& line) override;
    // The audio subsystem's voice socket.
    std::int32_t BindVoiceSocket(std::uint32_t localAddress) override;
    void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) override;
    void SetVoiceSocketPeer(std::uint32_t address, std::uint16_t port) override;

private:
    const CGatewayRouter& m_router;
    CApiState& m_state;
    CCallTables& m_calls;
    CAudioSubsystem& m_audio;
};

// The library's sender: the link, or the sender a test put in its place.
class CLibrarySender final : public IGatewaySender {
public:
    explicit CLibrarySender(IGatewaySender& link)
        : m_link(link)
    {
    }
    std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) override;
    bool IsConnected() const override;
    std::uint32_t CurrentGateway() const override;

private:
    IGatewaySender& Target() const;
    IGatewaySender& m_link;
};

IGatewaySender& TheGatewaySender();
// Replaces the link as the sender (nullptr restores it).
void SetGatewaySender(IGatewaySender* sender);
