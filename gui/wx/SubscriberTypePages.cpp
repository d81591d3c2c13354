/*
 * Builds the five SSI detail pages, one per SSI kind, as grid layouts that the base class
 * CSubscriberDetailsChildDlg receives together with a page id and the shared page model. Each
 * constructor lists the page's fields for a left and a right column, drawing on the shared field
 * constants where pages have the same field. TwoColumns turns the two lists into cells, row by
 * row. The cell order is the left field then the right field, with each field giving its label
 * cell and then its control cell.
 */
#include "gui/wx/SubscriberTypePages.h"

#include <algorithm>

#include "gui/logic/SsiControlIds.h"
#include "gui/wx/GuiIds.h"

using namespace ssi_ids;

namespace {

// A labelled field of a page: the label (null: none) and the controls that
// stand side by side in its cell.
struct PageField {
    // When this is null, no label cell is made, but the field's controls still go in the column
    // after the label's.
    const char* label;
    std::vector<int> ids;
};

// The fields every page has, and those several pages share.
const PageField kDescriptionField { "Description:", { kDescription } };
// The constants are copied into each page's lists, so a change here reaches every page that uses
// the field.
const PageField kProfileField { "Profile No.:", { kProfileNumber, kProfileText } };
const PageField kOrganizationField { "Org. No.:", { kOrganizationNumber, kOrganizationText } };
const PageField kUserNumberField { "User No.:", { kUserNumber } };
const PageField kTsiField { "TSI:", { kTsiText, kTsiMcc, kTsiSeparator1, kTsiMnc, kTsiSeparator2, kTsiSsi } };
const PageField kBlockedField { "Blocked:", { kBlockedYes, kBlockedNo } };
const PageField kEncryptionField { "Air If. Encr.:", { kEncryptionState, kEncryptionDisable } };
const PageField kCallTransferField { "Call transfer:", { kCallTransferList, kCallTransferText } };
const PageField kTransferNumberField { "Transfer no.:", { kTransferNumber } };
const PageField kTransferTimeField { "Transfer time:", { kTransferTime, kTransferTimeSpin } };
const PageField kPinField { "PIN Code:", { kPinBarred, kPinDisabled } };
// Has no label, so on the row after the PIN Code field only the control cell appears and that
// row's label column stays empty.
const PageField kPinCodeField { nullptr, { kPinCodeChoice, kPinCode } };

// A page of two columns, row by row: each field's label in grid column 0
// or 3, its controls in the two grid columns beside it.
std::vector<SsiLayoutCell> TwoColumns(const std::vector<PageField>& left, const std::vector<PageField>& right)
{
    std::vector<SsiLayoutCell> cells;
    const auto add = [&cells](int row, int column, const PageField& field) {
        if (field.label != nullptr)
            cells.push_back({ row, column, 1, field.label, {} });
        // A control cell is always added, spanning two columns after the label's column: 1 and 2
        // on the left, 4 and 5 on the right.
        cells.push_back({ row, column + 1, 2, nullptr, field.ids });
    };
    // Runs to the longer list; the shorter side leaves its later rows empty. For example,
    // Emergency has 5 left fields and 1 right field, so rows 1 to 4 have only left cells, 12 cells
    // in all.
    for (std::size_t row = 0; row < std::max(left.size(), right.size()); ++row) {
        if (row < left.size())
            add(static_cast<int>(row), 0, left[row]);
        if (row < right.size())
            add(static_cast<int>(row), 3, right[row]);
    }
    return cells;
}

} // namespace

// Eight fields on each side, so all eight rows are full: 32 cells. TSI (left row 6) sits beside
// Transfer no. (right row 6).
CSubscriberTypeDlgMobile::CSubscriberTypeDlgMobile(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiMobilePageId, model,
        TwoColumns(
            { kDescriptionField, kProfileField, kOrganizationField, kUserNumberField,
                { "IP Address:", { kIpAddress, kIpText } }, { "IP Mask:", { kIpMask } }, kTsiField, kBlockedField },
            { { "TEI:", { kTei } }, { "SIM:", { kSim } },
                { "Security set:", { kSecuritySetText, kSecurityClear, kSecurityRenew } },
                { "Authentication:", { kAuthenticationState, kAuthenticationDisable } }, kEncryptionField,
                kCallTransferField, kTransferNumberField, kTransferTimeField }))
{
}

// Six left and three right fields, so the right column ends after row 2.
CSubscriberTypeDlgGroup::CSubscriberTypeDlgGroup(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiGroupPageId, model,
        TwoColumns({ kDescriptionField, kProfileField, kOrganizationField, kUserNumberField, kTsiField, kBlockedField },
            { { "Group Text:", { kGroupText } }, { "Group Includes:", { kGroupIncludesText, kGroupIncludesSetup } },
                kEncryptionField }))
{
}

// The unlabelled PIN code field makes row 1 of the right side one cell short, giving 23 cells.
CSubscriberTypeDlgApp::CSubscriberTypeDlgApp(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiApplicationPageId, model,
        TwoColumns({ kDescriptionField, kProfileField, kOrganizationField, kUserNumberField, kTsiField, kBlockedField },
            { kPinField, kPinCodeField, kCallTransferField, kTransferNumberField, kTransferTimeField,
                { "Change sub.reg.:", { kRegisterChangesAllowed, kRegisterChangesNotAllowed } } }))
{
}

// The same right column as the application page but without Change sub.reg.; five rows, 19 cells.
CSubscriberTypeDlgDialIn::CSubscriberTypeDlgDialIn(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiDialInPageId, model,
        TwoColumns({ kDescriptionField, kProfileField, kOrganizationField, kUserNumberField, kBlockedField },
            { kPinField, kPinCodeField, kCallTransferField, kTransferNumberField, kTransferTimeField }))
{
}

// The only page whose right column holds a single field, the transfer number.
CSubscriberTypeDlgEmergency::CSubscriberTypeDlgEmergency(wxWindow* parent, CSsiPageModel& model)
    : CSubscriberDetailsChildDlg(parent, kSsiEmergencyPageId, model,
        TwoColumns({ kDescriptionField, kProfileField, kOrganizationField, kUserNumberField, kBlockedField },
            { kTransferNumberField }))
{
}
