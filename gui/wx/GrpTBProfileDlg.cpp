/*
 * Builds the Group Restriction dialog on TGroupListDlg: a five-column grid of the group rows with
 * PTT and SDS check columns, a scope choice with a read-only text twin, and the user-number entry
 * row. Every edit goes to m_model: the choice selects the scope, a box click sets PTT or SDS and
 * refills that row from the model, and OK asks the model's Ok(). Only an editable dialog shows the
 * choice; a read-only one shows the scope as text.
 */
#include "gui/wx/GrpTBProfileDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"

using namespace group_list_ids;

namespace {

// Column indices in the order the grid's columns are created below; FillRow and OnCheckClick rely
// on that order.
enum Column { kPos, kNumber, kDescription, kPtt, kSds };

} // namespace

CGrpTBProfileDlg::CGrpTBProfileDlg(
    wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records)
    : TGroupListDlg(parent, kGrpTBProfileDlgId, "Group Restriction", *record, editable, records)
{
    wxStaticText* header = CreateDialogHeader(this, "Group Restriction");
    auto* permitted = new wxStaticText(this, kPermittedLabel, "Permitted Groups:");
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetNumericWeight(700);
    permitted->SetFont(bold);
    m_grid = CreateListGrid(this, kGroupListRows,
        {
            { "Pos", "Position", 35 },
            { "No.", "User Number", 50 },
            { "Description", "Description", 0 },
            { "PTT", "PTT allowed", 35, GridCellKind::Check },
            { "SDS", "SDS allowed", 35, GridCellKind::Check },
        });
    m_grid->SetMinSize(DesignPixels(this, wxSize(400, 300)));
    OnGridCheckClick(m_grid, [this](int row, int column, bool checked) { OnCheckClick(row, column, checked); });

    auto* scopeLabel = new wxStaticText(this, wxID_ANY, "Group restrictions apply to:");
    m_scope = new wxChoice(this, kScope);
    m_scopeText = new wxTextCtrl(this, kScopeText, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    CreateUserNumberRow();
    m_scope->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_model.SelectScope(m_scope->GetSelection()); });
    // A false Ok() ends the dialog as Cancel, so the caller drops its copy.
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    // The scope and the label above the grid keep their places. The scope's
    // read-only edit stands in for the combo box in details.
    auto* scope = new wxBoxSizer(wxHORIZONTAL);
    scope->Add(scopeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    scope->Add(m_scope, 1, wxALIGN_CENTER_VERTICAL);
    LayOut(header,
        [scope, permitted](wxBoxSizer* outer) {
            outer->Add(scope, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
            outer->Add(permitted, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
        },
        { { m_scopeText, m_scope } });

    FillScopeCombo();
    // Editable: the choice shows and can change; read-only: the text shown in its place holds the
    // same scope, set by FillScopeCombo.
    m_scope->Enable(editable);
    m_scope->Show(editable);
    m_scopeText->Show(!editable);
    EnableEntry(editable);
}

void CGrpTBProfileDlg::FillScopeCombo()
{
    m_scope->Clear();
    // Item i holds the text of scope i, so for scopes 0 to 2 the selection index and the scope
    // index coincide.
    for (std::uint32_t scope = 0; scope <= 2; ++scope)
        m_scope->Append(GroupRestrictionScopeText(scope));
    // A negative ScopeIndex leaves no item selected.
    m_scope->SetSelection(m_model.ScopeIndex() >= 0 ? m_model.ScopeIndex() : wxNOT_FOUND);
    m_scopeText->ChangeValue(wxString::FromUTF8(m_model.ScopeText()));
}

void CGrpTBProfileDlg::FillRow(int windowRow)
{
    const GroupListRow& row = m_model.Row(windowRow);
    SetGridText(*m_grid, windowRow, kPos, row.position);
    SetGridText(*m_grid, windowRow, kNumber, row.number);
    SetGridText(*m_grid, windowRow, kDescription, row.description);
    SetGridCheck(*m_grid, windowRow, kPtt, row.ptt);
    SetGridCheck(*m_grid, windowRow, kSds, row.sds);
}

void CGrpTBProfileDlg::OnCheckClick(int windowRow, int column, bool checked)
{
    // The model keeps the boxes for OK.
    if (column == kPtt)
        m_model.SetPtt(windowRow, checked);
    else if (column == kSds)
        m_model.SetSds(windowRow, checked);
    // Refilling from the model makes the boxes show what the model kept, not merely what was
    // clicked.
    FillRow(windowRow);
}
