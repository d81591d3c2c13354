// The configuration window's view of the library's configuration: the
// LocalConfiguration record of the host table, and the two calls through
// which the window reads and writes it.
#pragma once

#include <cstddef>
#include <string>

#include "gui/host/GuiHostApi.h"

// The host table's record is the window's too.
using LocalConfiguration = GuiLocalConfiguration;
using LocalConfigurationGateway = GuiLocalGateway;

inline constexpr std::size_t kLocalGatewayCount = KORVALDEN_GUI_GATEWAY_COUNT;
inline constexpr std::size_t kGatewayDescriptionLength = 24;

// A gateway's description, read up to its NUL within the record's room.
std::string GatewayDescription(const LocalConfigurationGateway& gateway);
// Cut to the record's room, NUL-terminated.
void SetGatewayDescription(LocalConfigurationGateway& gateway, const std::string& text);

// Implemented over the host table: the set copies the identity, PIN,
// terminal port and each gateway's address and description (cut at 24
// characters; the gateway ports stay) and raises the save request.
class ILocalConfiguration {
public:
    virtual ~ILocalConfiguration() = default;
    virtual bool GetLocalConfiguration(LocalConfiguration& values) = 0;
    virtual bool SetLocalConfiguration(const LocalConfiguration& values) = 0;
};
