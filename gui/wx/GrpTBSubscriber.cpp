/*
 * Builds the Group Includes dialog on TGroupListDlg: a four-column grid of the include rows, an
 * enable box and the user-number entry row, all working on m_model. The box writes IncludesActive
 * through at each click, and FillRow copies a model row's four texts into the grid.
 */
#include "gui/wx/GrpTBSubscriber.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"

using namespace group_list_ids;

namespace {

// Column indices in the grid's creation order below; FillRow writes by them.
enum Column { kPos, kNumber, kType, kDescription };

} // namespace

CGrpTBSubscriber::CGrpTBSubscriber(wxWindow* parent, SsiRecord* record, bool editable, const IRegisterRecords* records)
    : TGroupListDlg(parent, kGrpTBSubscriberDlgId, "Group Includes", *record, editable, records)
{
    wxStaticText* header = CreateDialogHeader(this, "Group Includes");
    m_grid = CreateListGrid(this, kGroupListRows,
        {
            { "Pos", "Position", 32 },
            { "No.", "User Number", 50 },
            { "SSI Type", "SSI Type", 60, GridCellKind::Text, SsiKindTexts() },
            { "Description", "Description", 0 },
        });
    m_grid->SetMinSize(DesignPixels(this, wxSize(380, 300)));
    m_enable = new wxCheckBox(this, kEnableIncludes, "Enable group includes");
    CreateUserNumberRow();
    m_enable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_model.SetIncludesActive(m_enable->GetValue()); });

    // The enable box under the header.
    LayOut(header, [this](wxBoxSizer* outer) { outer->Add(m_enable, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8); });

    // Starts from the record's state; a read-only dialog shows the box and the entry row but
    // cannot change them.
    m_enable->SetValue(m_model.IncludesActive());
    m_enable->Enable(editable);
    EnableEntry(editable);
}

void CGrpTBSubscriber::FillRow(int windowRow)
{
    const GroupListRow& row = m_model.Row(windowRow);
    SetGridText(*m_grid, windowRow, kPos, row.position);
    SetGridText(*m_grid, windowRow, kNumber, row.number);
    SetGridText(*m_grid, windowRow, kType, row.type);
    SetGridText(*m_grid, windowRow, kDescription, row.description);
}
