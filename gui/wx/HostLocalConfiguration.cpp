#include "gui/wx/HostLocalConfiguration.h"

#include <algorithm>
#include <cstring>

#include "gui/wx/GuiHostAccess.h"
#include "textlib/WindowStrings.h"

bool CHostLocalConfiguration::GetLocalConfiguration(LocalConfiguration& values)
{
    GuiLocalConfiguration record {};
    if (!Host().GetLocalConfiguration(&record))
        return false;
    values.ssi = record.ssi;
    values.mnc = record.mnc;
    values.mcc = record.mcc;
    values.omPort = record.omPort;
    values.pin = record.pin;
    values.userNumber = record.userNumber;
    values.identityPrompt = record.identityPrompt;
    values.identityKind = record.identityKind;
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        values.gateways[i].ipv4 = record.gateways[i].ipv4;
        values.gateways[i].port = record.gateways[i].port;
        values.gateways[i].description = BufferToString(
            record.gateways[i].description, static_cast<std::int32_t>(sizeof(record.gateways[i].description)));
    }
    return true;
}

bool CHostLocalConfiguration::SetLocalConfiguration(const LocalConfiguration& values)
{
    GuiLocalConfiguration record {};
    record.ssi = values.ssi;
    record.mnc = values.mnc;
    record.mcc = values.mcc;
    record.omPort = values.omPort;
    record.pin = values.pin;
    record.userNumber = values.userNumber;
    record.identityPrompt = values.identityPrompt;
    record.identityKind = values.identityKind;
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        record.gateways[i].ipv4 = values.gateways[i].ipv4;
        record.gateways[i].port = values.gateways[i].port;
        // The core keeps 24 characters; more than the record's room never
        // reaches it.
        const std::string& text = values.gateways[i].description;
        std::memcpy(record.gateways[i].description, text.data(),
            std::min(text.size(), static_cast<std::size_t>(KORVALDEN_GUI_DESCRIPTION_ROOM)));
    }
    return Host().SetLocalConfiguration(&record);
}
