#include "gui/wx/GrpTBProfileDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GrpTBSubscriber.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/HostRegisterRecords.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"

using namespace group_list_ids;

namespace {

enum Column { kPos, kNumber, kDescription, kPtt, kSds };

} // namespace

CGrpTBProfileDlg::CGrpTBProfileDlg(
    wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records)
    : wxDialog(parent, kGrpTBProfileDlgId, "Group Restriction", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable, records != nullptr ? *records : HostRegisterRecords())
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
    OnGridRowSelect(m_grid, [this](int row) { OnGridSelChanged(row); });
    OnGridCheckClick(m_grid, [this](int row, int column, bool checked) { OnCheckClick(row, column, checked); });

    auto* scopeLabel = new wxStaticText(this, wxID_ANY, "Group restrictions apply to:");
    m_scope = new wxChoice(this, kScope);
    m_scopeText = new wxTextCtrl(this, kScopeText, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* label = new wxStaticText(this, kUserNumberLabel, "User no.:");
    m_userNumber = new wxTextCtrl(this, kUserNumber);
    m_userNumber->SetMaxLength(kGroupUserNumberLength);
    auto* add = new wxButton(this, kAdd, "Add");
    auto* del = new wxButton(this, kDel, "Del");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    m_userNumber->Bind(wxEVT_TEXT,
        [this](wxCommandEvent&) { m_model.SetUserNumberText(std::string(m_userNumber->GetValue().utf8_str())); });
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); });
    del->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDel(); });
    m_scope->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnCbnSelChangeScope(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });

    // The scope and the label above the grid keep their places; the entry
    // row and the buttons keep to the bottom as the grid grows. The scope's
    // read-only edit stands in for the combo box in details.
    auto* scope = new wxBoxSizer(wxHORIZONTAL);
    scope->Add(scopeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    scope->Add(m_scope, 1, wxALIGN_CENTER_VERTICAL);
    auto* entry = new wxBoxSizer(wxHORIZONTAL);
    entry->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(m_userNumber, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    entry->Add(add, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(del, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(scope, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(permitted, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(entry, 0, wxEXPAND | wxALL, 8);
    outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom }, { add, kAnchorRight | kAnchorBottom },
            { del, kAnchorRight | kAnchorBottom }, { m_userNumber, kAnchorLeft | kAnchorRight | kAnchorBottom },
            { ok, kAnchorRight | kAnchorBottom }, { cancel, kAnchorRight | kAnchorBottom },
            { label, kAnchorLeft | kAnchorBottom } },
        { { m_scopeText, m_scope } });

    FillScopeCombo();
    add->Enable(editable);
    del->Enable(editable);
    m_userNumber->Enable(editable);
    m_scope->Enable(editable);
    m_scope->Show(editable);
    m_scopeText->Show(!editable);
    ok->Enable(editable);
    ok->SetDefault();
}

void CGrpTBProfileDlg::FillScopeCombo()
{
    m_scope->Clear();
    for (std::uint32_t scope = 0; scope <= 2; ++scope)
        m_scope->Append(GroupRestrictionScopeText(scope));
    m_scope->SetSelection(m_model.ScopeIndex() >= 0 ? m_model.ScopeIndex() : wxNOT_FOUND);
    m_scopeText->ChangeValue(wxString::FromUTF8(m_model.ScopeText()));
    UpdateColors();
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

void CGrpTBProfileDlg::UpdateColors()
{
    for (int row = 1; row <= kGroupListRows; ++row) {
        FillRow(row);
        LockGridRow(*m_grid, row, kNumber, !m_model.Editable());
    }
    m_grid->ForceRefresh();
}

void CGrpTBProfileDlg::OnGridSelChanged(int windowRow)
{
    const std::string before = m_model.UserNumberText();
    m_model.SelectRow(windowRow);
    if (m_model.UserNumberText() != before)
        m_userNumber->ChangeValue(wxString::FromUTF8(m_model.UserNumberText()));
}

void CGrpTBProfileDlg::OnCheckClick(int windowRow, int column, bool checked)
{
    // The model keeps the boxes for OK.
    if (column == kPtt)
        m_model.SetPtt(windowRow, checked);
    else if (column == kSds)
        m_model.SetSds(windowRow, checked);
    FillRow(windowRow);
}

void CGrpTBProfileDlg::OnBnClickedAdd()
{
    const GroupAddResult result = m_model.Add();
    if (!result.message.empty()) {
        ShowRangeMessage(this, m_userNumber, result.message);
        return;
    }
    if (result.selectedRow > 0) {
        FillRow(result.selectedRow);
        SelectGridRow(*m_grid, result.selectedRow);
    }
}

void CGrpTBProfileDlg::OnBnClickedDel()
{
    if (m_model.Del())
        UpdateColors();
}

void CGrpTBProfileDlg::OnCbnSelChangeScope()
{
    m_model.SelectScope(m_scope->GetSelection());
}

void CGrpTBProfileDlg::OnOK()
{
    EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL);
}
