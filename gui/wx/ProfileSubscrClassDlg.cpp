#include "gui/wx/ProfileSubscrClassDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"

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
    m_grid = new CListGrid(this, CSubscriberClassModel::kClasses,
        {
            { "", "", 30, 0, true },
            { "Subscr. Class", "Subscriber Class", 0, 30 },
        });
    m_grid->SetMinSize(wxSize(260, 300));
    m_grid->onCheckClick = [this](int row, int column) { OnGridClick(row, column); };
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
    outer->Add(m_control, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(side, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    FillGrid();
    ShowData();
    ok->SetDefault();
    Fit();
}

void CProfileSubscrClassDlg::FillGrid()
{
    for (int row = 1; row <= CSubscriberClassModel::kClasses; ++row) {
        m_grid->SetText(row, kText, SubscriberClassText(row));
        m_grid->SetLocked(row, kCheck, !m_model.Editable());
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
    for (int row = 1; row <= CSubscriberClassModel::kClasses; ++row)
        m_grid->SetCheck(row, kCheck, m_model.Checked(row));
    m_grid->ForceRefresh();
}

void CProfileSubscrClassDlg::OnGridClick(int windowRow, int column)
{
    if (column != kCheck)
        return;
    m_model.SetChecked(windowRow, !m_model.Checked(windowRow));
    m_grid->SetCheck(windowRow, kCheck, m_model.Checked(windowRow));
    m_control->SetLabel(m_model.ControlText());
}
