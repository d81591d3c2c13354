/*
 * Reads and writes the core's local configuration through the host table returned by Host(),
 * converting between the core's fixed record and the window's LocalConfiguration. The user fields
 * go across in both directions by the one template. The gateways are copied field by field for the
 * count both sides share. Get touches values only after the host call succeeds, and Set returns
 * whatever the host's set call returns.
 */
#include "gui/wx/HostLocalConfiguration.h"

#include <algorithm>
#include <cstring>

#include "gui/wx/GuiHostAccess.h"
#include "textlib/WindowStrings.h"

namespace {

// The user fields, which the core's record and the window's copy name alike.
template <typename From, typename To> void CopyUserFields(const From& from, To& to)
{
    // One assignment per name, so a type that lacks any of these members fails to compile instead
    // of being skipped silently.
    to.ssi = from.ssi;
    to.mnc = from.mnc;
    to.mcc = from.mcc;
    to.omPort = from.omPort;
    to.pin = from.pin;
    to.userNumber = from.userNumber;
    to.identityPrompt = from.identityPrompt;
    to.identityKind = from.identityKind;
}

} // namespace

bool CHostLocalConfiguration::GetLocalConfiguration(LocalConfiguration& values)
{
    // Zeroed, so any part that the host leaves unwritten reads as zero.
    GuiLocalConfiguration record {};
    if (!Host().GetLocalConfiguration(&record))
        return false;
    // Reached only on success, so a failed call leaves the caller's values unchanged.
    CopyUserFields(record, values);
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        values.gateways[i].ipv4 = record.gateways[i].ipv4;
        values.gateways[i].port = record.gateways[i].port;
        // The bound passed is the array's full size in bytes, as an int32.
        values.gateways[i].description = BufferToString(
            record.gateways[i].description, static_cast<std::int32_t>(sizeof(record.gateways[i].description)));
    }
    return true;
}

bool CHostLocalConfiguration::SetLocalConfiguration(const LocalConfiguration& values)
{
    // The braces zero the record, so a shorter description ends in zeros and any gateway beyond
    // the copied count stays zero.
    GuiLocalConfiguration record {};
    CopyUserFields(values, record);
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        record.gateways[i].ipv4 = values.gateways[i].ipv4;
        record.gateways[i].port = values.gateways[i].port;
        // The core keeps 24 characters; more than the record's room never
        // reaches it.
        const std::string& text = values.gateways[i].description;
        // Copies the text's bytes only, never a terminator, so the terminating zero comes from the
        // zeroed record.
        std::memcpy(record.gateways[i].description, text.data(),
            std::min(text.size(), static_cast<std::size_t>(KORVALDEN_GUI_DESCRIPTION_ROOM)));
    }
    return Host().SetLocalConfiguration(&record);
}
