/*
 * Gives the list dialogs their shared entry row and its behaviour, while a derived dialog supplies
 * the list model through the pure virtuals. The derived dialog creates m_grid and its upper
 * controls, then calls CreateEntryRow, then LayOut, then EnableEntry. Every change in the edit
 * goes to the model. A grid selection brings the model's entry back into the edit. Add refills and
 * selects only the one row the model names, and Del refills the whole grid.
 */
#include "gui/wx/ListEntryDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/AnchorSizer.h"

namespace {

// Column 0 holds the positions, which stay as they are.
constexpr int kEntryColumn = 1;

} // namespace

CListEntryDlg::CListEntryDlg(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
}

void CListEntryDlg::CreateEntryRow(const ListEntrySpec& spec)
{
    // m_grid must already exist here, since the selection handler is bound to it now.
    OnGridRowSelect(m_grid, [this](int row) { OnGridSelChanged(row); });
    m_label = new wxStaticText(this, spec.labelId, spec.label);
    m_edit = new wxTextCtrl(this, spec.editId);
    m_edit->SetMaxLength(spec.maxLength);
    m_add = new wxButton(this, spec.addId, "Add");
    m_del = new wxButton(this, spec.delId, "Del");
    const OkCancelRow buttons = CreateOkCancelRow(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_buttons = buttons.row;

    // Every text event of the edit hands the model its full text, so the model's entry follows the
    // edit as the user types.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SetEntryText(std::string(m_edit->GetValue().utf8_str())); });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); });
    m_del->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDel(); });
}

void CListEntryDlg::LayOut(
    wxStaticText* header, const std::function<void(wxBoxSizer* outer)>& aboveGrid, const std::vector<AnchorTwin>& twins)
{
    auto* entry = new wxBoxSizer(wxHORIZONTAL);
    entry->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    entry->Add(m_add, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(m_del, 0, wxALIGN_CENTER_VERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    // The derived dialog's own rows go between the header and the grid.
    aboveGrid(outer);
    // The grid is the only item with proportion 1, so it alone takes the dialog's extra height.
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(entry, 0, wxEXPAND | wxALL, 8);
    outer->Add(m_buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom }, { m_add, kAnchorRight | kAnchorBottom },
            { m_del, kAnchorRight | kAnchorBottom }, { m_edit, kAnchorLeft | kAnchorRight | kAnchorBottom },
            { m_ok, kAnchorRight | kAnchorBottom }, { m_cancel, kAnchorRight | kAnchorBottom },
            { m_label, kAnchorLeft | kAnchorBottom } },
        twins);
}

void CListEntryDlg::EnableEntry(bool editable)
{
    // The grid is filled first, with its locks following Editable(). Cancel is not in the list, so
    // it stays enabled in a read-only dialog.
    FillGrid();
    for (wxWindow* input : { static_cast<wxWindow*>(m_add), static_cast<wxWindow*>(m_del),
             static_cast<wxWindow*>(m_edit), static_cast<wxWindow*>(m_ok) })
        input->Enable(editable);
    m_ok->SetDefault();
}

void CListEntryDlg::FillGrid()
{
    // Fills window rows 1 through DataRows(); row 0 is never filled here.
    for (int row = 1; row <= DataRows(); ++row) {
        FillRow(row);
        LockGridRow(*m_grid, row, kEntryColumn, !Editable());
    }
    // One redraw after all rows are filled and locked.
    m_grid->ForceRefresh();
}

void CListEntryDlg::OnGridSelChanged(int windowRow)
{
    // Comparing before and after means the edit is rewritten only when the selection changed the
    // entry, so otherwise the user's typing and caret stay as they are.
    const std::string before = EntryText();
    SelectRow(windowRow);
    if (EntryText() != before)
        m_edit->ChangeValue(wxString::FromUTF8(EntryText()));
}

void CListEntryDlg::OnBnClickedAdd()
{
    const AddOutcome result = AddEntry();
    // A non-empty message means the model refused; it is shown against the edit and the grid is
    // left alone.
    if (!result.message.empty()) {
        ShowRangeMessage(this, m_edit, result.message);
        return;
    }
    // Only the named row is refilled and selected; 0 or less leaves the grid as it is.
    if (result.selectedRow > 0) {
        FillRow(result.selectedRow);
        SelectGridRow(*m_grid, result.selectedRow);
    }
}

void CListEntryDlg::OnBnClickedDel()
{
    // The grid is refilled only when DelEntry reports a change.
    if (DelEntry())
        FillGrid();
}
