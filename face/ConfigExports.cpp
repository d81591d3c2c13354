// Exports of the configuration, and the entry of a PIN or an identity that
// the configuration leaves open.
#include <cstring>

#include "core/Address.h"
#include "core/ApiConfig.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/LinkEdge.h"

namespace {

constexpr std::uint32_t kMaxIdentityUserNumber = 9999999;

// The checks of an identity that an application gives; the user number of a
// dialled identity (0 for no digits) comes back through userNumber.
bool CheckIdentity(const TetraAddress& identity, std::uint32_t& userNumber)
{
    userNumber = 0;
    if (identity.kind == TETRA_ADDRESS_TSI)
        return identity.u.tsi.mcc <= kMaxMcc && identity.u.tsi.mnc <= kMaxMnc && identity.u.tsi.ssi <= kMaxSsi;
    if (identity.kind != TETRA_ADDRESS_DIALLED || identity.u.dialled.count > kMaxUserNumberDigits)
        return false;
    for (std::uint8_t i = 0; i < identity.u.dialled.count; ++i) {
        const char c = identity.u.dialled.digits[i];
        if (c < '0' || c > '9')
            return false;
        userNumber = userNumber * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// Config.txt keeps a TSI only with each part 1 or more, so a configured TSI
// with a part 0 would be lost at the next start: refused here.
bool IsKeptIdentity(const TetraAddress& identity)
{
    return identity.kind != TETRA_ADDRESS_TSI
        || (identity.u.tsi.mcc != 0 && identity.u.tsi.mnc != 0 && identity.u.tsi.ssi != 0);
}

bool IsConfigurablePin(std::uint32_t pin)
{
    return pin <= kMaxPin || pin == kNoPin;
}

// After an entered PIN or identity: a connected link reconnects to use it,
// and the gateways that failed for want of it are tried as new.
void AfterEntry()
{
    const std::uint32_t current = g_library.sender.CurrentGateway();
    CGatewayStatusTable& status = g_library.gatewayStatus;
    if (status.Get(current) == GatewayStatus::Connected)
        g_library.linkCopy.RaiseReconnectRequest();
    status.ResetNotConnected();
}

} // namespace

extern "C" KORVALDEN_API std::int32_t ConfigGetGatewayParameters(
    std::uint32_t gatewayIndex, ConfigGatewayParameters* record)
{
    if (record == nullptr)
        return -1;
    if (gatewayIndex >= kGatewayCount)
        return -2;
    const GatewayEntry entry = g_library.config.GetGateway(gatewayIndex);
    const CBoundedString<24> description = CleanCopy(entry.description);
    static_assert(sizeof(description) == sizeof(record->description));
    record->ipv4 = entry.ipv4;
    record->port = static_cast<std::uint16_t>(entry.port);
    std::memcpy(&record->description, &description, sizeof(description));
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigSetGatewayParameters(
    std::uint32_t gatewayIndex, ConfigGatewayParameters record)
{
    if (gatewayIndex >= kGatewayCount)
        return -2;
    if (record.description.capacity != 24 || record.description.length > 24)
        return -1;
    GatewayEntry entry;
    entry.ipv4 = record.ipv4;
    entry.port = record.port;
    entry.description.Append(record.description.text, record.description.length);
    CApiConfig& config = g_library.config;
    config.SetGateway(gatewayIndex, entry);
    config.RaiseSaveRequest();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigGetUserParameters(ConfigUserParameters* record)
{
    if (record == nullptr)
        return -1;
    const ApiConfigValues config = g_library.config.Values();
    TetraAddress identity {};
    if (config.identityIsTsi) {
        identity = MakeTsiAddress(
            config.ssi, static_cast<std::uint16_t>(config.mnc), static_cast<std::uint16_t>(config.mcc));
    } else {
        if (config.userNumber > kMaxIdentityUserNumber)
            return -1;
        identity = MakeUserNumberAddress(config.userNumber);
    }
    // Every byte of the address is written: the layout's zeros included.
    record->identity = identity;
    record->identityPrompt = config.identityPrompt ? 1 : 0;
    record->pin = config.pin;
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigSetUserParameters(ConfigUserParameters record)
{
    std::uint32_t userNumber = 0;
    if (!CheckIdentity(record.identity, userNumber) || !IsKeptIdentity(record.identity) || record.identityPrompt > 1
        || !IsConfigurablePin(record.pin))
        return -1;
    CApiConfig& config = g_library.config;
    {
        // One update: the link task sees the old identity or the new one.
        CLockGuard guard(config);
        config.SetIdentityPrompt(record.identityPrompt == 1);
        if (record.identity.kind == TETRA_ADDRESS_TSI)
            config.SetIdentityTsi(record.identity.u.tsi.ssi, record.identity.u.tsi.mnc, record.identity.u.tsi.mcc);
        else
            config.SetIdentityUserNumber(userNumber);
        config.SetPin(record.pin);
    }
    config.RaiseSaveRequest();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t KorvaldenApiEnterPinCode(std::uint32_t pin)
{
    if (g_library.config.GetPin() != kPinEnteredAtRunTime)
        return -2;
    if (!IsConfigurablePin(pin))
        return -1;
    g_library.linkCopy.EnterPin(pin);
    AfterEntry();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t KorvaldenApiEnterUserIdentity(TetraAddress identity)
{
    if (!g_library.config.GetIdentityPrompt())
        return -2;
    std::uint32_t userNumber = 0;
    if (!CheckIdentity(identity, userNumber))
        return -1;
    if (identity.kind == TETRA_ADDRESS_TSI)
        g_library.linkCopy.EnterTsi(identity.u.tsi.ssi, identity.u.tsi.mnc, identity.u.tsi.mcc);
    else
        g_library.linkCopy.EnterUserNumber(userNumber);
    AfterEntry();
    return 0;
}
