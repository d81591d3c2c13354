/*
 * Builds the associated-organizations list dialog on top of CListEntryDlg: a header, a
 * three-column grid of kSlots rows, the active box and an entry row with the organization edit and
 * Add/Del buttons. Every edit lands in m_model through the overrides in the header, and the grid
 * reads back from it row by row in FillRow. The active box writes straight to the model. OK ends
 * the dialog with wxID_OK only when the model's Ok() accepts, otherwise with wxID_CANCEL.
 */
#include "gui/wx/ProfileAssOrgsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/HostRegisterRecords.h"
#include "gui/wx/WindowLook.h"

using namespace associated_org_ids;

namespace {

// Column indexes into the grid; their order must match the column list given to CreateListGrid.
enum Column { kPos, kOrg, kDescription };

} // namespace

// With no records passed, the model is given HostRegisterRecords() instead.
CProfileAssOrgsDlg::CProfileAssOrgsDlg(
    wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records)
    : CListEntryDlg(parent, kProfileAssOrgsDlgId, "Associated Organizations")
    , m_model(*record, editable, records != nullptr ? *records : HostRegisterRecords())
{
    wxStaticText* header = CreateDialogHeader(this, "Associated Organizations");
    m_grid = CreateListGrid(this, CAssociatedOrgsModel::kSlots,
        {
            { "Pos.", "Position", 30 },
            { "Org.", "Associated Organizations", 30, GridCellKind::Numeric },
            { "Description", "Description", 0 },
        });
    m_grid->SetMinSize(DesignPixels(this, wxSize(300, 300)));
    m_active = new wxCheckBox(this, kActive, "Associate Organizations");
    CreateEntryRow({ kOrganizationLabel, "Org. no.:", kOrganization, CAssociatedOrgsModel::kEditLength, kAdd, kDel });
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_model.SetActive(m_active->GetValue()); });
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    // The active box under the header.
    LayOut(header, [this](wxBoxSizer* outer) { outer->Add(m_active, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8); });

    // A read-only dialog disables the entry row and the box, but the box still shows the model's
    // state.
    EnableEntry(editable);
    m_active->Enable(editable);
    m_active->SetValue(m_model.Active());
}

// The window row goes to the model as it is, so grid row n always shows model row n.
void CProfileAssOrgsDlg::FillRow(int windowRow)
{
    const AssociatedOrgRow& row = m_model.Row(windowRow);
    SetGridText(*m_grid, windowRow, kPos, row.position);
    SetGridText(*m_grid, windowRow, kOrg, row.organization);
    SetGridText(*m_grid, windowRow, kDescription, row.description);
}
