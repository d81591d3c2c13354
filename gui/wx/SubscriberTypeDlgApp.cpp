/*
 * Lays out the App type page and hands that layout to CSubscriberDetailsChildDlg, which builds the
 * controls and ties them to the page model. The layout has six rows with two label/control halves
 * each, the left half at columns 0 to 2 and the right half at columns 3 to 5.
 */
#include "gui/logic/SsiControlIds.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/SubscriberTypePages.h"

using namespace ssi_ids;

namespace {

// The layout is a function-local static, so it is built once and the reference passed to the page
// stays valid. Labels sit in columns 0 or 3 and span one column; controls sit in columns 1 or 4
// and span two.
const std::vector<SsiLayoutCell>& PageLayout()
{
    static const std::vector<SsiLayoutCell> layout {
        { 0, 0, 1, "Description:", {} },
        { 0, 1, 2, nullptr, { kDescription } },
        { 0, 3, 1, "PIN Code:", {} },
        { 0, 4, 2, nullptr, { kPinBarred, kPinDisabled } },
        { 1, 0, 1, "Profile No.:", {} },
        { 1, 1, 2, nullptr, { kProfileNumber, kProfileText } },
        { 1, 4, 2, nullptr, { kPinCodeChoice, kPinCode } },
        { 2, 0, 1, "Org. No.:", {} },
        { 2, 1, 2, nullptr, { kOrganizationNumber, kOrganizationText } },
        { 2, 3, 1, "Call transfer:", {} },
        { 2, 4, 2, nullptr, { kCallTransferList, kCallTransferText } },
        { 3, 0, 1, "User No.:", {} },
        { 3, 1, 2, nullptr, { kUserNumber } },
        { 3, 3, 1, "Transfer no.:", {} },
        { 3, 4, 2, nullptr, { kTransferNumber } },
        { 4, 0, 1, "TSI:", {} },
        { 4, 1, 2, nullptr, { kTsiText, kTsiMcc, kTsiSeparator1, kTsiMnc, kTsiSeparator2, kTsiSsi } },
        { 4, 3, 1, "Transfer time:", {} },
        { 4, 4, 2, nullptr, { kTransferTime, kTransferTimeSpin } },
        { 5, 0, 1, "Blocked:", {} },
        { 5, 1, 2, nullptr, { kBlockedYes, kBlockedNo } },
        { 5, 3, 1, "Change sub.reg.:", {} },
        { 5, 4, 2, nullptr, { kRegisterChangesAllowed, kRegisterChangesNotAllowed } },
    };
    return layout;
}

} // namespace

// The page id tells this page apart from the other type pages in the book.
CSubscriberTypeDlgApp::CSubscriberTypeDlgApp(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiApplicationPageId, model, PageLayout())
{
}
