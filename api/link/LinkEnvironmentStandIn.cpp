/*
 * Holds the link's configuration snapshot, working copy, last-seen identity values and a record of
 * API state as module globals, with getters and setters that copy whole values in and out. Those
 * four share one mutex, taken for the length of each call, so a reader gets a consistent copy. The
 * per-gateway status words and the reconnect flag are atomics outside the mutex and can be read or
 * set from any thread without it. StandInResetAll returns everything to its default, so state set
 * by one user does not carry into the next.
 */
#include "api/link/LinkEnvironmentStandIn.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_mutex;
LinkConfigSnapshot g_config;
LinkWorkingCopy g_working;
LinkIdentityValues g_lastSeen;
StandInApiState g_state;
// One status word per gateway, zero before anything is set; an index at or beyond kGatewayCount
// reads as 0 and its write is dropped, e.g. GetGatewayStatus(kGatewayCount) gives 0.
std::array<std::atomic<std::uint32_t>, kGatewayCount> g_status {};
std::atomic<bool> g_reconnect {false};

}  // namespace

std::uint32_t GetGatewayStatus(std::uint32_t index) { return index < kGatewayCount ? g_status[index].load() : 0; }
void SetGatewayStatus(std::uint32_t index, std::uint32_t value)
{
    if (index < kGatewayCount)
        g_status[index] = value;
}
void SetAllGatewayStatuses(std::uint32_t value)
{
    for (auto& s : g_status)
        s = value;
}

LinkConfigSnapshot ReadLinkConfiguration()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_config;
}
LinkGatewayEntry ReadConfiguredGateway(std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An out-of-range index gives a default-constructed entry rather than failing.
    return index < kGatewayCount ? g_config.gateways[index] : LinkGatewayEntry {};
}
LinkWorkingCopy GetLinkWorkingCopy()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_working;
}
void SetLinkWorkingCopy(const LinkWorkingCopy& copy)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_working = copy;
}
LinkIdentityValues GetLinkLastSeen()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastSeen;
}
void SetLinkLastSeen(const LinkIdentityValues& values)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lastSeen = values;
}

// A plain atomic flag: a request raised twice before it is cleared reads as one.
bool IsReconnectRequested() { return g_reconnect; }
void RaiseReconnectRequest() { g_reconnect = true; }
void ClearReconnectRequest() { g_reconnect = false; }

void ApiStateSetOwnTsi(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The whole address is reset first so no field from an earlier identity survives; only the TSI
    // fields are then filled.
    g_state.ownTsi = TetraAddress {};
    g_state.ownTsi.kind = TETRA_ADDRESS_TSI;
    g_state.ownTsi.u.tsi.ssi = ssi;
    g_state.ownTsi.u.tsi.mnc = mnc;
    g_state.ownTsi.u.tsi.mcc = mcc;
}
TetraAddress ApiStateGetOwnTsi()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.ownTsi;
}
void ApiStateSetGrantedChannels(std::uint8_t count)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.grantedChannels = count;
}
std::uint8_t ApiStateGetGrantedChannels()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.grantedChannels;
}
void ApiStateSetNodeInformation(const NodeInformation& node)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.node = node;
}
void ApiStateSetUserNumbers(const TetraAddress& longNumber, const TetraAddress& shortNumber)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.longNumber = longNumber;
    g_state.shortNumber = shortNumber;
}
void ApiStateSetUserInformation(const CBoundedString<24>& description, std::uint32_t networkPrefixBits,
                                std::uint32_t networkBaseAddress)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.userDescription = description;
    g_state.networkPrefixBits = networkPrefixBits;
    g_state.networkBaseAddress = networkBaseAddress;
}
void ApiStateSetRegisterDownloaded(bool downloaded)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.registerDownloaded = downloaded;
}
// Leaves grantedChannels, registerDownloaded and userDescription as they were; the own identity
// kind becomes unknown and the node description gets a fixed placeholder text.
void ApiStateForgetGatewayData()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.node = NodeInformation {};
    g_state.node.nodeDescription = "Description not available yet";
    g_state.ownTsi = TetraAddress {};
    g_state.ownTsi.kind = TETRA_ADDRESS_UNKNOWN;
    g_state.longNumber = TetraAddress {};
    g_state.shortNumber = TetraAddress {};
    g_state.networkPrefixBits = 0;
    g_state.networkBaseAddress = 0;
}

void StandInSetConfiguration(const LinkConfigSnapshot& config)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_config = config;
}
// Hands out the stored configuration itself rather than a copy, so changes made through the
// reference show in later ReadLinkConfiguration calls.
LinkConfigSnapshot& StandInConfiguration() { return g_config; }
StandInApiState StandInGetApiState()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state;
}
// The four mutex-guarded values are cleared in one locked block; the statuses and the reconnect
// flag are atomics and are reset after the mutex is released.
void StandInResetAll()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_config = {};
        g_working = {};
        g_lastSeen = {};
        g_state = {};
    }
    SetAllGatewayStatuses(GatewayStatus::None);
    g_reconnect = false;
}
