// The message type table. To handle a received type, give its row the least
// payload length the handler reads and the handler; the dispatcher does the
// rest.
#include <array>

#include "api/calls/CallMessages.h"
#include "api/calls/CommandRecord.h"
#include "api/link/GatewayMessages.h"
#include "api/sds/SdsMessages.h"
#include "api/sds/SdsService.h"

namespace {

// The call and command handlers check their own least lengths.
void CallFrame(std::uint16_t type, GatewayPayload p)
{
    OnCallMessage(type, p.data(), p.size());
}
template <GatewayMessageType T> void OnCall(GatewayPayload p)
{
    CallFrame(ToWire(T), p);
}
void OnDgnaResultFrame(GatewayPayload p)
{
    OnDgnaResult(p.data(), p.size());
}
void OnEnableDisableResultFrame(GatewayPayload p)
{
    OnEnableDisableResult(p.data(), p.size());
}

using T = GatewayMessageType;
constexpr auto Out = GatewayDirection::Out;
constexpr auto In = GatewayDirection::In;

// Types 3, 4 and 62 are handled by the link task itself, which applies their
// least lengths from here before it looks at them.
constexpr std::array kTable = std::to_array<GatewayMessageDescriptor>({
    { T::Registration, "Registration", Out, kRegistrationPayloadSize, nullptr },
    { T::Deregistration, "Deregistration", Out, kDeregistrationPayloadSize, nullptr },
    { T::RegistrationAccepted, "RegistrationAccepted", In, 16, nullptr },
    { T::RegistrationRejected, "RegistrationRejected", In, 10, nullptr },
    { T::PinChallenge, "PinChallenge", In, kPinChallengeSize, OnPinChallenge },
    { T::PinResponse, "PinResponse", Out, kPinResponsePayloadSize, nullptr },
    { T::OutgoingCallProgress, "OutgoingCallProgress", In, 0, OnCall<T::OutgoingCallProgress> },
    { T::OutgoingCallAlert, "OutgoingCallAlert", In, 0, OnCall<T::OutgoingCallAlert> },
    { T::CallConnected, "CallConnected", In, 0, OnCall<T::CallConnected> },
    { T::CallTransmissionState, "CallTransmissionState", In, 0, OnCall<T::CallTransmissionState> },
    { T::IncomingCallSetup, "IncomingCallSetup", In, 0, OnCall<T::IncomingCallSetup> },
    { T::IncomingCallAcknowledge, "IncomingCallAcknowledge", Out, 40, nullptr },
    { T::IncomingCallConnect, "IncomingCallConnect", Out, 60, nullptr },
    { T::OutgoingCallSetup, "OutgoingCallSetup", Out, 116, nullptr },
    { T::CallReleased, "CallReleased", In, 0, OnCall<T::CallReleased> },
    { T::CallDisconnectRequest, "CallDisconnectRequest", Out, 68, nullptr },
    { T::CallStateInformation, "CallStateInformation", In, 0, OnCall<T::CallStateInformation> },
    { T::TransmissionCeased, "TransmissionCeased", In, 0, OnCall<T::TransmissionCeased> },
    { T::TransmissionGranted, "TransmissionGranted", In, 0, OnCall<T::TransmissionGranted> },
    { T::TransmissionGrantedOther, "TransmissionGrantedOther", In, 0, OnCall<T::TransmissionGrantedOther> },
    { T::TransmissionPermission, "TransmissionPermission", In, 0, OnCall<T::TransmissionPermission> },
    { T::TransmissionCeaseRequest, "TransmissionCeaseRequest", Out, 24, nullptr },
    { T::TransmissionDemand, "TransmissionDemand", Out, 36, nullptr },
    { T::SdsStatusSend, "SdsStatusSend", Out, 40, nullptr },
    { T::SdsStatusReceived, "SdsStatusReceived", In, kStatusSdsReceivedFixed, &OnStatusSdsReceived },
    { T::SdsType4Send, "SdsType4Send", Out, 296, nullptr },
    { T::SdsType4Received, "SdsType4Received", In, kSdsReceivedFixed, &OnSdsReceived },
    { T::SdsTlSend, "SdsTlSend", Out, 344, nullptr },
    { T::SdsTlReceived, "SdsTlReceived", In, kSdsTlReceivedFixed, &OnSdsTlReceived },
    { T::SdsTlReport, "SdsTlReport", Out, 344, nullptr },
    { T::SdsTlReportReceived, "SdsTlReportReceived", In, kSdsTlReportReceivedFixed, &OnSdsReportReceived },
    { T::SdsNetworkAck, "SdsNetworkAck", In, kNetworkAckReceivedFixed, &OnSdsAckReceived },
    { T::SdsTlReportAck, "SdsTlReportAck", Out, 44, nullptr },
    { T::AudioChannelCount, "AudioChannelCount", Out, kAudioChannelCountPayloadSize, nullptr },
    { T::ConnectConfirm, "ConnectConfirm", In, 11, nullptr },
    { T::AudioChannelAssign, "AudioChannelAssign", Out, kAudioChannelAssignPayloadSize, nullptr },
    { T::EnableDisableRequest, "EnableDisableRequest", Out, 44, nullptr },
    { T::EnableDisableResult, "EnableDisableResult", In, 0, OnEnableDisableResultFrame },
    { T::DgnaRequest, "DgnaRequest", Out, 996, nullptr },
    { T::DgnaResult, "DgnaResult", In, 0, OnDgnaResultFrame },
    { T::RegisterDownloadRequest, "RegisterDownloadRequest", Out, 1, nullptr },
    { T::RegisterData, "RegisterData", In, 1, OnRegisterData },
    { T::RegisterDataAck, "RegisterDataAck", Out, kRegisterDataAckPayloadSize, nullptr },
    { T::OmCommand, "OmCommand", Out, 4, nullptr },
    { T::RegistrationComplete, "RegistrationComplete", Out, 1, nullptr },
    { T::OwnUserInformation, "OwnUserInformation", In, 88, OnUserInformation },
    // 83 to 85 carry addresses that have no effect here.
    { T::AddressInformation83, "AddressInformation83", In, 0, nullptr },
    { T::AddressInformation84, "AddressInformation84", In, 0, nullptr },
    { T::AddressInformation85, "AddressInformation85", In, 0, nullptr },
    { T::GroupSetupRefusal, "GroupSetupRefusal", Out, 1520, nullptr },
    { T::OtherCallInformation, "OtherCallInformation", In, 0, OnCall<T::OtherCallInformation> },
    { T::OtherCallRelease, "OtherCallRelease", In, 0, OnCall<T::OtherCallRelease> },
});

constexpr bool SortedByType()
{
    for (std::size_t i = 1; i < kTable.size(); ++i)
        if (ToWire(kTable[i - 1].type) >= ToWire(kTable[i].type))
            return false;
    return true;
}
static_assert(SortedByType(), "rows are kept in ascending type order, one per type");

// Direct lookup: types fit below this bound.
constexpr std::uint16_t kTypeBound = 128;
static_assert(ToWire(kTable.back().type) < kTypeBound);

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

std::span<const GatewayMessageDescriptor> GatewayMessageTable()
{
    return kTable;
}

const GatewayMessageDescriptor* FindGatewayMessage(std::uint16_t type)
{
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
    return d == nullptr || length >= d->leastLength;
}

void DispatchGatewayMessage(std::uint16_t type, GatewayPayload payload)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    if (d == nullptr || d->direction != GatewayDirection::In || d->handler == nullptr)
        return;
    if (payload.size() < d->leastLength)
        return;
    d->handler(payload);
}
