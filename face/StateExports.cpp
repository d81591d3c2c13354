// Exports of the connection state, the own identity and the descriptions.
#include <cstring>

#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/LinkEdge.h"

namespace {

// Behind the text pointers the exports hand out; overwritten by the next call.
char g_nodeDescription[33];
char g_userDescription[25];

// The static_assert ties the C record's size to the bounded string's, so the memcpy fills the
// record exactly; if the sizes differ, the build fails.
template <typename Record, std::uint16_t N> void CopyText(Record* out, const CBoundedString<N>& text)
{
    static_assert(sizeof(Record) == sizeof(CBoundedString<N>));
    const CBoundedString<N> clean = CleanCopy(text);
    std::memcpy(out, &clean, sizeof(clean));
}

// The defaults describe a link that is down with no current gateway, so the fields stay like this
// when the link is not up.
struct ConnectionStatus {
    bool up = false;
    std::uint32_t currentGateway = kNoCurrentGateway;
    std::uint16_t nodeNumber = 0;
    std::uint8_t bscNumber = 0;
    CBoundedString<32> nodeDescription;
};

// Connection and gateway come from the sender. The state is snapshotted only when the link is up.
// A BSC index of 0 is reported as number 1.
ConnectionStatus TakeConnectionStatus()
{
    ConnectionStatus status;
    IGatewaySender& link = g_library.sender;
    status.up = link.IsConnected();
    status.currentGateway = link.CurrentGateway();
    if (status.up) {
        const ApiStateValues state = g_library.state.Snapshot();
        status.nodeNumber = state.nodeNumber;
        status.bscNumber = static_cast<std::uint8_t>(state.bscIndex + 1);
        status.nodeDescription = state.nodeDescription;
    }
    return status;
}

TetraAddress ZeroAddress()
{
    return TetraAddress {};
}

} // namespace

// Answers 1 when up and 0 when down. When down, none of the outputs is written, and a null output
// gives -1.
extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetConnectionStatus(std::uint16_t* nodeNumber,
    std::uint8_t* bscNumber, std::uint32_t* gatewayIpv4, std::uint16_t* gatewayPort, const char** nodeDescription)
{
    if (!nodeNumber || !bscNumber || !gatewayIpv4 || !gatewayPort || !nodeDescription)
        return -1;
    const ConnectionStatus status = TakeConnectionStatus();
    if (!status.up)
        return 0;
    // When the current gateway index is out of range, as with kNoCurrentGateway, address and port
    // are reported as zero.
    GatewayEntry gateway { 0, 0, {} };
    if (status.currentGateway < kGatewayCount)
        gateway = g_library.config.GetGateway(status.currentGateway);
    *nodeNumber = status.nodeNumber;
    *bscNumber = status.bscNumber;
    *gatewayIpv4 = gateway.ipv4;
    *gatewayPort = static_cast<std::uint16_t>(gateway.port);
    // Two callers at once must not mix their copies: the buffer is filled
    // under the state's lock.
    CLockGuard guard(g_library.state);
    status.nodeDescription.CopyTo(g_nodeDescription, sizeof(g_nodeDescription));
    *nodeDescription = g_nodeDescription;
    return 1;
}

// The description is emptied first, so a link that is down gives empty text. Node and BSC numbers
// are written only when up, and a gateway index out of range reads as 0.
extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetConnectionStatus2(KorvaldenApiConnectionRecord* record)
{
    if (record == nullptr)
        return -1;
    CopyText(&record->nodeDescription, CBoundedString<32>());
    const ConnectionStatus status = TakeConnectionStatus();
    if (status.up) {
        record->nodeNumber = status.nodeNumber;
        record->bscNumber = status.bscNumber;
        CopyText(&record->nodeDescription, status.nodeDescription);
    }
    record->gatewayIndex = status.currentGateway < kGatewayCount ? status.currentGateway : 0;
    return status.up ? 1 : 0;
}

extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetGatewayInformation(
    std::uint32_t gatewayIndex, KorvaldenApiGatewayInformation* record)
{
    if (record == nullptr)
        return -1;
    // An index past the table gives -2, and the record is left untouched.
    if (gatewayIndex >= kGatewayCount)
        return -2;
    const std::uint32_t status = g_library.gatewayStatus.Get(gatewayIndex);
    // The record is zeroed so that fields not set below read as zero.
    std::memset(record, 0, sizeof(*record));
    record->status = status;
    CopyText(&record->statusText, CBoundedString<32>(GatewayStatusText(status)));
    return 0;
}

// Gives -2 when neither a TSI nor a dialled long number is known. ownSsi is written only when the
// own address is a TSI, and an unknown address is written as all zeros.
extern "C" KORVALDEN_API std::int32_t KorvaldenApiGetUserInformation(KorvaldenApiUserInformation* record)
{
    if (record == nullptr)
        return -1;
    const ApiStateValues state = g_library.state.Snapshot();
    const bool ownIsTsi = state.ownTsi.kind == TETRA_ADDRESS_TSI;
    const bool longKnown = state.longUserNumber.kind == TETRA_ADDRESS_DIALLED;
    if (!ownIsTsi && !longKnown)
        return -2;
    if (ownIsTsi)
        record->ownSsi = state.ownTsi.u.tsi.ssi;
    record->ownTsi = ownIsTsi ? state.ownTsi : ZeroAddress();
    record->longUserNumber = longKnown ? state.longUserNumber : ZeroAddress();
    CopyText(&record->userDescription, state.userDescription);
    return 0;
}

// Any own address that is not a TSI gives -2 and leaves the output untouched.
extern "C" KORVALDEN_API std::int32_t ConfigGetUserTsi(TetraAddress* tsi)
{
    if (tsi == nullptr)
        return -1;
    const TetraAddress own = g_library.state.GetOwnTsi();
    if (own.kind != TETRA_ADDRESS_TSI)
        return -2;
    *tsi = own;
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigGetUserNumberLong(TetraAddress* userNumber)
{
    if (userNumber == nullptr)
        return -1;
    // A number that is not dialled gives -2 and leaves the output unwritten; the short-number
    // export below does the same.
    const TetraAddress number = g_library.state.GetLongUserNumber();
    if (number.kind != TETRA_ADDRESS_DIALLED)
        return -2;
    *userNumber = number;
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigGetUserNumberShort(TetraAddress* userNumber)
{
    if (userNumber == nullptr)
        return -1;
    const TetraAddress number = g_library.state.GetShortUserNumber();
    if (number.kind != TETRA_ADDRESS_DIALLED)
        return -2;
    *userNumber = number;
    return 0;
}

// The shared buffer is filled under the state's lock, so two callers at once do not mix their
// copies; the pointer stays valid until the next call.
extern "C" KORVALDEN_API std::int32_t ConfigGetUserDescription(const char** description)
{
    if (description == nullptr)
        return -1;
    CApiState& state = g_library.state;
    CLockGuard guard(state);
    state.GetUserDescription().CopyTo(g_userDescription, sizeof(g_userDescription));
    *description = g_userDescription;
    return 0;
}

extern "C" KORVALDEN_API std::int32_t ConfigGetUserDescription2(KorvaldenText24* description)
{
    if (description == nullptr)
        return -1;
    CopyText(description, g_library.state.GetUserDescription());
    return 0;
}

// Always answers 0; what the request does depends on the window host.
extern "C" KORVALDEN_API std::int32_t ConfigOpenGuiWindow(void)
{
    g_library.gui.PostOpenConfigWindow();
    return 0;
}
