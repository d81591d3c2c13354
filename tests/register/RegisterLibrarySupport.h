// The register test builders on the library object's register and state,
// for the tests that read the register back through the exports.
#pragma once

#include "RegisterTestSupport.h"
#include "root/Library.h"

namespace regtest {

inline void SetNetwork(std::uint32_t prefixBits, std::uint32_t base)
{
    SetNetwork(g_library.state, prefixBits, base);
}
inline void SetOwnSsi(std::uint32_t ssi)
{
    SetOwnSsi(g_library.state, ssi);
}
inline std::int32_t Deliver(const std::vector<std::uint8_t>& payload)
{
    return Deliver(g_library.reg.Download(), payload);
}
inline void DownloadRecord(const std::vector<std::uint8_t>& message)
{
    DownloadRecord(g_library.reg.Download(), message);
}
inline void DownloadComplete()
{
    DownloadComplete(g_library.reg.Download());
}
inline void UpdateRecord(const std::vector<std::uint8_t>& message)
{
    UpdateRecord(g_library.reg.Download(), message);
}

} // namespace regtest
