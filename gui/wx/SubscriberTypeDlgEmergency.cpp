/*
 * Lays out the Emergency type page for CSubscriberDetailsChildDlg. It has five rows of left-half
 * fields; only row 0 also has a right half, the transfer number.
 */
#include "gui/logic/SsiControlIds.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/SubscriberTypePages.h"

using namespace ssi_ids;

namespace {

// The layout is built once and kept for the page to reference.
const std::vector<SsiLayoutCell>& PageLayout()
{
    static const std::vector<SsiLayoutCell> layout {
        { 0, 0, 1, "Description:", {} },
        { 0, 1, 2, nullptr, { kDescription } },
        { 0, 3, 1, "Transfer no.:", {} },
        { 0, 4, 2, nullptr, { kTransferNumber } },
        { 1, 0, 1, "Profile No.:", {} },
        { 1, 1, 2, nullptr, { kProfileNumber, kProfileText } },
        { 2, 0, 1, "Org. No.:", {} },
        { 2, 1, 2, nullptr, { kOrganizationNumber, kOrganizationText } },
        { 3, 0, 1, "User No.:", {} },
        { 3, 1, 2, nullptr, { kUserNumber } },
        { 4, 0, 1, "Blocked:", {} },
        { 4, 1, 2, nullptr, { kBlockedYes, kBlockedNo } },
    };
    return layout;
}

} // namespace

// This page is passed kSsiEmergencyPageId as its id.
CSubscriberTypeDlgEmergency::CSubscriberTypeDlgEmergency(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiEmergencyPageId, model, PageLayout())
{
}
