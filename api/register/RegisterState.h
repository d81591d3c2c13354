// What the register reads from and writes to the API state: the downloaded
// flag, the network prefix bits and base address, and the own SSI.
#pragma once

#include <cstdint>

bool RegisterStateIsDownloaded();
void RegisterStateSetDownloaded(bool downloaded);
std::uint32_t RegisterStateNetworkPrefixBits();
std::uint32_t RegisterStateNetworkBase();
// False when the own identity is not a TSI.
bool RegisterStateOwnSsi(std::uint32_t& ssi);

// Test hooks until the node information sets these.
void RegisterStateSetNetwork(std::uint32_t prefixBits, std::uint32_t base);
void RegisterStateSetOwnSsi(std::uint32_t ssi);
