#include "om/pages/RegisterAccess.h"

#include "api/register/RegisterDownload.h"
#include "api/register/RegisterState.h"

OmRegisterState OmReadRegisterState()
{
    OmRegisterState state;
    state.downloaded = RegisterStateIsDownloaded();
    state.prefixBits = RegisterStateNetworkPrefixBits();
    state.networkBase = RegisterStateNetworkBase();
    if (!RegisterStateOwnSsi(state.ownSsi))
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
