// What the register reads from and writes to the API state: the downloaded
// flag, the network prefix bits and base address, and the own SSI. The state
// has a lock of its own, so the register reads these before it takes its
// lock, never while it holds it.
#pragma once

#include <cstdint>

bool RegisterStateIsDownloaded();
void RegisterStateSetDownloaded(bool downloaded);
std::uint32_t RegisterStateNetworkPrefixBits();
std::uint32_t RegisterStateNetworkBase();
// False when the own identity is not a TSI.
bool RegisterStateOwnSsi(std::uint32_t& ssi);
