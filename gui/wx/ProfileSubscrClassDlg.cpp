/*
 * Builds the "Subscriber Class" dialog: a sortable grid of kClasses rows, each a check and a class
 * text, with Set all and Clear all buttons and a label showing the model's ControlText. Rows are
 * tied to classes by matching their text against SubscriberClassText, so a sort can reorder rows
 * without breaking the link. A click updates the model and the label. Set all and Clear all change
 * the model and then redraw everything through ShowData. OK ends with wxID_OK only when the
 * model's Ok() accepts.
 */
#include "gui/wx/ProfileSubscrClassDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"

using namespace subscriber_class_ids;

namespace {

enum Column { kCheck, kText };

} // namespace

CProfileSubscrClassDlg::CProfileSubscrClassDlg(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileSubscrClassDlgId, "Subscriber Class", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Subscriber Class");
    // Sorted by a header click: a row names its class in its text.
    m_grid = CreateListGrid(this, CSubscriberClassModel::kClasses,
        {
            { "", "", 30, GridCellKind::Check },
            { "Subscr. Class", "Subscriber Class", 0 },
        },
        true);
    m_grid->SetMinSize(DesignPixels(this, wxSize(260, 300)));
    OnGridCheckClick(m_grid, [this](int row, int column, bool checked) { OnGridClick(row, column, checked); });
    // Its label is set further down, before it is added to the sizer.
    m_control = new wxStaticText(this, kControl, wxString());
    auto* setAll = new wxButton(this, kSetAll, "Set all");
    auto* clearAll = new wxButton(this, kClearAll, "Clear all");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    m_ok = ok;
    m_setAll = setAll;
    m_clearAll = clearAll;
    setAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.SetAll();
        ShowData();
    });
    clearAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.ClearAll();
        ShowData();
    });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    auto* side = new wxBoxSizer(wxHORIZONTAL);
    side->Add(setAll, 0, wxRIGHT, 4);
    side->Add(clearAll, 0);
    side->AddStretchSpacer();
    side->Add(ok, 0, wxRIGHT, 4);
    side->Add(cancel, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    // Wide enough for the longer of its two texts.
    m_control->SetLabel("Profile controlled");
    outer->Add(m_control, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(side, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom }, { ok, kAnchorRight | kAnchorBottom },
            { cancel, kAnchorRight | kAnchorBottom }, { setAll, kAnchorLeft | kAnchorBottom },
            { clearAll, kAnchorLeft | kAnchorBottom } });
    // The row texts must be in place first, because ShowChecks finds each row's class by its text.
    FillGrid();
    ShowData();
    ok->SetDefault();
}

// Checks the row text against each class in turn, 1 to kClasses; 0 means that no class text
// matches.
int CProfileSubscrClassDlg::ClassOfRow(int windowRow) const
{
    const std::string text = GridText(*m_grid, windowRow, kText);
    for (int k = 1; k <= CSubscriberClassModel::kClasses; ++k)
        if (SubscriberClassText(k) == text)
            return k;
    return 0;
}

// Before any sort, row r shows class r.
void CProfileSubscrClassDlg::FillGrid()
{
    for (int row = 1; row <= CSubscriberClassModel::kClasses; ++row) {
        SetGridText(*m_grid, row, kText, SubscriberClassText(row));
        // Only the check cells are locked, and only when the model is not editable.
        LockGridRow(*m_grid, row, kCheck, !m_model.Editable());
    }
}

void CProfileSubscrClassDlg::ShowData()
{
    const bool editable = m_model.Editable();
    m_ok->Enable(editable);
    m_setAll->Enable(editable);
    m_clearAll->Enable(editable);
    m_control->SetLabel(m_model.ControlText());
    ShowChecks();
}

void CProfileSubscrClassDlg::ShowChecks()
{
    // Each row takes the check of the class its text names, so the checks stay right after a sort.
    for (int row = 1; row <= CSubscriberClassModel::kClasses; ++row)
        SetGridCheck(*m_grid, row, kCheck, m_model.Checked(ClassOfRow(row)));
    m_grid->ForceRefresh();
}

// Clicks outside the check column, or on a row that names no class, change nothing.
void CProfileSubscrClassDlg::OnGridClick(int windowRow, int column, bool checked)
{
    if (column != kCheck)
        return;
    const int k = ClassOfRow(windowRow);
    if (k == 0)
        return;
    m_model.SetChecked(k, checked);
    // Only the label is redrawn; the clicked box already shows its new state.
    m_control->SetLabel(m_model.ControlText());
}
