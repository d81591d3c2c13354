// The message type table: what the link knows of every type. To handle a
// received type, give its row the least payload length the handler reads and
// bind the handler in the router; the router's dispatcher does the rest.
#include <array>

#include "api/link/GatewayMessages.h"

namespace {

using T = GatewayMessageType;
// Short names for the direction column of the rows below.
constexpr auto Out = GatewayDirection::Out;
constexpr auto In = GatewayDirection::In;

// Types 3, 4 and 62 are handled by the link task itself, which applies their
// least lengths from here before it looks at them. Rows of 0 belong to the
// call and command handlers, which check their own least lengths.
constexpr std::array kTable = std::to_array<GatewayMessageDescriptor>({
    { T::Registration, "Registration", Out, kRegistrationPayloadSize },
    { T::Deregistration, "Deregistration", Out, kDeregistrationPayloadSize },
    { T::RegistrationAccepted, "RegistrationAccepted", In, 16 },
    { T::RegistrationRejected, "RegistrationRejected", In, 10 },
    { T::PinChallenge, "PinChallenge", In, kPinChallengeSize },
    { T::PinResponse, "PinResponse", Out, kPinResponsePayloadSize },
    { T::OutgoingCallProgress, "OutgoingCallProgress", In, 0 },
    { T::OutgoingCallAlert, "OutgoingCallAlert", In, 0 },
    { T::CallConnected, "CallConnected", In, 0 },
    { T::CallTransmissionState, "CallTransmissionState", In, 0 },
    { T::IncomingCallSetup, "IncomingCallSetup", In, 0 },
    { T::IncomingCallAcknowledge, "IncomingCallAcknowledge", Out, 40 },
    { T::IncomingCallConnect, "IncomingCallConnect", Out, 60 },
    { T::OutgoingCallSetup, "OutgoingCallSetup", Out, 116 },
    { T::CallReleased, "CallReleased", In, 0 },
    { T::CallDisconnectRequest, "CallDisconnectRequest", Out, 68 },
    { T::CallStateInformation, "CallStateInformation", In, 0 },
    { T::TransmissionCeased, "TransmissionCeased", In, 0 },
    { T::TransmissionGranted, "TransmissionGranted", In, 0 },
    { T::TransmissionGrantedOther, "TransmissionGrantedOther", In, 0 },
    { T::TransmissionPermission, "TransmissionPermission", In, 0 },
    { T::TransmissionCeaseRequest, "TransmissionCeaseRequest", Out, 24 },
    { T::TransmissionDemand, "TransmissionDemand", Out, 36 },
    { T::SdsStatusSend, "SdsStatusSend", Out, 40 },
    { T::SdsStatusReceived, "SdsStatusReceived", In, 36 },
    { T::SdsType4Send, "SdsType4Send", Out, 296 },
    { T::SdsType4Received, "SdsType4Received", In, 38 },
    { T::SdsTlSend, "SdsTlSend", Out, 344 },
    { T::SdsTlReceived, "SdsTlReceived", In, 82 },
    { T::SdsTlReport, "SdsTlReport", Out, 344 },
    { T::SdsTlReportReceived, "SdsTlReportReceived", In, 69 },
    { T::SdsNetworkAck, "SdsNetworkAck", In, 29 },
    { T::SdsTlReportAck, "SdsTlReportAck", Out, 44 },
    { T::AudioChannelCount, "AudioChannelCount", Out, kAudioChannelCountPayloadSize },
    { T::ConnectConfirm, "ConnectConfirm", In, 11 },
    { T::AudioChannelAssign, "AudioChannelAssign", Out, kAudioChannelAssignPayloadSize },
    { T::EnableDisableRequest, "EnableDisableRequest", Out, 44 },
    { T::EnableDisableResult, "EnableDisableResult", In, 0 },
    { T::DgnaRequest, "DgnaRequest", Out, 996 },
    { T::DgnaResult, "DgnaResult", In, 0 },
    { T::RegisterDownloadRequest, "RegisterDownloadRequest", Out, 1 },
    { T::RegisterData, "RegisterData", In, 1 },
    { T::RegisterDataAck, "RegisterDataAck", Out, kRegisterDataAckPayloadSize },
    { T::OmCommand, "OmCommand", Out, 4 },
    { T::RegistrationComplete, "RegistrationComplete", Out, 1 },
    { T::OwnUserInformation, "OwnUserInformation", In, 88 },
    // 83 to 85 carry addresses that have no effect here.
    { T::AddressInformation83, "AddressInformation83", In, 0 },
    { T::AddressInformation84, "AddressInformation84", In, 0 },
    { T::AddressInformation85, "AddressInformation85", In, 0 },
    { T::GroupSetupRefusal, "GroupSetupRefusal", Out, 1520 },
    { T::OtherCallInformation, "OtherCallInformation", In, 0 },
    { T::OtherCallRelease, "OtherCallRelease", In, 0 },
});

// Compile-time check that each row's wire type is strictly greater than the one before it, which
// also rules out two rows for one type.
constexpr bool SortedByType()
{
    for (std::size_t i = 1; i < kTable.size(); ++i)
        if (ToWire(kTable[i - 1].type) >= ToWire(kTable[i].type))
            return false;
    return true;
}
// FindGatewayMessage relies on one row per type. With a duplicate, BuildIndex would leave the
// index pointing only at the later row.
static_assert(SortedByType(), "rows are kept in ascending type order, one per type");

// Direct lookup: types fit below this bound.
constexpr std::uint16_t kTypeBound = 128;
// Since the rows are sorted, checking the last row bounds every type below kTypeBound, so
// BuildIndex never writes outside its array.
static_assert(ToWire(kTable.back().type) < kTypeBound);

// Maps each wire type to its row number, or to -1 for a type with no row. An int8 entry holds row
// numbers up to 127, more than the table's 52 rows.
constexpr std::array<std::int8_t, kTypeBound> BuildIndex()
{
    std::array<std::int8_t, kTypeBound> index {};
    for (auto& i : index)
        i = -1;
    for (std::size_t i = 0; i < kTable.size(); ++i)
        index[ToWire(kTable[i].type)] = static_cast<std::int8_t>(i);
    return index;
}
// The index is built at compile time, so a lookup is a single array read with no search.
constexpr auto kIndex = BuildIndex();

} // namespace

// The span refers to the constexpr table itself, which lives for the whole program.
std::span<const GatewayMessageDescriptor> GatewayMessageTable()
{
    return kTable;
}

const GatewayMessageDescriptor* FindGatewayMessage(std::uint16_t type)
{
    // A type at or above 128, or one whose index entry is still -1, has no row and gives null.
    if (type >= kTypeBound || kIndex[type] < 0)
        return nullptr;
    return &kTable[static_cast<std::size_t>(kIndex[type])];
}

const char* GatewayMessageName(std::uint16_t type)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    // A type with no row gets the literal "unknown", so the result is never null.
    return d != nullptr ? d->name : "unknown";
}

bool GatewayPayloadLongEnough(std::uint16_t type, std::size_t length)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    // A type with no row passes, as does any row whose least length is 0; only a known type
    // shorter than its row's least length fails. For example, RegistrationAccepted needs 16 bytes,
    // so a 12-byte payload returns false and a 16-byte one returns true.
    return d == nullptr || length >= d->leastLength;
}
