#include "gui/wx/RegisterPageWindow.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"

using namespace subscriber_ids;

// ---- The grid's table -------------------------------------------------------

CRegisterGridTable::CRegisterGridTable(const CRegisterPage& page)
    : m_page(page)
    , m_numeric(new wxGridCellAttr)
    , m_shaded(new wxGridCellAttr)
{
    m_numeric->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    m_shaded->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
}

CRegisterGridTable::~CRegisterGridTable()
{
    m_numeric->DecRef();
    m_shaded->DecRef();
}

int CRegisterGridTable::GetNumberRows()
{
    return m_shownRows;
}

int CRegisterGridTable::GetNumberCols()
{
    return static_cast<int>(m_page.Columns().size());
}

wxString CRegisterGridTable::GetValue(int row, int col)
{
    if (row < 0 || row >= m_page.DataRowCount() || col < 0 || col >= GetNumberCols())
        return wxString();
    return wxString::FromUTF8(m_page.Row(row).cells.at(static_cast<std::size_t>(col)));
}

bool CRegisterGridTable::IsEmptyCell(int row, int col)
{
    return GetValue(row, col).empty();
}

wxString CRegisterGridTable::GetColLabelValue(int col)
{
    if (col < 0 || col >= GetNumberCols())
        return wxString();
    return m_page.Columns()[static_cast<std::size_t>(col)].header;
}

wxGridCellAttr* CRegisterGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind)
{
    if (row < 0 || row >= m_page.DataRowCount() || col < 0 || col >= GetNumberCols())
        return nullptr;
    if (col == kSsiIpAddressColumn && m_page.Kind() == RegisterPageKind::Ssis && m_page.Row(row).shadeIpAddress) {
        m_shaded->IncRef();
        return m_shaded;
    }
    if (m_page.Columns()[static_cast<std::size_t>(col)].numeric) {
        m_numeric->IncRef();
        return m_numeric;
    }
    return nullptr;
}

void CRegisterGridTable::SyncRowCount()
{
    const int rows = m_page.DataRowCount();
    wxGrid* grid = GetView();
    if (rows > m_shownRows) {
        const int added = rows - m_shownRows;
        m_shownRows = rows;
        if (grid != nullptr) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, added);
            grid->ProcessTableMessage(message);
        }
    } else if (rows < m_shownRows) {
        const int removed = m_shownRows - rows;
        m_shownRows = rows;
        if (grid != nullptr) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, removed);
            grid->ProcessTableMessage(message);
        }
    }
}

// ---- The page ---------------------------------------------------------------

CMasterTabDlgCustom::CMasterTabDlgCustom(wxWindow* parent, CRegisterPage& page)
    : wxPanel(parent, wxID_ANY)
    , m_page(page)
{
    const PageTexts& texts = page.Texts();
    auto* header = new wxStaticText(this, kPageHeader, texts.header);
    SetHeaderLook(header);
    auto* label
        = new wxStaticText(this, kSearchLabel, texts.searchLabel, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_search = new wxTextCtrl(this, kSearchEdit, wxString(), wxDefaultPosition, ConvertDialogToPixels(wxSize(60, 14)));

    m_grid = new wxGrid(this, kGrid, wxDefaultPosition, ConvertDialogToPixels(wxSize(396, 203)));
    m_table = new CRegisterGridTable(page);
    m_grid->SetTable(m_table, true, wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->SetRowLabelSize(0);
    m_grid->DisableDragRowSize();
    m_grid->EnableDragColSize(true);
    m_grid->SetDefaultCellBackgroundColour(*wxWHITE);
    m_grid->SetCellHighlightPenWidth(0);
    m_grid->SetCellHighlightROPenWidth(0);
    m_grid->SetColLabelSize(m_grid->GetColLabelSize() + 1);
    const std::vector<PageColumn>& columns = page.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_grid->SetColSize(static_cast<int>(c), columns[c].width);
    m_grid->SetSortingColumn(page.SortColumn(), page.SortAscending());

    m_addCopy = new wxButton(this, kAddCopy, "Add/Copy");
    m_change = new wxButton(this, kChange, "Change");
    m_delete = new wxButton(this, kDelete, "Delete");
    m_registration = new wxButton(this, kRegistration, "Registration");
    m_registration->Show(page.ShowsRegistration());

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 1, wxALIGN_CENTRE_VERTICAL);
    top->Add(label, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, 6);
    top->Add(m_search, 0, wxALIGN_CENTRE_VERTICAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_addCopy, 0, wxRIGHT, 6);
    bottom->Add(m_change, 0, wxRIGHT, 6);
    bottom->Add(m_delete, 0);
    bottom->AddStretchSpacer();
    bottom->Add(m_registration, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxALL, 4);
    sizer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);

    m_grid->Bind(wxEVT_GRID_SELECT_CELL, &CMasterTabDlgCustom::OnGridSelectCell, this);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CMasterTabDlgCustom::OnGridOpen, this);
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CMasterTabDlgCustom::OnGridOpen, this);
    m_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CMasterTabDlgCustom::OnGridLabelClick, this);
    m_grid->Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &CMasterTabDlgCustom::OnGridLabelClick, this);
    m_grid->Bind(wxEVT_KEY_DOWN, &CMasterTabDlgCustom::OnGridKey, this);
    m_grid->GetGridColLabelWindow()->Bind(wxEVT_MOTION, &CMasterTabDlgCustom::OnLabelMotion, this);
    m_search->Bind(wxEVT_KEY_UP, &CMasterTabDlgCustom::OnSearchKeyUp, this);
    m_search->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        m_page.SetSearchFocused(true);
        event.Skip();
    });
    m_search->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        m_page.SetSearchFocused(false);
        event.Skip();
    });
    m_search->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        if (!m_syncing)
            m_page.SetSearchText(m_search->GetValue().utf8_string());
        event.Skip();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { m_page.OnAddCopy(); }); }, kAddCopy);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { m_page.OnChange(); }); }, kChange);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { m_page.OnDelete(); }); }, kDelete);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { m_page.OnRegistration(); }); }, kRegistration);
    Sync();
}

