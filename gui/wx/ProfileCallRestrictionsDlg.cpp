#include "gui/wx/ProfileCallRestrictionsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"

using namespace service_restriction_ids;

namespace {

enum Column { kPos, kAllow, kDescription };

} // namespace

CProfileCallRestrictionsDlg::CProfileCallRestrictionsDlg(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileCallRestrictionsDlgId, "Service Restrictions", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Service Restrictions");
    m_active = new wxCheckBox(this, kActive, "Activate service restrictions");
    m_tabs = new wxNotebook(this, kTabs);
    InitPages();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    m_ok = ok;
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedActive(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(m_active, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_tabs, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    ShowData();
    ok->SetDefault();
    Fit();
}

void CProfileCallRestrictionsDlg::InitPages()
{
    for (std::size_t index = 0; index < kServicePageCount; ++index) {
        const auto page = static_cast<ServicePage>(index);
        auto* panel = new wxPanel(m_tabs);
        const int rows = static_cast<int>(ServicePageRows(page).size());
        auto* grid = new CListGrid(panel, rows,
            {
                { "Pos", "Position", 35 },
                { "Allow", "Allowed", 35, 0, true },
                { "Description", "Description", 0, 70 },
            });
        grid->SetMinSize(wxSize(340, 300));
        for (int row = 1; row <= rows; ++row) {
            grid->SetText(row, kPos, CServiceRestrictionsModel::PositionText(page, row));
            grid->SetText(row, kDescription, ServicePageRows(page)[static_cast<std::size_t>(row - 1)].text);
        }
        grid->onCheckClick = [this, page, grid](int row, int column) {
            if (column != kAllow)
                return;
            m_model.SetAllowed(page, row, !m_model.Allowed(page, row));
            grid->SetCheck(row, kAllow, m_model.Allowed(page, row));
        };
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND | wxALL, 2);
        panel->SetSizer(sizer);
        m_grids[index] = grid;
        m_tabs->AddPage(panel, ServicePageTitle(page), index == 0);
    }
}

void CProfileCallRestrictionsDlg::ShowData()
{
    const bool editable = m_model.Editable();
    m_active->Enable(editable);
    m_ok->Enable(editable);
    m_active->SetValue(m_model.Active());
    for (std::size_t index = 0; index < kServicePageCount; ++index) {
        const auto page = static_cast<ServicePage>(index);
        CListGrid* grid = m_grids[index];
        for (int row = 1; row <= static_cast<int>(ServicePageRows(page).size()); ++row) {
            grid->SetLocked(row, kAllow, !editable);
            grid->SetCheck(row, kAllow, m_model.Allowed(page, row));
        }
    }
}

void CProfileCallRestrictionsDlg::OnBnClickedActive()
{
    m_model.SetActive(m_active->GetValue());
}

void CProfileCallRestrictionsDlg::OnBnClickedOk()
{
    EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL);
}
