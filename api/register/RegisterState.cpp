/*
 * Forwards the register's reads and writes of the download flag, network prefix bits, base address
 * and own identity to TheApiState(). RegisterStateOwnSsi writes ssi only when the own identity is
 * a TSI.
 */
#include "api/register/RegisterState.h"

#include "api/ApiState.h"

bool RegisterStateIsDownloaded()
{
    return TheApiState().IsRegisterDownloaded();
}
void RegisterStateSetDownloaded(bool downloaded)
{
    TheApiState().SetRegisterDownloaded(downloaded);
}
std::uint32_t RegisterStateNetworkPrefixBits()
{
    return TheApiState().GetNetworkPrefixBits();
}
std::uint32_t RegisterStateNetworkBase()
{
    return TheApiState().GetNetworkBaseAddress();
}

bool RegisterStateOwnSsi(std::uint32_t& ssi)
{
    const TetraAddress own = TheApiState().GetOwnTsi();
    if (own.kind != TETRA_ADDRESS_TSI)
        return false;
    ssi = own.u.tsi.ssi;
    return true;
}
