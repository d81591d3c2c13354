// The status words of the ten configured gateways. The gateway link writes
// them; the PIN and identity exports and the terminal reset every one that is
// not Connected; the exports and the terminal read them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "textlib/BoundedString.h"

constexpr std::uint32_t kGatewayCount = 10;

namespace GatewayStatus {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Connected = 1;
constexpr std::uint32_t VersionMismatch = 2;
constexpr std::uint32_t InvalidConfiguration = 3;
constexpr std::uint32_t ConnectInProgress = 4;
constexpr std::uint32_t PinMissing = 5;
constexpr std::uint32_t IdentityMissing = 6;
constexpr std::uint32_t LinkLost = 0x10001;
constexpr std::uint32_t ForcedDisconnect = 0x1FFFD;
constexpr std::uint32_t ConnectRefused = 0x1FFFE;
constexpr std::uint32_t WinSockError = 0x20000;         // + the error's low 16 bits
constexpr std::uint32_t RegistrationRejected = 0x30000; // + the reject cause

constexpr std::uint32_t WinSock(std::uint32_t error)
{
    return WinSockError + (error & 0xFFFF);
}
constexpr std::uint32_t Rejected(std::uint16_t cause)
{
    return RegistrationRejected + cause;
}
} // namespace GatewayStatus

// The text of a status value as the exports give it (the terminal's gateway
// page shows the same texts).
CBoundedString<64> GatewayStatusText(std::uint32_t status);

class CGatewayStatusTable {
public:
    // 0 for an index of 10 or more.
    std::uint32_t Get(std::uint32_t index) const;
    // An index of 10 or more is ignored.
    void Set(std::uint32_t index, std::uint32_t status);
    void SetAll(std::uint32_t status);
    // Every entry that is not Connected becomes None, in one step.
    void ResetNotConnected();
    std::array<std::uint32_t, kGatewayCount> Snapshot() const;

private:
    mutable std::mutex m_mutex;
    std::array<std::uint32_t, kGatewayCount> m_status {};
};
