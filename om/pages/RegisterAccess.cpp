#include "om/pages/RegisterAccess.h"

#include "api/ApiState.h"
#include "api/register/RegisterDownload.h"
#include "api/register/RegisterLookups.h"

OmRegisterState OmReadRegisterState()
{
    CSubscriberRegister& reg = OmRegister();
    CApiState& api = reg.State();
    OmRegisterState state;
    state.downloaded = api.IsRegisterDownloaded();
    state.prefixBits = api.GetNetworkPrefixBits();
    state.networkBase = api.GetNetworkBaseAddress();
    if (!reg.OwnSsi(state.ownSsi))
        state.ownSsi = 0;
    return state;
}

CSubscriberRegister& OmRegister()
{
    return TheRegister();
}

bool OmQueueRegisterCommand(const CBoundedString<128>& line)
{
    return TheRegisterDownload().Commands().Put(line);
}

bool OmOwnHomeOrganization(std::uint32_t& organization)
{
    return RegisterGetOwnHomeOrganization(organization);
}
