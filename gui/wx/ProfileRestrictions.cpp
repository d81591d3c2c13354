/*
 * Builds the "Radio Cell Restrictions" dialog: a sortable two-column grid of kNodeRows nodes, each
 * with an Allow check, plus the active box. A check click goes straight to the model, keyed by the
 * node number read from the clicked row's first cell, so the node stays right after a header-click
 * sort. The active box also writes to the model at once. OK ends with wxID_OK only when the
 * model's Ok() accepts.
 */
#include "gui/wx/ProfileRestrictions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"

using namespace profile_restriction_ids;

namespace {

// Column indexes, in the order of the column list below.
enum Column { kNode, kAllow };

} // namespace

CProfileRestrictions::CProfileRestrictions(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileRestrictionsDlgId, "Radio Cell Restrictions", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Radio Cell Restrictions");
    // Sorted by a header click: a row names its node in its first cell.
    m_grid = CreateListGrid(this, CCellRestrictionsModel::kNodeRows,
        {
            { "Node", "Node", 70 },
            { "Allow", "Allow", 35, GridCellKind::Check },
        },
        true);
    m_grid->SetMinSize(DesignPixels(this, wxSize(140, 320)));
    OnGridCheckClick(m_grid, [this](int row, int column, bool checked) { OnGridClick(row, column, checked); });
    m_active = new wxCheckBox(this, kActive, "Activate radio cell restrictions");
    // Created and placed in the top row, then hidden at once; nothing here shows it again.
    auto* activeNodes = new wxButton(this, kActiveNodes, "Active Nodes");
    activeNodes->Hide();
    const OkCancelRow buttons = CreateOkCancelRow(this);
    wxButton* ok = buttons.ok;
    wxButton* cancel = buttons.cancel;
    m_ok = ok;
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedActive(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_active, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    top->AddStretchSpacer();
    top->Add(activeNodes, 0, wxALIGN_CENTER_VERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(buttons.row, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom },
            { activeNodes, kAnchorRight | kAnchorTop }, { cancel, kAnchorRight | kAnchorBottom },
            { ok, kAnchorRight | kAnchorBottom } });
    // Enables the box and OK, then fills the grid from the model.
    ShowData();
    FillGrid();
    ok->SetDefault();
}

// BeginBatch and EndBatch hold back repainting until every row is written. Grid row r shows node r
// with its Allow check, since no sort has happened yet.
void CProfileRestrictions::FillGrid()
{
    m_grid->BeginBatch();
    for (int row = 1; row <= CCellRestrictionsModel::kNodeRows; ++row) {
        SetGridText(*m_grid, row, kNode, CCellRestrictionsModel::NodeText(row));
        SetGridCheck(*m_grid, row, kAllow, m_model.Allowed(row));
        if (!m_model.Editable())
            LockGridRow(*m_grid, row, kNode, true);
    }
    m_grid->EndBatch();
}

void CProfileRestrictions::ShowData()
{
    m_active->Enable(m_model.Editable());
    m_ok->Enable(m_model.Editable());
    m_active->SetValue(m_model.Active());
}

// Clicks outside the Allow column are ignored.
void CProfileRestrictions::OnGridClick(int windowRow, int column, bool checked)
{
    if (column != kAllow)
        return;
    // The node of the row as it stands now, whatever the sort order.
    const int node = std::atoi(GridText(*m_grid, windowRow, kNode).c_str()) & 0xFFFF;
    m_model.SetAllowed(node, checked);
}

void CProfileRestrictions::OnBnClickedActive()
{
    m_model.SetActive(m_active->GetValue());
}
