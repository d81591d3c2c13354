#include "gui/wx/ProfileRestrictions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"

using namespace profile_restriction_ids;

namespace {

enum Column { kNode, kAllow };

} // namespace

CProfileRestrictions::CProfileRestrictions(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileRestrictionsDlgId, "Radio Cell Restrictions", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Radio Cell Restrictions");
    m_grid = new CListGrid(this, CCellRestrictionsModel::kNodeRows,
        {
            { "Node", "Node", 70 },
            { "Allow", "Allow", 35, 0, true },
        });
    m_grid->SetMinSize(wxSize(140, 320));
    m_grid->onCheckClick = [this](int row, int column) { OnGridClick(row, column); };
    m_active = new wxCheckBox(this, kActive, "Activate radio cell restrictions");
    auto* activeNodes = new wxButton(this, kActiveNodes, "Active Nodes");
    activeNodes->Hide();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    m_ok = ok;
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedActive(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL); });

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(m_active, 0, wxBOTTOM, 8);
    side->Add(activeNodes, 0, wxBOTTOM, 8);
    side->AddStretchSpacer();
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(cancel, 0, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_grid, 1, wxEXPAND | wxRIGHT, 8);
    body->Add(side, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(outer);
    ShowData();
    FillGrid();
    ok->SetDefault();
    Fit();
}

void CProfileRestrictions::FillGrid()
{
    m_grid->BeginBatch();
    for (int row = 1; row <= CCellRestrictionsModel::kNodeRows; ++row) {
        m_grid->SetText(row, kNode, CCellRestrictionsModel::NodeText(row));
        m_grid->SetCheck(row, kAllow, m_model.Allowed(row));
        if (!m_model.Editable())
            m_grid->SetLocked(row, kNode, true);
    }
    m_grid->EndBatch();
}

void CProfileRestrictions::ShowData()
{
    m_active->Enable(m_model.Editable());
    m_ok->Enable(m_model.Editable());
    m_active->SetValue(m_model.Active());
}

void CProfileRestrictions::OnGridClick(int windowRow, int column)
{
    if (column != kAllow)
        return;
    m_model.SetAllowed(windowRow, !m_model.Allowed(windowRow));
    m_grid->SetCheck(windowRow, kAllow, m_model.Allowed(windowRow));
}

void CProfileRestrictions::OnBnClickedActive()
{
    m_model.SetActive(m_active->GetValue());
}
