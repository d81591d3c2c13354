#include "gui/wx/ProfileAssOrgsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/HostRegisterRecords.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"

using namespace associated_org_ids;

namespace {

enum Column { kPos, kOrg, kDescription };

} // namespace

CProfileAssOrgsDlg::CProfileAssOrgsDlg(
    wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records)
    : wxDialog(parent, kProfileAssOrgsDlgId, "Associated Organizations", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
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
    OnGridRowSelect(m_grid, [this](int row) { OnGridSelChanged(row); });
    m_active = new wxCheckBox(this, kActive, "Associate Organizations");
    auto* label = new wxStaticText(this, kOrganizationLabel, "Org. no.:");
    m_edit = new wxTextCtrl(this, kOrganization);
    m_edit->SetMaxLength(CAssociatedOrgsModel::kEditLength);
    auto* add = new wxButton(this, kAdd, "Add");
    auto* del = new wxButton(this, kDel, "Del");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    m_edit->Bind(
        wxEVT_TEXT, [this](wxCommandEvent&) { m_model.SetEditText(std::string(m_edit->GetValue().utf8_str())); });
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); });
    del->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDel(); });
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_model.SetActive(m_active->GetValue()); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    // The active box under the header; the entry row and the buttons keep
    // to the bottom as the grid grows.
    auto* entry = new wxBoxSizer(wxHORIZONTAL);
    entry->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    entry->Add(add, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(del, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(m_active, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(entry, 0, wxEXPAND | wxALL, 8);
    outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom }, { add, kAnchorRight | kAnchorBottom },
            { del, kAnchorRight | kAnchorBottom }, { m_edit, kAnchorLeft | kAnchorRight | kAnchorBottom },
            { cancel, kAnchorRight | kAnchorBottom }, { ok, kAnchorRight | kAnchorBottom },
            { label, kAnchorLeft | kAnchorBottom } });

    FillGrid();
    for (wxWindow* input : { static_cast<wxWindow*>(add), static_cast<wxWindow*>(del), static_cast<wxWindow*>(m_edit),
             static_cast<wxWindow*>(m_active), static_cast<wxWindow*>(ok) })
        input->Enable(editable);
    m_active->SetValue(m_model.Active());
    ok->SetDefault();
}

void CProfileAssOrgsDlg::FillRow(int windowRow)
{
    const AssociatedOrgRow& row = m_model.Row(windowRow);
    SetGridText(*m_grid, windowRow, kPos, row.position);
    SetGridText(*m_grid, windowRow, kOrg, row.organization);
    SetGridText(*m_grid, windowRow, kDescription, row.description);
}

void CProfileAssOrgsDlg::FillGrid()
{
    for (int row = 1; row <= CAssociatedOrgsModel::kSlots; ++row) {
        FillRow(row);
        LockGridRow(*m_grid, row, kOrg, !m_model.Editable());
    }
    m_grid->ForceRefresh();
}

void CProfileAssOrgsDlg::OnGridSelChanged(int windowRow)
{
    const std::string before = m_model.EditText();
    m_model.SelectRow(windowRow);
    if (m_model.EditText() != before)
        m_edit->ChangeValue(wxString::FromUTF8(m_model.EditText()));
}

void CProfileAssOrgsDlg::OnBnClickedAdd()
{
    const CAssociatedOrgsModel::AddResult result = m_model.Add();
    if (!result.message.empty()) {
        ShowRangeMessage(this, m_edit, result.message);
        return;
    }
    if (result.selectedRow > 0) {
        FillRow(result.selectedRow);
        SelectGridRow(*m_grid, result.selectedRow);
    }
}

void CProfileAssOrgsDlg::OnBnClickedDel()
{
    if (m_model.Del())
        FillGrid();
}
