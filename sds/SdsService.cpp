// SDS senders and handlers; the lock order is at the class.
#include "sds/SdsService.h"

#include "core/ApiState.h"
#include "link/GatewayPorts.h"
#include "sds/SdsMessages.h"
#include "sds/SdsStore.h"

using namespace GatewayMessage;

namespace {

bool IsOwnTsi(const TetraAddress& own, const TetraAddress& destination)
{
    return own.kind == TETRA_ADDRESS_TSI && destination.u.tsi.ssi == own.u.tsi.ssi
        && destination.u.tsi.mnc == own.u.tsi.mnc && destination.u.tsi.mcc == own.u.tsi.mcc;
}

// The record still holds the item that was read (not one written since).
bool SameItem(const SdsItem& a, const SdsItem& b)
{
    return a.time.date == b.time.date && a.time.seconds == b.time.seconds && a.kind == b.kind
        && CompareTetraAddress(&a.destination, &b.destination);
}

} // namespace

// A report for an individual destination must come from that party. Every
// member of a group reports the message it got, so for a group (or an SSI
// the register holds no individual of) any party's report counts; so does
// any for a dialled destination, which the network resolves.
bool CSdsService::AcceptsReport(const TetraAddress& destination, const TetraAddress& party)
{
    if (destination.kind != TETRA_ADDRESS_TSI || !m_subscribers.IsIndividual(destination))
        return true;
    return CompareTetraAddress(&destination, &party);
}

std::int32_t CSdsService::Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::size_t size)
{
    if (size == 0)
        return -1;
    return m_sender.SendFrame(type, payload.data(), static_cast<std::uint16_t>(size));
}

OwnNetwork CSdsService::OwnNetworkNow()
{
    return GetOwnNetwork(m_state.GetOwnTsi());
}

// ---- Senders -------------------------------------------------------------

std::int32_t CSdsService::SendStatusSds(const TetraAddress& destination, std::uint16_t status)
{
    std::array<std::uint8_t, SdsStatusSend::kLength> payload {};
    return Send(
        ToWire(SdsStatusSend::kType), payload, BuildStatusSdsPayload(payload, OwnNetworkNow(), destination, status));
}

std::int32_t CSdsService::SendSdsMessage(
    const TetraAddress& destination, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    std::array<std::uint8_t, SdsType4Send::kLength> payload {};
    return Send(ToWire(SdsType4Send::kType), payload,
        BuildSdsPayload(payload, OwnNetworkNow(), destination, protocol, bits, data));
}

std::int32_t CSdsService::SendSdsTlMessage(const TetraAddress& destination, bool deliveryReport, bool consumedReport,
    std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    std::array<std::uint8_t, SdsTlSend::kLength> payload {};
    return Send(ToWire(SdsTlSend::kType), payload,
        BuildSdsTlPayload(
            payload, OwnNetworkNow(), destination, deliveryReport, consumedReport, reference, protocol, bits, data));
}

std::int32_t CSdsService::SendSdsTlReport(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus)
{
    std::array<std::uint8_t, SdsTlReport::kLength> payload {};
    return Send(ToWire(SdsTlReport::kType), payload,
        BuildSdsTlReportPayload(payload, OwnNetworkNow(), destination, reference, protocol, deliveryStatus));
}

std::int32_t CSdsService::SendSdsReportAck(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value)
{
    std::array<std::uint8_t, SdsTlReportAck::kLength> payload {};
    return Send(ToWire(SdsTlReportAck::kType), payload,
        BuildSdsReportAckPayload(payload, OwnNetworkNow(), destination, reference, protocol, value));
}

// ---- Handlers ------------------------------------------------------------

// False when the inbox did not take the item.
bool CSdsService::StoreIncoming(const IncomingSds& in, bool addressedToOwn)
{
    CLockGuard guard(m_inbox.Lock());
    return m_inbox.AddItem(in.item, in.reference, in.consumedReportWanted, addressedToOwn).result == SdsStoreResult::Ok;
}

// Status and SDS: a full inbox drops the message silently.
void CSdsService::OnPlainIncoming(GatewayPayload payload, bool (*parse)(GatewayPayload, IncomingSds&))
{
    IncomingSds in;
    if (!parse(payload, in))
        return;
    const bool own = IsOwnTsi(m_state.GetOwnTsi(), in.item.destination);
    static_cast<void>(StoreIncoming(in, own));
}

void CSdsService::OnStatusSdsReceived(GatewayPayload payload)
{
    OnPlainIncoming(payload, &ParseStatusSdsPayload);
}

void CSdsService::OnSdsReceived(GatewayPayload payload)
{
    OnPlainIncoming(payload, &ParseSdsPayload);
}

void CSdsService::OnSdsTlReceived(GatewayPayload payload)
{
    IncomingSds in;
    if (!ParseSdsTlPayload(payload, in))
        return;
    const bool own = IsOwnTsi(m_state.GetOwnTsi(), in.item.destination);
    if (!StoreIncoming(in, own) && own)
        SendSdsTlReport(
            in.item.source, in.reference, static_cast<std::uint8_t>(in.item.protocolOrStatus), kSdsStatusInboxFull);
}

void CSdsService::OnSdsReportReceived(GatewayPayload payload)
{
    IncomingSdsReport report;
    if (!ParseSdsTlReportPayload(payload, report))
        return;
    // Completed before the store's lock is taken: it reads the own network.
    TetraAddress party = report.party;
    CompleteWithOwnNetwork(party, m_state.GetOwnTsi());
    SdsItem item {};
    bool reported = false;
    {
        CLockGuard guard(m_outbox.Lock());
        reported = m_outbox.ReadItem(report.reference, &item) == SdsStoreResult::Ok && item.kind == SDS_KIND_SDS_TL;
    }
    // Each report is applied as it comes, so with several members the last
    // one stands, except that a delivered or consumed report only applies
    // while one is pending: once a consumed report has cleared both, later
    // delivered and consumed ones change nothing (see CSdsOutbox).
    if (reported && AcceptsReport(item.destination, party)) {
        CLockGuard guard(m_outbox.Lock());
        SdsItem now {};
        // A report whose mark cannot be written is lost, as the gateway
        // sends it once.
        if (m_outbox.ReadItem(report.reference, &now) == SdsStoreResult::Ok && SameItem(now, item))
            static_cast<void>(m_outbox.ApplyReport(report.reference, report.deliveryStatus));
    }
    if (report.acknowledge)
        SendSdsReportAck(report.party, report.reference, report.protocol, 0);
}

void CSdsService::OnSdsAckReceived(GatewayPayload payload)
{
    IncomingNetworkAck ack;
    std::uint8_t status = 0;
    if (!ParseNetworkAckPayload(payload, ack) || !NetworkAckStatus(ack.type, status))
        return;
    CLockGuard guard(m_outbox.Lock());
    static_cast<void>(m_outbox.ApplyReport(ack.reference, status));
}

std::array<GatewayRoute, 5> CSdsService::Routes()
{
    using T = GatewayMessageType;
    return {
        RoutePayloadTo<&CSdsService::OnStatusSdsReceived>(T::SdsStatusReceived, *this),
        RoutePayloadTo<&CSdsService::OnSdsReceived>(T::SdsType4Received, *this),
        RoutePayloadTo<&CSdsService::OnSdsTlReceived>(T::SdsTlReceived, *this),
        RoutePayloadTo<&CSdsService::OnSdsReportReceived>(T::SdsTlReportReceived, *this),
        RoutePayloadTo<&CSdsService::OnSdsAckReceived>(T::SdsNetworkAck, *this),
    };
}
