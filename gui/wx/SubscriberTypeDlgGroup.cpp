/*
 * Lays out the Group type page for CSubscriberDetailsChildDlg. It has six rows: the left half runs
 * through all of them, and the right half ends after row 2.
 */
#include "gui/logic/SsiControlIds.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/SubscriberTypePages.h"

using namespace ssi_ids;

namespace {

// The layout is built once and kept, so the reference handed to the page stays valid.
const std::vector<SsiLayoutCell>& PageLayout()
{
    static const std::vector<SsiLayoutCell> layout {
        { 0, 0, 1, "Description:", {} },
        { 0, 1, 2, nullptr, { kDescription } },
        { 0, 3, 1, "Group Text:", {} },
        { 0, 4, 2, nullptr, { kGroupText } },
        { 1, 0, 1, "Profile No.:", {} },
        { 1, 1, 2, nullptr, { kProfileNumber, kProfileText } },
        { 1, 3, 1, "Group Includes:", {} },
        { 1, 4, 2, nullptr, { kGroupIncludesText, kGroupIncludesSetup } },
        { 2, 0, 1, "Org. No.:", {} },
        { 2, 1, 2, nullptr, { kOrganizationNumber, kOrganizationText } },
        { 2, 3, 1, "Air If. Encr.:", {} },
        { 2, 4, 2, nullptr, { kEncryptionState, kEncryptionDisable } },
        { 3, 0, 1, "User No.:", {} },
        { 3, 1, 2, nullptr, { kUserNumber } },
        { 4, 0, 1, "TSI:", {} },
        { 4, 1, 2, nullptr, { kTsiText, kTsiMcc, kTsiSeparator1, kTsiMnc, kTsiSeparator2, kTsiSsi } },
        { 5, 0, 1, "Blocked:", {} },
        { 5, 1, 2, nullptr, { kBlockedYes, kBlockedNo } },
    };
    return layout;
}

} // namespace

// This page is passed kSsiGroupPageId as its id.
CSubscriberTypeDlgGroup::CSubscriberTypeDlgGroup(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiGroupPageId, model, PageLayout())
{
}
