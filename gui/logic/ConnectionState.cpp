#include "gui/logic/ConnectionState.h"

ConnectionState ConnectionStateFrom(std::int32_t statusResult, std::uint32_t nodeNumber)
{
    if (statusResult != 1)
        return ConnectionState::NotConnected;
    return nodeNumber == 0 ? ConnectionState::ConnectedNoNode : ConnectionState::Connected;
}
