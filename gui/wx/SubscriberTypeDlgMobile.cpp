/*
 * Lays out the Mobile type page, the largest of the type pages, for CSubscriberDetailsChildDlg to
 * build. It has eight rows with both halves filled on every row.
 */
#include "gui/logic/SsiControlIds.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/SubscriberTypePages.h"

using namespace ssi_ids;

namespace {

// The layout is built once and kept, so the reference the page is given stays valid.
const std::vector<SsiLayoutCell>& PageLayout()
{
    static const std::vector<SsiLayoutCell> layout {
        { 0, 0, 1, "Description:", {} },
        { 0, 1, 2, nullptr, { kDescription } },
        { 0, 3, 1, "TEI:", {} },
        { 0, 4, 2, nullptr, { kTei } },
        { 1, 0, 1, "Profile No.:", {} },
        { 1, 1, 2, nullptr, { kProfileNumber, kProfileText } },
        { 1, 3, 1, "SIM:", {} },
        { 1, 4, 2, nullptr, { kSim } },
        { 2, 0, 1, "Org. No.:", {} },
        { 2, 1, 2, nullptr, { kOrganizationNumber, kOrganizationText } },
        { 2, 3, 1, "Security set:", {} },
        { 2, 4, 2, nullptr, { kSecuritySetText, kSecurityClear, kSecurityRenew } },
        { 3, 0, 1, "User No.:", {} },
        { 3, 1, 2, nullptr, { kUserNumber } },
        { 3, 3, 1, "Authentication:", {} },
        { 3, 4, 2, nullptr, { kAuthenticationState, kAuthenticationDisable } },
        { 4, 0, 1, "IP Address:", {} },
        { 4, 1, 2, nullptr, { kIpAddress, kIpText } },
        { 4, 3, 1, "Air If. Encr.:", {} },
        { 4, 4, 2, nullptr, { kEncryptionState, kEncryptionDisable } },
        { 5, 0, 1, "IP Mask:", {} },
        { 5, 1, 2, nullptr, { kIpMask } },
        { 5, 3, 1, "Call transfer:", {} },
        { 5, 4, 2, nullptr, { kCallTransferList, kCallTransferText } },
        { 6, 0, 1, "TSI:", {} },
        { 6, 1, 2, nullptr, { kTsiText, kTsiMcc, kTsiSeparator1, kTsiMnc, kTsiSeparator2, kTsiSsi } },
        { 6, 3, 1, "Transfer no.:", {} },
        { 6, 4, 2, nullptr, { kTransferNumber } },
        { 7, 0, 1, "Blocked:", {} },
        { 7, 1, 2, nullptr, { kBlockedYes, kBlockedNo } },
        { 7, 3, 1, "Transfer time:", {} },
        { 7, 4, 2, nullptr, { kTransferTime, kTransferTimeSpin } },
    };
    return layout;
}

} // namespace

// This page is passed kSsiMobilePageId as its id.
CSubscriberTypeDlgMobile::CSubscriberTypeDlgMobile(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiMobilePageId, model, PageLayout())
{
}
