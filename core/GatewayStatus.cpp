/*
 * Turns gateway status words into display text and keeps the ten gateways' current words in a
 * mutex-guarded table. A word is looked up first among the exact status names, then split into a
 * high 16-bit group and a low 16-bit detail, each group with its own name table. Each table method
 * takes the mutex once, so a change to several entries, such as ResetNotConnected, is seen whole.
 */
#include "core/GatewayStatus.h"

#include <cstdio>

namespace {

struct StatusName {
    std::uint32_t value;
    const char* text;
};

constexpr StatusName kStatusNames[] = {
    { GatewayStatus::None, "not scanned yet" },
    { GatewayStatus::Connected, "OK Connected" },
    { GatewayStatus::VersionMismatch, "DLL Version mismatch" },
    { GatewayStatus::InvalidConfiguration, "Invalid Configuration" },
    { GatewayStatus::ConnectInProgress, "Connect in progress" },
    { GatewayStatus::PinMissing, "PIN code missing" },
    { GatewayStatus::IdentityMissing, "User Identity missing" },
    { GatewayStatus::LinkLost, "Gateway link lost" },
    { GatewayStatus::ForcedDisconnect, "Forced disconnect" },
};

constexpr StatusName kSocketErrorNames[] = {
    { 10060, "TCP connect failed" },
    { 10061, "TCP connect refused" },
};

// Causes without an entry, such as 13, come out as their decimal number: "GW: 13".
constexpr StatusName kRejectCauseNames[] = {
    { 1, "ITSI unknown" },
    { 2, "Illegal subscriber" },
    { 3, "LA not allowed" },
    { 4, "LA unknown" },
    { 5, "Network failure" },
    { 6, "Congestion" },
    { 7, "Fwd. reg. failure" },
    { 8, "Service not subscribed" },
    { 9, "Mand. element error" },
    { 10, "Msg. consistency error" },
    { 11, "Roaming not supported" },
    { 12, "Migration not supported" },
    { 19, "Authentication failure" },
};

template <std::size_t N> const char* Find(const StatusName (&names)[N], std::uint32_t value)
{
    for (const StatusName& name : names)
        if (name.value == value)
            return name.text;
    return nullptr;
}

// A named value, else the number in decimal.
template <std::size_t N>
CBoundedString<64> GroupText(const char* prefix, const StatusName (&names)[N], std::uint32_t value)
{
    CBoundedString<64> text(prefix);
    if (const char* name = Find(names, value))
        return text + name;
    // Sixteen bytes hold the ten decimal digits of the largest 32-bit value and the terminator.
    char number[16];
    std::snprintf(number, sizeof(number), "%u", static_cast<unsigned>(value));
    return text + number;
}

} // namespace

CBoundedString<64> GatewayStatusText(std::uint32_t status)
{
    // The exact names come first because LinkLost and ForcedDisconnect carry a high part of
    // 0x10000, which is not a decoded group.
    if (const char* name = Find(kStatusNames, status))
        return name;
    const std::uint32_t group = status & 0xFFFF0000u;
    const std::uint32_t detail = status & 0xFFFFu;
    // For example WinSock(10061) is 0x20000 plus 10061, giving group 0x20000 and detail 10061, so
    // the text is "WS: TCP connect refused".
    if (group == GatewayStatus::WinSockError)
        return GroupText("WS: ", kSocketErrorNames, detail);
    if (group == GatewayStatus::RegistrationRejected)
        return GroupText("GW: ", kRejectCauseNames, detail);
    // Anything else, ConnectRefused included, comes out as eight upper-case hex digits: 0x1FFFE
    // gives "Error: 0001FFFE".
    char text[32];
    std::snprintf(text, sizeof(text), "Error: %08X", static_cast<unsigned>(status));
    return text;
}

std::uint32_t CGatewayStatusTable::Get(std::uint32_t index) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return index < kGatewayCount ? m_status[index] : GatewayStatus::None;
}

void CGatewayStatusTable::Set(std::uint32_t index, std::uint32_t status)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (index < kGatewayCount)
        m_status[index] = status;
}

void CGatewayStatusTable::SetAll(std::uint32_t status)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_status.fill(status);
}

void CGatewayStatusTable::ResetNotConnected()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (std::uint32_t& status : m_status)
        if (status != GatewayStatus::Connected)
            status = GatewayStatus::None;
}

std::array<std::uint32_t, kGatewayCount> CGatewayStatusTable::Snapshot() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_status;
}