template <typename Action> void CMasterTabDlgCustom::Act(Action action)
{
    action();
    // The page may be on its way out when a dialog's loop ended with the GUI.
    if (IsBeingDeleted())
        return;
    Sync();
    m_grid->SetFocus();
}

void CMasterTabDlgCustom::Sync()
{
    m_syncing = true;
    if (m_page.Revision() != m_revision) {
        m_revision = m_page.Revision();
        m_table->SyncRowCount();
        m_grid->SetSortingColumn(m_page.SortColumn(), m_page.SortAscending());
        const int selected = m_page.Selected();
        if (selected >= 0) {
            if (m_grid->GetGridCursorRow() != selected || m_grid->GetGridCursorCol() != m_page.FocusColumn())
                m_grid->SetGridCursor(selected, m_page.FocusColumn());
            if (!m_grid->IsInSelection(selected, 0) || m_grid->GetSelectedRows().size() != 1)
                m_grid->SelectRow(selected);
        } else
            m_grid->ClearSelection();
        m_grid->ForceRefresh();
    }
    if (const std::optional<int> row = m_page.TakeScrollRequest())
        m_grid->MakeCellVisible(*row, 0);
    const wxString search = wxString::FromUTF8(m_page.SearchText());
    if (m_search->GetValue() != search)
        m_search->ChangeValue(search);
    const PageButtons buttons = m_page.Buttons();
    m_delete->Enable(buttons.deleteEnabled);
    m_change->Enable(buttons.changeEnabled);
    m_addCopy->Enable(buttons.addCopyEnabled);
    if (m_change->GetLabel() != buttons.changeLabel)
        m_change->SetLabel(buttons.changeLabel);
    m_syncing = false;
}

void CMasterTabDlgCustom::OnPageShown()
{
    Sync();
    m_grid->SetFocus();
}

void CMasterTabDlgCustom::OnGridSelectCell(wxGridEvent& event)
{
    event.Skip();
    if (m_syncing)
        return;
    m_page.SelectCell(event.GetRow(), event.GetCol());
    m_syncing = true;
    // The toolkit moves its cursor itself; the row selection follows it.
    m_revision = m_page.Revision();
    if (event.GetRow() >= 0)
        m_grid->SelectRow(event.GetRow());
    m_syncing = false;
    CallAfter([this] { Sync(); });
}

void CMasterTabDlgCustom::OnGridOpen(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    Act([this, row, col] { m_page.OnOpenRow(row, col); });
}

void CMasterTabDlgCustom::OnGridLabelClick(wxGridEvent& event)
{
    if (event.GetRow() < 0 && event.GetCol() >= 0)
        Act([this, &event] { m_page.SortBy(event.GetCol()); });
    // No column selection: the grid selects whole rows only.
}

void CMasterTabDlgCustom::OnGridKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Consumed: Enter never reaches the window's default button.
        CallAfter([this] { Act([this] { m_page.OnChange(); }); });
        return;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        CallAfter([this] { Act([this] { m_page.OnDelete(); }); });
        break;
    default:
        break;
    }
    event.Skip();
}

void CMasterTabDlgCustom::OnSearchKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        m_page.SetSearchText(m_search->GetValue().utf8_string());
        m_page.OnSearch();
        Sync();
    }
    event.Skip();
}

void CMasterTabDlgCustom::OnLabelMotion(wxMouseEvent& event)
{
    event.Skip();
    const int column = m_grid->XToCol(m_grid->CalcUnscrolledPosition(event.GetPosition()).x, true);
    if (column == m_tipColumn)
        return;
    m_tipColumn = column;
    const std::vector<PageColumn>& columns = m_page.Columns();
    const char* tip = column >= 0 && static_cast<std::size_t>(column) < columns.size()
        ? columns[static_cast<std::size_t>(column)].tip
        : nullptr;
    if (tip != nullptr)
        m_grid->GetGridColLabelWindow()->SetToolTip(tip);
    else
        m_grid->GetGridColLabelWindow()->UnsetToolTip();
}
