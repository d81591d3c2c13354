// What the gateway link reads and writes outside itself: the configuration,
// the link's working copy, the gateway status words, the reconnect request
// and the API state. Everything the link needs from them passes through this
// one header, so the link and its tests see one small surface.
#pragma once

#include <array>
#include <cstdint>

#include "api/KorvaldenApi.h"
#include "textlib/BoundedString.h"

constexpr std::uint32_t kGatewayCount = 10;

// Status word values; 0x20000 + error and 0x30000 + cause form groups.
namespace GatewayStatus {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Connected = 1;
constexpr std::uint32_t VersionMismatch = 2;
constexpr std::uint32_t InvalidConfiguration = 3;
constexpr std::uint32_t ConnectInProgress = 4;
constexpr std::uint32_t PinMissing = 5;
constexpr std::uint32_t IdentityMissing = 6;
constexpr std::uint32_t LinkLost = 0x10001;
// A gateway that accepted the TCP connection but did not answer the version
// byte, or did not confirm the connect, in time.
constexpr std::uint32_t HandshakeTimeout = 0x1FFFB;
constexpr std::uint32_t RegistrationTimeout = 0x1FFFC;
constexpr std::uint32_t ForcedDisconnect = 0x1FFFD;
constexpr std::uint32_t ConnectRefused = 0x1FFFE;
constexpr std::uint32_t WinSockError = 0x20000;
constexpr std::uint32_t RegistrationRejected = 0x30000;
}  // namespace GatewayStatus

std::uint32_t GetGatewayStatus(std::uint32_t index);
void SetGatewayStatus(std::uint32_t index, std::uint32_t value);
void SetAllGatewayStatuses(std::uint32_t value);

struct LinkGatewayEntry {
    std::uint32_t address = 0;
    std::uint32_t port = 0;
};

// The connection-relevant fields of the configuration, read as one snapshot
// per tick.
struct LinkConfigSnapshot {
    bool identityPrompt = false;
    bool identityIsTsi = false;
    std::uint32_t ssi = 0;
    std::uint32_t mnc = 0;
    std::uint32_t mcc = 0;
    std::uint32_t userNumber = 0;
    std::uint32_t pin = 0;
    std::array<LinkGatewayEntry, kGatewayCount> gateways {};
};
LinkConfigSnapshot ReadLinkConfiguration();

// The link's working copy and the values last seen in the configuration.
struct LinkIdentityValues {
    std::uint8_t identityPrompt = 0;
    std::uint8_t identityKind = 0;  // non-zero: TSI
    std::uint32_t ssi = 0;
    std::uint16_t mnc = 0;
    std::uint16_t mcc = 0;
    std::uint32_t userNumber = 0;
    std::uint32_t pin = 0;
};
struct LinkWorkingCopy : LinkIdentityValues {
    std::array<LinkGatewayEntry, kGatewayCount> gateways {};
};
LinkWorkingCopy GetLinkWorkingCopy();
void SetLinkWorkingCopy(const LinkWorkingCopy& copy);
LinkIdentityValues GetLinkLastSeen();
void SetLinkLastSeen(const LinkIdentityValues& values);

bool IsReconnectRequested();
void RaiseReconnectRequest();
void ClearReconnectRequest();

// API state fields the link and its messages write.
void ApiStateSetOwnTsi(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc);
TetraAddress ApiStateGetOwnTsi();
void ApiStateSetGrantedChannels(std::uint8_t count);
std::uint8_t ApiStateGetGrantedChannels();
struct NodeInformation {
    std::uint16_t nodeNumber = 0;
    std::uint8_t bscIndex = 0;
    std::uint32_t shortNumberPrefix = 0;
    CBoundedString<32> nodeDescription;
};
void ApiStateSetNodeInformation(const NodeInformation& node);
void ApiStateSetUserNumbers(const TetraAddress& longNumber, const TetraAddress& shortNumber);
void ApiStateSetUserInformation(const CBoundedString<24>& description, std::uint32_t networkPrefixBits,
                                std::uint32_t networkBaseAddress);
void ApiStateSetRegisterDownloaded(bool downloaded);
// The link-loss reset of the gateway's data: node, user numbers, own TSI.
void ApiStateForgetGatewayData();
// Configured address and port of an entry (the configuration, not the copy).
LinkGatewayEntry ReadConfiguredGateway(std::uint32_t index);
