// SDS senders and handlers. A store's lock is held around each store
// operation only: never while a frame goes out and never together with the
// API state's lock (the own identity is read before or after).
#include "api/sds/SdsService.h"

#include <array>

#include "api/Address.h"
#include "api/ApiState.h"
#include "api/LinkEdge.h"
#include "api/sds/SdsMessages.h"
#include "api/sds/SdsStore.h"

using namespace GatewayMessage;

namespace {

std::int32_t Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::size_t size)
{
    if (size == 0)
        return -1;
    return TheGatewaySender().SendFrame(type, payload.data(), static_cast<std::uint16_t>(size));
}

bool IsOwnTsi(const TetraAddress& own, const TetraAddress& destination)
{
    return own.kind == TETRA_ADDRESS_TSI && destination.u.tsi.ssi == own.u.tsi.ssi
        && destination.u.tsi.mnc == own.u.tsi.mnc && destination.u.tsi.mcc == own.u.tsi.mcc;
}

// A report may move an outbox record only when it comes from the party the
// item went to. A dialled destination is resolved by the network, so its
// reporting party cannot be checked against it.
bool ReportFromDestination(const TetraAddress& destination, const TetraAddress& completedParty)
{
    return destination.kind != TETRA_ADDRESS_TSI || CompareTetraAddress(&destination, &completedParty);
}

OwnNetwork OwnNetworkNow()
{
    return GetOwnNetwork(TheApiState().GetOwnTsi());
}

} // namespace

// ---- Senders -------------------------------------------------------------

std::int32_t SendStatusSds(const TetraAddress& destination, std::uint16_t status)
{
    std::array<std::uint8_t, SdsStatusSend::kLength> payload {};
    return Send(
        ToWire(SdsStatusSend::kType), payload, BuildStatusSdsPayload(payload, OwnNetworkNow(), destination, status));
}

std::int32_t SendSdsMessage(
    const TetraAddress& destination, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    std::array<std::uint8_t, SdsType4Send::kLength> payload {};
    return Send(ToWire(SdsType4Send::kType), payload,
        BuildSdsPayload(payload, OwnNetworkNow(), destination, protocol, bits, data));
}

std::int32_t SendSdsTlMessage(const TetraAddress& destination, bool deliveryReport, bool consumedReport,
    std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    std::array<std::uint8_t, SdsTlSend::kLength> payload {};
    return Send(ToWire(SdsTlSend::kType), payload,
        BuildSdsTlPayload(
            payload, OwnNetworkNow(), destination, deliveryReport, consumedReport, reference, protocol, bits, data));
}

std::int32_t SendSdsTlReport(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus)
{
    std::array<std::uint8_t, SdsTlReport::kLength> payload {};
    return Send(ToWire(SdsTlReport::kType), payload,
        BuildSdsTlReportPayload(payload, OwnNetworkNow(), destination, reference, protocol, deliveryStatus));
}

std::int32_t SendSdsReportAck(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value)
{
    std::array<std::uint8_t, SdsTlReportAck::kLength> payload {};
    return Send(ToWire(SdsTlReportAck::kType), payload,
        BuildSdsReportAckPayload(payload, OwnNetworkNow(), destination, reference, protocol, value));
}

// ---- Handlers ------------------------------------------------------------

namespace {

// False when the inbox did not take the item.
bool StoreIncoming(const IncomingSds& in, bool addressedToOwn)
{
    CSdsInbox& inbox = TheSdsInbox();
    CLockGuard guard(inbox.Lock());
    return inbox.AddItem(in.item, in.reference, in.consumedReportWanted, addressedToOwn).result == SdsStoreResult::Ok;
}

// Status and SDS: a full inbox drops the message silently.
void OnPlainIncoming(std::span<const std::uint8_t> payload, bool (*parse)(std::span<const std::uint8_t>, IncomingSds&))
{
    IncomingSds in;
    if (!parse(payload, in))
        return;
    const bool own = IsOwnTsi(TheApiState().GetOwnTsi(), in.item.destination);
    static_cast<void>(StoreIncoming(in, own));
}

} // namespace

void OnStatusSdsReceived(std::span<const std::uint8_t> payload)
{
    OnPlainIncoming(payload, &ParseStatusSdsPayload);
}

void OnSdsReceived(std::span<const std::uint8_t> payload)
{
    OnPlainIncoming(payload, &ParseSdsPayload);
}

void OnSdsTlReceived(std::span<const std::uint8_t> payload)
{
    IncomingSds in;
    if (!ParseSdsTlPayload(payload, in))
        return;
    const bool own = IsOwnTsi(TheApiState().GetOwnTsi(), in.item.destination);
    if (!StoreIncoming(in, own) && own)
        SendSdsTlReport(
            in.item.source, in.reference, static_cast<std::uint8_t>(in.item.protocolOrStatus), kSdsStatusInboxFull);
}

void OnSdsReportReceived(std::span<const std::uint8_t> payload)
{
    IncomingSdsReport report;
    if (!ParseSdsTlReportPayload(payload, report))
        return;
    // Completed before the store's lock is taken: it reads the own network.
    TetraAddress party = report.party;
    CompleteWithOwnNetwork(party, TheApiState().GetOwnTsi());
    {
        CSdsOutbox& outbox = TheSdsOutbox();
        CLockGuard guard(outbox.Lock());
        SdsItem item {};
        // A report whose mark cannot be written is lost, as the gateway
        // sends it once.
        if (outbox.ReadItem(report.reference, &item) == SdsStoreResult::Ok && item.kind == SDS_KIND_SDS_TL
            && ReportFromDestination(item.destination, party))
            static_cast<void>(outbox.ApplyReport(report.reference, report.deliveryStatus));
    }
    if (report.acknowledge)
        SendSdsReportAck(report.party, report.reference, report.protocol, 0);
}

void OnSdsAckReceived(std::span<const std::uint8_t> payload)
{
    IncomingNetworkAck ack;
    std::uint8_t status = 0;
    if (!ParseNetworkAckPayload(payload, ack) || !NetworkAckStatus(ack.type, status))
        return;
    CSdsOutbox& outbox = TheSdsOutbox();
    CLockGuard guard(outbox.Lock());
    static_cast<void>(outbox.ApplyReport(ack.reference, status));
}

std::span<const GatewayRoute> SdsGatewayRoutes()
{
    using T = GatewayMessageType;
    static constexpr GatewayRoute kRoutes[] = {
        RoutePayloadTo<&OnStatusSdsReceived>(T::SdsStatusReceived),
        RoutePayloadTo<&OnSdsReceived>(T::SdsType4Received),
        RoutePayloadTo<&OnSdsTlReceived>(T::SdsTlReceived),
        RoutePayloadTo<&OnSdsReportReceived>(T::SdsTlReportReceived),
        RoutePayloadTo<&OnSdsAckReceived>(T::SdsNetworkAck),
    };
    return kRoutes;
}
