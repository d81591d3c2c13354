// The catalogue's rows, built from the message structs of GatewayCatalogue.h
// so that a row's length and fields cannot differ from its struct.
#include <array>
#include <cstring>

#include "core/Address.h"
#include "link/GatewayCatalogue.h"

using namespace GatewayMessage;

namespace {

// Every descriptor field is copied from the struct's own constants, so a row cannot drift from its
// message struct.
template <typename Msg> constexpr GatewayMessageDescriptor Row()
{
    return { Msg::kType, Msg::kName, Msg::kDirection, Msg::kRule, Msg::kLength, Msg::kFields };
}

// 83 to 85 carry addresses that have no effect here: no field is read.
constexpr GatewayMessageDescriptor Unread(GatewayMessageType type, const char* name)
{
    // With a least length of 0 and no fields, GatewayPayloadLongEnough accepts a payload of any
    // length for types 83 to 85.
    return { type, name, GatewayDirection::In, GatewayLengthRule::Least, 0, {} };
}

using T = GatewayMessageType;

// Rows must stay in ascending wire-type order, which SortedAndUnique enforces at compile time, so
// a new row goes at its type's place. std::to_array takes the row count from the list.
constexpr std::array kTable = std::to_array<GatewayMessageDescriptor>({
    Row<Registration>(),
    Row<Deregistration>(),
    Row<RegistrationAccepted>(),
    Row<RegistrationRejected>(),
    Row<PinChallenge>(),
    Row<PinResponse>(),
    Row<OutgoingCallProgress>(),
    Row<OutgoingCallAlert>(),
    Row<CallConnected>(),
    Row<CallTransmissionState>(),
    Row<IncomingCallSetup>(),
    Row<IncomingCallAcknowledge>(),
    Row<IncomingCallConnect>(),
    Row<OutgoingCallSetup>(),
    Row<CallReleased>(),
    Row<CallDisconnectRequest>(),
    Row<CallStateInformation>(),
    Row<TransmissionCeased>(),
    Row<TransmissionGranted>(),
    Row<TransmissionGrantedOther>(),
    Row<TransmissionPermission>(),
    Row<TransmissionCeaseRequest>(),
    Row<TransmissionDemand>(),
    Row<SdsStatusSend>(),
    Row<SdsStatusReceived>(),
    Row<SdsType4Send>(),
    Row<SdsType4Received>(),
    Row<SdsTlSend>(),
    Row<SdsTlReceived>(),
    Row<SdsTlReport>(),
    Row<SdsTlReportReceived>(),
    Row<SdsNetworkAck>(),
    Row<SdsTlReportAck>(),
    Row<AudioChannelCount>(),
    Row<ConnectConfirm>(),
    Row<AudioChannelAssign>(),
    Row<EnableDisableRequest>(),
    Row<EnableDisableResult>(),
    Row<DgnaRequest>(),
    Row<DgnaResult>(),
    Row<RegisterDownloadRequest>(),
    Row<RegisterData>(),
    Row<RegisterDataAck>(),
    Row<OmCommand>(),
    Row<RegistrationComplete>(),
    Row<OwnUserInformation>(),
    Unread(T::AddressInformation83, "AddressInformation83"),
    Unread(T::AddressInformation84, "AddressInformation84"),
    Unread(T::AddressInformation85, "AddressInformation85"),
    Row<GroupSetupRefusal>(),
    Row<OtherCallInformation>(),
    Row<OtherCallRelease>(),
});

// Each row is compared with its neighbour using >=, so a misordered row and a repeated type both
// fail. For example, two rows of type 3 give 3 >= 3.
constexpr bool SortedAndUnique()
{
    for (std::size_t i = 1; i < kTable.size(); ++i)
        if (ToWire(kTable[i - 1].type) >= ToWire(kTable[i].type))
            return false;
    return true;
}
static_assert(SortedAndUnique(), "rows are kept in ascending type order, one per type");

// Each row's length must equal GatewayLayout::Extent of its fields. The Unread rows therefore need
// the extent of an empty field list to be 0.
constexpr bool LengthsAreExtents()
{
    for (const GatewayMessageDescriptor& d : kTable)
        if (GatewayLayout::Extent(d.fields) != d.length)
            return false;
    return true;
}
static_assert(LengthsAreExtents(), "every row's length is its layout's extent");

// Out rows must use the Exact rule and In rows the Least rule. The Unread rows are In with Least,
// so they pass.
constexpr bool SentRowsAreExact()
{
    for (const GatewayMessageDescriptor& d : kTable)
        if ((d.direction == GatewayDirection::Out) != (d.rule == GatewayLengthRule::Exact))
            return false;
    return true;
}
static_assert(SentRowsAreExact(), "sent messages have their exact length, received ones a least length");

// Direct lookup: types fit below this bound.
constexpr std::uint16_t kTypeBound = 128;
// The table is strictly ascending, so bounding the last row's type bounds every type. BuildIndex
// then never writes past index 127.
static_assert(ToWire(kTable.back().type) < kTypeBound);

// The index maps a wire type to its row position, with -1 meaning no row. Types are unique and
// below 128, so there are at most 128 rows, and positions 0..127 fit in int8_t.
constexpr std::array<std::int8_t, kTypeBound> BuildIndex()
{
    std::array<std::int8_t, kTypeBound> index {};
    for (auto& i : index)
        i = -1;
    for (std::size_t i = 0; i < kTable.size(); ++i)
        index[ToWire(kTable[i].type)] = static_cast<std::int8_t>(i);
    return index;
}
constexpr auto kIndex = BuildIndex();

} // namespace

// The span views the static table and stays valid for the whole run.
std::span<const GatewayMessageDescriptor> GatewayMessageTable()
{
    return kTable;
}

const GatewayMessageDescriptor* FindGatewayMessage(std::uint16_t type)
{
    // A type of 128 or more is rejected before indexing, so the array is never read out of range.
    // For example, type 200 returns nullptr.
    if (type >= kTypeBound || kIndex[type] < 0)
        return nullptr;
    return &kTable[static_cast<std::size_t>(kIndex[type])];
}

const char* GatewayMessageName(std::uint16_t type)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    return d != nullptr ? d->name : "unknown";
}

bool GatewayPayloadLongEnough(std::uint16_t type, std::size_t length)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    // An unknown type passes this check, so only known types are length-checked. If a row's length
    // is 12, a payload of 11 fails and 12 passes. Out rows are also checked only as a least length
    // here.
    return d == nullptr || length >= d->length;
}

TetraAddress PartyFromParts(const TsiPart& tsi, const DigitsPart& digits)
{
    // Each reader spans the whole of its part. GetAddressFromMessage decides the resulting address
    // from both parts.
    CByteReader t(tsi.data(), tsi.size());
    CByteReader d(digits.data(), digits.size());
    return GetAddressFromMessage(t, d);
}

void PartyIntoParts(const TetraAddress& party, const OwnNetwork& own, TsiPart& tsi, DigitsPart& digits)
{
    // The cursors write into the caller's two parts in place.
    CByteCursor t(tsi.data(), tsi.size());
    CByteCursor d(digits.data(), digits.size());
    PutAddressIntoMessage(party, own, t, d);
}
