/*
 * Converts the local configuration between the core's fixed host record and the window's
 * LocalConfiguration, and offers the host table's get and set calls as the window's store. The
 * store holds a reference to the host table, so the table must outlive it. Get fetches a zeroed
 * record and then converts it. Set converts and then hands the record over. Each fails without
 * calling the host when the host's entry is null.
 */
#include "gui/wx/HostConfiguration.h"

#include <algorithm>
#include <cstring>

LocalConfiguration FromHostForm(const GuiLocalConfiguration& from)
{
    LocalConfiguration to;
    to.ssi = from.ssi;
    to.mnc = from.mnc;
    to.mcc = from.mcc;
    to.omPort = from.omPort;
    to.pin = from.pin;
    to.userNumber = from.userNumber;
    to.identityPrompt = from.identityPrompt;
    to.identityKind = from.identityKind;
    // Only the gateways that both sides have are copied; any beyond the smaller count keep their
    // default values.
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        const GuiLocalConfigurationGateway& gateway = from.gateways[i];
        to.gateways[i].ipv4 = gateway.ipv4;
        to.gateways[i].port = gateway.port;
        // strnlen stops at the first zero, or at the array's size when the host filled it without
        // one, so the read never runs past the field.
        to.gateways[i].description.assign(
            gateway.description, strnlen(gateway.description, sizeof gateway.description));
    }
    return to;
}

GuiLocalConfiguration ToHostForm(const LocalConfiguration& from)
{
    // The braces zero the record, so a shorter description ends in zeros and any gateway beyond
    // the copied count stays zero.
    GuiLocalConfiguration to {};
    to.ssi = from.ssi;
    to.mnc = from.mnc;
    to.mcc = from.mcc;
    to.omPort = from.omPort;
    to.pin = from.pin;
    to.userNumber = from.userNumber;
    to.identityPrompt = from.identityPrompt;
    to.identityKind = from.identityKind;
    for (std::size_t i = 0; i < kLocalGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        GuiLocalConfigurationGateway& gateway = to.gateways[i];
        gateway.ipv4 = from.gateways[i].ipv4;
        gateway.port = from.gateways[i].port;
        // The room always keeps its terminating zero.
        const std::string& text = from.gateways[i].description;
        // A longer text is cut to the room's length and no terminator is written here.
        std::memcpy(
            gateway.description, text.data(), std::min<std::size_t>(text.size(), KORVALDEN_GUI_DESCRIPTION_ROOM));
    }
    return to;
}

bool CHostLocalConfiguration::GetLocalConfiguration(LocalConfiguration& values)
{
    if (m_host.GetLocalConfiguration == nullptr)
        return false;
    GuiLocalConfiguration form {};
    if (!m_host.GetLocalConfiguration(&form))
        return false;
    // The caller's values change only after the host reports success; on failure they are left as
    // they were.
    values = FromHostForm(form);
    return true;
}

bool CHostLocalConfiguration::SetLocalConfiguration(const LocalConfiguration& values)
{
    if (m_host.SetLocalConfiguration == nullptr)
        return false;
    const GuiLocalConfiguration form = ToHostForm(values);
    return m_host.SetLocalConfiguration(&form);
}
