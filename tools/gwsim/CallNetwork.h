// Call control as the network side plays it: the simulator checks every call
// message the library sends (fields, call ids it knows, the answers to an
// offer, the channel bindings; the gateway has checked the sizes) and answers
// as a test scripts it, or by default as a network that accepts everything.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

struct Tsi {
    std::uint32_t ssi = 0;
    std::uint16_t mnc = 0;
    std::uint16_t mcc = 0;
};

class CCallNetwork {
public:
    struct Behaviour {
        // An outgoing set-up is answered with a proceeding and a connect.
        bool connectOutgoing = true;
        std::uint32_t connectGrant = 0;
        std::uint32_t callTimeoutCode = 0;
        // A transmission demand is answered with a grant to the own terminal.
        bool grantDemands = true;
        std::uint32_t demandGrant = 0;
        // A transmission cease is answered with the ceased message.
        bool answerCeases = true;
        // A disconnect is answered with the release.
        bool releaseOnDisconnect = true;
        // DGNA and enable/disable requests are answered with these results.
        bool answerCommands = true;
        std::uint8_t dgnaResult = 0;
        std::uint8_t enableDisableResult = 0;
    };

    explicit CCallNetwork(CGatewaySimulator& sim);

    Behaviour behaviour;
    // The own terminal's identity, as the requester of its own transmission.
    Tsi terminal;

    // Network events.
    void Proceeding(std::uint16_t id, std::uint32_t setupTimeoutCode = 0);
    void Alerting(std::uint16_t id, std::optional<std::uint32_t> callStatus);
    void Connect(std::uint16_t id, std::uint32_t grant, bool duplex, std::uint32_t callTimeoutCode = 0);
    void TransmissionState(std::uint16_t id, std::uint32_t grant, std::uint32_t callTimeoutCode = 0);
    void OfferIndividualCall(std::uint16_t id, const Tsi& caller, bool hookSignalling, bool duplex);
    void OfferGroupCall(std::uint16_t id, const Tsi& caller, std::uint32_t groupSsi, std::uint32_t grant);
    void Release(std::uint16_t id, std::uint8_t cause);
    void Information(std::uint16_t id, std::uint32_t callStatus);
    void TransmissionCeased(std::uint16_t id);
    // 28: the transmission state after a request; the terminal holds the
    // transmission after a grant (0) of its own request.
    void TransmissionGranted(
        std::uint16_t id, std::uint32_t grant, const Tsi& requester, std::optional<Tsi> transmitter = std::nullopt);
    // 29: the transmission granted to another party (grant 3) or taken away.
    void TransmissionGrantedToAnother(
        std::uint16_t id, std::uint32_t grant, const Tsi& requester, std::optional<Tsi> transmitter = std::nullopt);
    void OtherCall(std::uint16_t id);
    void OtherCallReleased(std::uint16_t id);

    // What the library asked for.
    struct SetupSeen {
        std::uint16_t id; // the id the network gave it
        std::uint32_t hookMethod;
        bool duplex;
        std::uint32_t communicationType;
        std::uint32_t priority;
        Tsi called;
    };
    const std::vector<SetupSeen>& Setups() const { return m_setups; }
    std::size_t Count(std::uint16_t type) const;
    std::uint16_t LastCallId() const { return m_nextId - 1; }
    // The call an audio channel is bound to, if any, and whether it lives.
    std::optional<std::uint16_t> BoundCall(std::uint8_t channel) const
    {
        const auto it = m_channels.find(channel);
        return it == m_channels.end() ? std::nullopt : std::optional<std::uint16_t>(it->second);
    }
    bool IsLiveCall(std::uint16_t id) const { return Known(id); }

private:
    void OnSetup(const Frame& f);
    void OnCallFrame(const Frame& f);
    void OnDgna(const Frame& f);
    void OnEnableDisable(const Frame& f);
    void OnChannel(const Frame& f);
    void NoteGrant(std::uint16_t id, bool toTerminal);
    void SendGrant(std::uint16_t type, std::uint16_t id, std::uint32_t grant, const Tsi& requester,
        std::optional<Tsi> transmitter);
    bool Known(std::uint16_t id) const { return m_live.count(id) != 0; }
    void Send(std::uint16_t type, const std::vector<std::uint8_t>& payload) { m_sim.Send(type, payload); }

    CGatewaySimulator& m_sim;
    std::uint16_t m_nextId = 100;
    std::map<std::uint16_t, bool> m_live;           // call id -> simplex
    std::set<std::uint16_t> m_incoming;             // call ids the network offered
    std::map<std::uint16_t, std::uint32_t> m_voice; // call id -> voice reference given
    std::vector<SetupSeen> m_setups;
    std::map<std::uint16_t, std::size_t> m_counts;
    std::map<std::uint16_t, bool> m_offeredHook;      // incoming individual call -> offered with hook signalling
    std::set<std::uint16_t> m_offeredGroup;           // incoming group calls
    std::set<std::uint16_t> m_acknowledged;           // incoming individual calls answered with 21
    std::map<std::uint8_t, std::uint16_t> m_channels; // audio channel -> the call bound to it
    std::set<std::uint16_t> m_terminalHolds;          // calls whose transmission the terminal holds
};

} // namespace gwsim
