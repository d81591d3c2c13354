#include "om/pages/RegisterAccess.h"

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
