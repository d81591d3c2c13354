// Stand-in state and configuration that the link uses until the API state
// and configuration objects exist; read back by the link's tests.
#pragma once

#include "api/link/LinkEnvironment.h"

void StandInSetConfiguration(const LinkConfigSnapshot& config);
LinkConfigSnapshot& StandInConfiguration();
struct StandInApiState {
    TetraAddress ownTsi {};
    TetraAddress longNumber {};
    TetraAddress shortNumber {};
    NodeInformation node;
    CBoundedString<24> userDescription;
    std::uint32_t networkPrefixBits = 0;
    std::uint32_t networkBaseAddress = 0;
    std::uint8_t grantedChannels = 0;
    bool registerDownloaded = false;
};
StandInApiState StandInGetApiState();
void StandInResetAll();
