/*
 * Builds the "Service Restrictions" dialog: a tab control with one grid page per ServicePage, each
 * listing that page's services with an Allow check. ShowData pushes the model into every page
 * through SetMasks. OK pulls the checks back through GetMasks only when the model is editable, and
 * then the model's Ok() picks the end code. The active box writes to the model directly. Every
 * page is sized for the longest page's rows, so the tab control has room for whichever page is
 * shown.
 */
#include "gui/wx/ProfileCallRestrictionsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"

using namespace service_restriction_ids;

namespace {

enum Column { kPos, kAllow, kDescription };

// The page's room for its grid at the design size, at least.
const wxSize kPageDesign(344, 304);
// Raw pixels on each side of the grid; unlike kPageDesign it is not passed through DesignPixels.
constexpr int kPageMargin = 2;

int RowCount(ServicePage page)
{
    return static_cast<int>(ServicePageRows(page).size());
}

} // namespace

// When CreatePage fails, nothing else is built and the page has no grid.
bool CProfileServRestrGridTabDialog::CreateOn(wxWindow* tabs)
{
    if (!CreatePage(tabs, ServicePageTitle(m_page)))
        return false;
    const int rows = RowCount(m_page);
    m_grid = CreateListGrid(this, rows,
        {
            { "Pos", "Position", 35 },
            { "Allow", "Allowed", 35, GridCellKind::Check },
            { "Description", "Description", 0 },
        });
    // Grid rows count from 1 here, so row r shows entry r-1 of the page's list; the Allow column
    // is left for SetMask.
    for (int row = 1; row <= rows; ++row) {
        SetGridText(*m_grid, row, kPos, CServiceRestrictionsModel::PositionText(m_page, row));
        SetGridText(*m_grid, row, kDescription, ServicePageRows(m_page)[static_cast<std::size_t>(row - 1)].text);
    }
    // The grid fills the page as the page grows; every page is tall enough
    // for the longest page's rows.
    std::size_t longest = 0;
    for (std::size_t index = 0; index < kServicePageCount; ++index)
        longest = std::max(longest, ServicePageRows(static_cast<ServicePage>(index)).size());
    // Column labels, then one default row per entry of the longest page, plus 4. For example,
    // labels of 20, a row size of 18 and 10 rows give 20 + 180 + 4 = 204, so the page needs 208
    // with its margins.
    const int gridHeight = m_grid->GetColLabelSize() + static_cast<int>(longest) * m_grid->GetDefaultRowSize() + 4;
    const wxSize page = DesignPixels(this, kPageDesign);
    // The page's height is the larger of the scaled design height and what the grid needs; the
    // width is always the design width.
    const wxSize design(page.x, std::max(page.y, gridHeight + 2 * kPageMargin));
    auto* layout = new CAnchorSizer(design);
    // The grid is inset by the margin on every side and anchored to all four, so it grows and
    // shrinks with the page.
    layout->AddAnchored(m_grid,
        wxRect(kPageMargin, kPageMargin, design.x - 2 * kPageMargin, design.y - 2 * kPageMargin),
        kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom);
    SetSizer(layout);
    return true;
}

// Locks or unlocks only the Allow cell of each row; ForceRefresh redraws the grid after the
// change.
void CProfileServRestrGridTabDialog::SetGridEditable(bool editable)
{
    for (int row = 1; row <= RowCount(m_page); ++row)
        LockGridRow(*m_grid, row, kAllow, !editable);
    m_grid->ForceRefresh();
}

// Editability is set before the checks are written from model.Allowed.
void CProfileServRestrGridTabDialog::SetMask(bool editable, const CServiceRestrictionsModel& model)
{
    SetGridEditable(editable);
    for (int row = 1; row <= RowCount(m_page); ++row)
        SetGridCheck(*m_grid, row, kAllow, model.Allowed(m_page, row));
}

// Copies every box into the model whatever the editability; the dialog calls it only for an
// editable model.
void CProfileServRestrGridTabDialog::GetMask(CServiceRestrictionsModel& model) const
{
    for (int row = 1; row <= RowCount(m_page); ++row)
        model.SetAllowed(m_page, row, GridCheck(*m_grid, row, kAllow));
}

CProfileServRestrTabCtrl::CProfileServRestrTabCtrl(wxWindow* parent, wxWindowID id)
    : CCustomTabCtrl(parent, id)
{
    InitPages();
}

// Page i gets ServicePage i and is stored at index i, which is what ServicePageOf relies on. The
// result of CreateOn is not checked.
void CProfileServRestrTabCtrl::InitPages()
{
    for (std::size_t index = 0; index < kServicePageCount; ++index) {
        auto* page = new CProfileServRestrGridTabDialog(static_cast<ServicePage>(index));
        page->CreateOn(this);
        m_servicePages[index] = page;
        AddTabPage(page);
    }
    // The first tab is selected and shown.
    SetSelection(0);
    ShowCurrentPage();
}

void CProfileServRestrTabCtrl::SetMasks(bool editable, const CServiceRestrictionsModel& model)
{
    for (CProfileServRestrGridTabDialog* page : m_servicePages)
        page->SetMask(editable, model);
}

void CProfileServRestrTabCtrl::GetMasks(CServiceRestrictionsModel& model) const
{
    for (CProfileServRestrGridTabDialog* page : m_servicePages)
        page->GetMask(model);
}

CProfileCallRestrictionsDlg::CProfileCallRestrictionsDlg(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileCallRestrictionsDlgId, "Service Restrictions", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Service Restrictions");
    m_active = new wxCheckBox(this, kActive, "Activate service restrictions");
    m_tabs = new CProfileServRestrTabCtrl(this, kTabs);
    // m_ok is kept so ShowData can enable the button from the model.
    const OkCancelRow buttons = CreateOkCancelRow(this);
    wxButton* ok = buttons.ok;
    wxButton* cancel = buttons.cancel;
    m_ok = ok;
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedActive(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); });

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(m_active, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(m_tabs, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(buttons.row, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    // On resize the buttons keep to the bottom right and the tab control stretches.
    AnchorDialogLayout(this,
        { { cancel, kAnchorRight | kAnchorBottom }, { ok, kAnchorRight | kAnchorBottom },
            { m_tabs, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom } });
    // This must come after the tabs are built, since it writes the masks into their pages.
    ShowData();
    ok->SetDefault();
}

void CProfileCallRestrictionsDlg::ShowData()
{
    const bool editable = m_model.Editable();
    m_active->Enable(editable);
    m_ok->Enable(editable);
    m_active->SetValue(m_model.Active());
    m_tabs->SetMasks(editable, m_model);
}

void CProfileCallRestrictionsDlg::OnBnClickedActive()
{
    m_model.SetActive(m_active->GetValue());
}

// A read-only dialog reads nothing back from the grids, but Ok() still decides the end code.
void CProfileCallRestrictionsDlg::OnBnClickedOk()
{
    if (m_model.Editable())
        m_tabs->GetMasks(m_model);
    EndModal(m_model.Ok() ? wxID_OK : wxID_CANCEL);
}
