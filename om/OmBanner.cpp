/*
 * Builds the banner that a newly accepted terminal client sees. It has a fixed header and the
 * configured identity. When the link's current gateway is connected, it adds the node, user and
 * TSI from one snapshot of the API state; otherwise it adds a not-connected line. The DLL version
 * closes it. Each line ends in CR only, and the caller adds the surrounding line breaks.
 */
#include "core/Address.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/Version.h"
#include "link/GatewayPorts.h"
#include "om/OmPeerText.h"
#include "om/OmTerminal.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

CBoundedString<64> OmIdentityText(const OmContext& context)
{
    // One copy of the values, so each case reads the same consistent configuration.
    const ApiConfigValues config = context.config.Values();
    if (config.identityPrompt)
        return "User Prompted";
    if (!config.identityIsTsi)
        return FormatUInt(config.userNumber);
    // The TSI is printed unpadded as mcc:mnc:ssi, unlike the zero-padded form Config.txt stores.
    return CBoundedString<64>(FormatUInt(config.mcc)) + ":" + FormatUInt(config.mnc) + ":" + FormatUInt(config.ssi);
}

bool OmGatewayConnected(const OmContext& context)
{
    const std::uint32_t current = context.sender.CurrentGateway();
    // A current gateway index outside the table counts as not connected.
    return current < kGatewayCount && context.gatewayStatus.Get(current) == GatewayStatus::Connected;
}

CBoundedString<1024> OmBuildBanner(const OmContext& context)
{
    CBoundedString<1024> banner;
    auto line = [&banner](const CBoundedString<128>& text) {
        banner += text;
        banner += "\r";
    };
    line("********************************************");
    line("***        Nusk Korvalden API DLL        ***");
    line("********************************************");
    line(CBoundedString<128>("ID..........:  ") + OmIdentityText(context));
    if (OmGatewayConnected(context)) {
        // One snapshot, so all the gateway lines describe the same moment.
        const ApiStateValues state = context.state.Snapshot();
        // The node is zero-padded to three digits (7 prints as 007), and the zero-based BSC index
        // is shown one-based (index 0 prints [BSC1]).
        line(CBoundedString<128>("Gateway Node:  ") + FormatUIntZeroPadded(state.nodeNumber, 3) + " [BSC"
            + FormatUInt(state.bscIndex + 1u) + "]");
        line(CBoundedString<128>("Node Descr..:  ") + OmPeerText(state.nodeDescription));
        PackedDialDigits digits {};
        TetraAddressToDialDigits(&digits, state.longUserNumber);
        line(CBoundedString<128>("User Number.:  ") + FormatDialString(digits));
        line(CBoundedString<128>("User Descr..:  ") + OmPeerText(state.userDescription));
        // The ASSI line prints the SSI part of the library's own TSI.
        line(CBoundedString<128>("ASSI........:  ") + FormatUInt(state.ownTsi.u.tsi.ssi));
        line(CBoundedString<128>("TSI.........:  ") + FormatUInt(state.ownTsi.u.tsi.mcc) + ":"
            + FormatUInt(state.ownTsi.u.tsi.mnc) + ":" + FormatUInt(state.ownTsi.u.tsi.ssi));
    } else {
        line("Gateway Node:  Not connected!");
    }
    line(CBoundedString<128>("DLL Version.:  ") + kApiVersionText);
    return banner;
}
