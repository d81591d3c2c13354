// The library's side of the gateway link's ports: the events it gives the
// link with the link task's pass, and the sender through which calls, SDS,
// the connection exports and the terminal reach the gateway.
#pragma once

#include <atomic>

#include "link/GatewayPorts.h"

class CApiConfig;
class CApiState;
class CAudioSubsystem;
class CCallTables;
class CGatewayLink;
class CGatewayRouter;
class CGatewayStatusTable;
class CLibraryRegister;
class CLinkWorkingCopy;

// Received frames go to the router; a link loss ends what lived on the link.
class CLibraryLinkEvents final : public ILinkEvents {
public:
    CLibraryLinkEvents(CGatewayLink& link, const CGatewayRouter& router, CApiState& state, CApiConfig& config,
        CLinkWorkingCopy& copy, CGatewayStatusTable& status, CCallTables& calls, CAudioSubsystem& audio,
        CLibraryRegister& reg)
        : m_link(link)
        , m_router(router)
        , m_state(state)
        , m_config(config)
        , m_copy(copy)
        , m_status(status)
        , m_calls(calls)
        , m_audio(audio)
        , m_register(reg)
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

    // One pass of the link task: a configuration change goes into the
    // working copy (raising the reconnect request, which the link's step
    // carries out), a register reload request is served, then the link steps.
    void Task();

private:
    CGatewayLink& m_link;
    const CGatewayRouter& m_router;
    CApiState& m_state;
    CApiConfig& m_config;
    CLinkWorkingCopy& m_copy;
    CGatewayStatusTable& m_status;
    CCallTables& m_calls;
    CAudioSubsystem& m_audio;
    CLibraryRegister& m_register;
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

    // Puts a test's sender in the link's place (nullptr restores the link).
    void SetTarget(IGatewaySender* sender) { m_target.store(sender, std::memory_order_release); }

private:
    IGatewaySender& Target() const;
    IGatewaySender& m_link;
    std::atomic<IGatewaySender*> m_target { nullptr };
};
