// The connection state the windows are told, the rule that tells them only
// of a change, and the titles that name the own identity.
#pragma once

#include <cstdint>
#include <string>

#include "korvalden/KorvaldenApi.h"

enum class ConnectionState : std::uint32_t {
    Unknown = 0, // nothing told yet
    NotConnected = 1,
    ConnectedNoNode = 2, // the gateway has not yet given its node information
    Connected = 3,
};

// From the connection status export's result (1 connected) and the node
// number of its record.
ConnectionState ConnectionStateFrom(std::int32_t statusResult, std::uint32_t nodeNumber);

// The state last told to the windows: a tick hands in the current state and
// learns whether to tell it.
class CConnectionStateTeller {
public:
    // True (and the state stored) when it differs from the one last told.
    bool Changed(ConnectionState current)
    {
        if (current == m_told)
            return false;
        m_told = current;
        return true;
    }
    ConnectionState Told() const { return m_told; }

private:
    ConnectionState m_told = ConnectionState::Unknown;
};

// "<long user number or SSI: n> - <name>", or the name alone without user
// information (null).
std::string OwnIdentityWindowTitle(const KorvaldenApiUserInformation* user, const std::string& name);
