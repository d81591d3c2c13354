// The library's side of the gateway link's ports: the events it gives the
// link, and the sender through which calls, SDS, the connection exports and
// the terminal reach the gateway.
#pragma once

#include "api/link/GatewayPorts.h"

class CApiState;
class CGatewayRouter;
class CLibraryRegister;

// Received frames go to the router; a link loss ends what lived on the link.
class CLibraryLinkEvents final : public ILinkEvents {
public:
    CLibraryLinkEvents(const CGatewayRouter& router, CApiState& state, CLibraryRegister& reg)
        : m_router(router)
        , m_state(state)
        , m_register(reg)
    {
    }

    void OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload) override;
    void OnRegistered(const TetraAddress& ownTsi) override;
    // Every call released with cause 15, the gateway's data forgotten, the
    // register gone.
    void OnLinkLost() override;
    bool TakeCommandLine(CBoundedString<128>& line) override;

private:
    const CGatewayRouter& m_router;
    CApiState& m_state;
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

private:
    IGatewaySender& Target() const;
    IGatewaySender& m_link;
};

IGatewaySender& TheGatewaySender();
// Replaces the link as the sender (nullptr restores it).
void SetGatewaySender(IGatewaySender* sender);
