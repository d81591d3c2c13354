/*
 * Turns the status export's result into a connection state and builds the window titles that name
 * the user's own identity.
 */
#include "gui/logic/ConnectionState.h"

#include <algorithm>

ConnectionState ConnectionStateFrom(std::int32_t statusResult, std::uint32_t nodeNumber)
{
    if (statusResult != 1)
        return ConnectionState::NotConnected;
    return nodeNumber == 0 ? ConnectionState::ConnectedNoNode : ConnectionState::Connected;
}

std::string OwnIdentityWindowTitle(const KorvaldenApiUserInformation* user, const std::string& name)
{
    if (user == nullptr)
        return name;
    const TetraAddress& number = user->longUserNumber;
    // The dialled count is clamped to the digit array's size. An empty number falls back to the
    // SSI, for example "SSI: 42 - Configuration".
    std::string text(
        number.u.dialled.digits, std::min<std::size_t>(number.u.dialled.count, sizeof number.u.dialled.digits));
    if (text.empty())
        text = "SSI: " + std::to_string(user->ownSsi);
    return text + " - " + name;
}
