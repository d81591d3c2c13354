// The layer-3 messages of the gateway link: the message type table, and the
// senders and handlers of the link's own messages. Which handler a received
// type reaches is the router's (api/GatewayRouter.h), above the link.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/Md5.h"
#include "textlib/BoundedString.h"

enum class GatewayMessageType : std::uint16_t {
    Registration = 1,
    Deregistration = 2,
    RegistrationAccepted = 3,
    RegistrationRejected = 4,
    PinChallenge = 6,
    PinResponse = 11,
    OutgoingCallProgress = 16,
    OutgoingCallAlert = 17,
    CallConnected = 18,
    CallTransmissionState = 19,
    IncomingCallSetup = 20,
    IncomingCallAcknowledge = 21,
    IncomingCallConnect = 22,
    OutgoingCallSetup = 23,
    CallReleased = 24,
    CallDisconnectRequest = 25,
    CallStateInformation = 26,
    TransmissionCeased = 27,
    TransmissionGranted = 28,
    TransmissionGrantedOther = 29,
    TransmissionPermission = 30,
    TransmissionCeaseRequest = 31,
    TransmissionDemand = 32,
    SdsStatusSend = 33,
    SdsStatusReceived = 34,
    SdsType4Send = 41,
    SdsType4Received = 42,
    SdsTlSend = 43,
    SdsTlReceived = 44,
    SdsTlReport = 45,
    SdsTlReportReceived = 46,
    SdsNetworkAck = 48,
    SdsTlReportAck = 49,
    AudioChannelCount = 61,
    ConnectConfirm = 62,
    AudioChannelAssign = 63,
    EnableDisableRequest = 65,
    EnableDisableResult = 66,
    DgnaRequest = 73,
    DgnaResult = 74,
    RegisterDownloadRequest = 77,
    RegisterData = 78,
    RegisterDataAck = 79,
    OmCommand = 80,
    RegistrationComplete = 81,
    OwnUserInformation = 82,
    AddressInformation83 = 83,
    AddressInformation84 = 84,
    AddressInformation85 = 85,
    GroupSetupRefusal = 89,
    OtherCallInformation = 91,
    OtherCallRelease = 92,
};

constexpr std::uint16_t ToWire(GatewayMessageType type)
{
    return static_cast<std::uint16_t>(type);
}

using GatewayPayload = std::span<const std::uint8_t>;

enum class GatewayDirection : std::uint8_t { Out, In };

// One row per message type. A received frame shorter than leastLength never
// reaches a handler.
struct GatewayMessageDescriptor {
    GatewayMessageType type;
    const char* name;
    GatewayDirection direction;
    std::uint16_t leastLength;
};

std::span<const GatewayMessageDescriptor> GatewayMessageTable();
const GatewayMessageDescriptor* FindGatewayMessage(std::uint16_t type);
// A received type and its handler, as a subsystem contributes it to the
// router above the link.
struct GatewayRoute {
    GatewayMessageType type;
    void (*handler)(GatewayPayload payload);
};
// The link's own contribution: the PIN challenge and the node information.
std::span<const GatewayRoute> LinkGatewayRoutes();

// The row's name, "unknown" for a type outside the table.
const char* GatewayMessageName(std::uint16_t type);
// True when a frame of this type is long enough for its row (unknown types
// always are: they are ignored anyway).
bool GatewayPayloadLongEnough(std::uint16_t type, std::size_t length);

// Fixed fields of the link's own messages.
constexpr std::uint16_t kRegistrationPayloadSize = 1072;
constexpr std::uint16_t kDeregistrationPayloadSize = 12;
constexpr std::uint16_t kPinResponsePayloadSize = 16;
constexpr std::uint16_t kAudioChannelCountPayloadSize = 8;
constexpr std::uint16_t kAudioChannelAssignPayloadSize = 8;
constexpr std::uint16_t kRegisterDataAckPayloadSize = 4;
constexpr std::uint16_t kOmCommandPayloadSize = 132;
constexpr std::uint16_t kOmCommandMaxText = 128;
constexpr std::size_t kPinChallengeSize = 10;
constexpr std::uint8_t kOfferedAudioChannels = 32;
// Identifies this kind of client to the gateway in every registration.
constexpr std::uint32_t kClientIdentificationWord = 0x4B415049;

enum class RegisterDataKind : std::uint8_t { DownloadRecord = 1, DownloadComplete = 2, UpdateRecord = 3 };

// Senders: each builds its payload and returns CGatewayLink::SendFrame's result.
std::int32_t SendRegistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber);
std::int32_t SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc);
std::int32_t SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10);
std::int32_t SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count);
// -99 for a channel that the gateway did not grant.
std::int32_t SendAudioChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);
std::int32_t SendRegisterDownloadRequest();
std::int32_t SendRegistrationAck();
std::int32_t SendRegisterDataAck(std::uint8_t kind);
std::int32_t SendOmCommand(CBoundedString<128> line);

// The payload of the audio channel assignment (voice reference 0 frees the
// channel).
std::array<std::uint8_t, kAudioChannelAssignPayloadSize> BuildAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length);
std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10);

// Handlers of the link's own received messages.
void OnPinChallenge(GatewayPayload payload);
void OnUserInformation(GatewayPayload payload);
