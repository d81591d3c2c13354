/*
 * Thin adapters through which the pages read the API state, own SSI and home organization, and
 * queue register command lines.
 */
#include "om/pages/RegisterAccess.h"

#include "core/ApiState.h"
#include "om/OmContext.h"
#include "register/RegisterDownload.h"

OmRegisterState OmReadRegisterState(CSubscriberRegister& reg)
{
    CApiState& api = reg.State();
    OmRegisterState state;
    state.downloaded = api.IsRegisterDownloaded();
    state.prefixBits = api.GetNetworkPrefixBits();
    state.networkBase = api.GetNetworkBaseAddress();
    // An own SSI that cannot be read shows as 0.
    if (!reg.OwnSsi(state.ownSsi))
        state.ownSsi = 0;
    return state;
}

bool OmQueueRegisterCommand(const OmContext& context, const CBoundedString<128>& line)
{
    // The result is Put's, on the same queue that group 51 fills.
    return context.reg.Download().Commands().Put(line);
}

bool OmOwnHomeOrganization(CSubscriberRegister& reg, std::uint32_t& organization)
{
    return reg.OwnHomeOrganization(organization);
}
