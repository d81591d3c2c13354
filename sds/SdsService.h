// The SDS service: the senders of the five outgoing SDS messages, the
// handlers of the five incoming ones (run on the medium-priority thread by
// the router, each with the payload of one complete frame), and the opening
// and closing of the two stores. It works on the stores, the sender and the
// API state it is handed.
//
// Lock order: a store's lock is held around each store operation only, never
// while a frame goes out (a handler's answer goes after the store's lock is
// released) and never together with the API state's or the register's lock
// (the own identity and the register are read before or after).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/Address.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayMessages.h"

class CApiState;
class CSdsInbox;
class CSdsOutbox;
class IGatewaySender;
struct IncomingSds;

// What the SDS reports need of the subscriber register.
class ISdsSubscribers {
public:
    virtual ~ISdsSubscribers() = default;
    // True when the register holds the SSI, in the own network, as an
    // individual subscriber (any kind but a group).
    virtual bool IsIndividual(const TetraAddress& tsi) = 0;
};

// The delivery status sent to a sender whose SDS-TL message the inbox could
// not take.
constexpr std::uint32_t kSdsStatusInboxFull = 82;

class CSdsService {
public:
    CSdsService(
        IGatewaySender& sender, CApiState& state, CSdsInbox& inbox, CSdsOutbox& outbox, ISdsSubscribers& subscribers)
        : m_sender(sender)
        , m_state(state)
        , m_inbox(inbox)
        , m_outbox(outbox)
        , m_subscribers(subscribers)
    {
    }
    CSdsService(const CSdsService&) = delete;
    CSdsService& operator=(const CSdsService&) = delete;

    CSdsInbox& Inbox() { return m_inbox; }
    CSdsOutbox& Outbox() { return m_outbox; }
    CApiState& State() { return m_state; }

    // Start-up: false when either file cannot be opened or created.
    [[nodiscard]] bool OpenStores();
    // Shut-down: the outbox first, the reverse of the opening.
    void CloseStores();

    // The senders: 0 when the whole frame was sent, non-zero when there is
    // no link or the send failed.
    std::int32_t SendStatusSds(const TetraAddress& destination, std::uint16_t status);
    std::int32_t SendSdsMessage(
        const TetraAddress& destination, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data);
    std::int32_t SendSdsTlMessage(const TetraAddress& destination, bool deliveryReport, bool consumedReport,
        std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data);
    std::int32_t SendSdsTlReport(
        const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus);
    std::int32_t SendSdsReportAck(
        const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value);

    void OnStatusSdsReceived(GatewayPayload payload);
    void OnSdsReceived(GatewayPayload payload);
    void OnSdsTlReceived(GatewayPayload payload);
    void OnSdsReportReceived(GatewayPayload payload);
    void OnSdsAckReceived(GatewayPayload payload);

    // The SDS contribution to the router: the five handlers above, bound to
    // this service.
    std::array<GatewayRoute, 5> Routes();

private:
    std::int32_t Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::size_t size);
    OwnNetwork OwnNetworkNow();
    bool StoreIncoming(const IncomingSds& in, bool addressedToOwn);
    bool AcceptsReport(const TetraAddress& destination, const TetraAddress& party);
    void OnPlainIncoming(GatewayPayload payload, bool (*parse)(GatewayPayload, IncomingSds&));

    IGatewaySender& m_sender;
    CApiState& m_state;
    CSdsInbox& m_inbox;
    CSdsOutbox& m_outbox;
    ISdsSubscribers& m_subscribers;
};
