#include "gui/wx/GrpTBSubscriber.h"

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

using namespace group_list_ids;

namespace {

enum Column { kPos, kNumber, kType, kDescription };

} // namespace

CGrpTBSubscriber::CGrpTBSubscriber(wxWindow* parent, SsiRecord* record, bool editable, const IRegisterRecords* records)
    : wxDialog(parent, kGrpTBSubscriberDlgId, "Group Includes", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable, records != nullptr ? *records : HostRegisterRecords())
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
    OnGridRowSelect(m_grid, [this](int row) { OnGridSelChanged(row); });

    m_enable = new wxCheckBox(this, kEnableIncludes, "Enable group includes");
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
    m_enable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedEnableIncludes(); });

    // The enable box under the header; the grid grows with the dialog, the
    // edit row and the buttons keep to the bottom, the buttons to the right.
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
    outer->Add(m_enable, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(entry, 0, wxEXPAND | wxALL, 8);
    outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom }, { add, kAnchorRight | kAnchorBottom },
            { del, kAnchorRight | kAnchorBottom }, { m_userNumber, kAnchorLeft | kAnchorRight | kAnchorBottom },
            { cancel, kAnchorRight | kAnchorBottom }, { ok, kAnchorRight | kAnchorBottom },
            { label, kAnchorLeft | kAnchorBottom } });

    m_enable->SetValue(m_model.IncludesActive());
    m_enable->Enable(editable);
    ok->Enable(editable);
    UpdateColors();
    add->Enable(editable);
    del->Enable(editable);
    m_userNumber->Enable(editable);
    ok->SetDefault();
}

void CGrpTBSubscriber::FillRow(int windowRow)
{
    const GroupListRow& row = m_model.Row(windowRow);
    SetGridText(*m_grid, windowRow, kPos, row.position);
    SetGridText(*m_grid, windowRow, kNumber, row.number);
    SetGridText(*m_grid, windowRow, kType, row.type);
    SetGridText(*m_grid, windowRow, kDescription, row.description);
}

void CGrpTBSubscriber::UpdateColors()
{
    for (int row = 1; row <= kGroupListRows; ++row) {
        FillRow(row);
        LockGridRow(*m_grid, row, kNumber, !m_model.Editable());
    }
    m_grid->ForceRefresh();
}

void CGrpTBSubscriber::OnGridSelChanged(int windowRow)
{
    const std::string before = m_model.UserNumberText();
    m_model.SelectRow(windowRow);
    if (m_model.UserNumberText() != before)
        m_userNumber->ChangeValue(wxString::FromUTF8(m_model.UserNumberText()));
}

void CGrpTBSubscriber::OnBnClickedAdd()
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

void CGrpTBSubscriber::OnBnClickedDel()
{
    if (m_model.Del())
        UpdateColors();
}

void CGrpTBSubscriber::OnBnClickedEnableIncludes()
{
    m_model.SetIncludesActive(m_enable->GetValue());
}
