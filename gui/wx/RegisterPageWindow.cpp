/*
 * Shows one register page of the subscriber window: a grid over the page model's rows, a search
 * edit and the record buttons, while CRegisterPage keeps all the state. CRegisterGridTable answers
 * the grid's questions from the model on demand and holds only the count of rows the grid has been
 * told of, which SyncRowCount changes through table messages. CMasterTabDlgCustom hands every
 * operator action to the model and then calls Sync, which copies the model's rows, sort,
 * selection, search text and button states back into the controls. While Sync or the cell
 * selection handler moves the grid, m_syncing keeps the resulting grid events from reaching the
 * model. m_revision lets Sync skip the grid when the model has not changed.
 */
#include "gui/wx/RegisterPageWindow.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"

using namespace subscriber_ids;

// ---- The grid's table -------------------------------------------------------

CRegisterGridTable::CRegisterGridTable(CRegisterPage& page, const wxColour& shade)
    : m_page(page)
    , m_shaded(new wxGridCellAttr)
{
    // One shared attribute serves every shaded cell; the table holds its first reference.
    m_shaded->SetBackgroundColour(shade);
}

CRegisterGridTable::~CRegisterGridTable()
{
    // Drops the table's own reference; the grid releases the references that GetAttr handed out.
    m_shaded->DecRef();
}

int CRegisterGridTable::GetNumberRows()
{
    // This is the count the grid has been told of. It can trail the model's count until
    // SyncRowCount sends the difference.
    return m_shownRows;
}

int CRegisterGridTable::GetNumberCols()
{
    return static_cast<int>(m_page.Columns().size());
}

wxString CRegisterGridTable::GetValue(int row, int col)
{
    // Checked against the model's row count, since the grid may ask for a row it still counts
    // after the model has shrunk; such a cell reads as empty. at throws if a row has fewer cells
    // than there are columns.
    if (row < 0 || row >= m_page.DataRowCount() || col < 0 || col >= GetNumberCols())
        return wxString();
    return wxString::FromUTF8(m_page.Row(row).cells.at(static_cast<std::size_t>(col)));
}

bool CRegisterGridTable::IsEmptyCell(int row, int col)
{
    return GetValue(row, col).empty();
}

wxString CRegisterGridTable::GetTypeName(int, int col)
{
    // Numeric columns report the number type, so the grid draws them with its number renderer.
    if (col >= 0 && col < GetNumberCols() && m_page.Columns()[static_cast<std::size_t>(col)].numeric)
        return wxGRID_VALUE_NUMBER;
    return wxGRID_VALUE_STRING;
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
    // Only the IP address column of the SSI page is shaded, and only in rows that the model flags.
    if (col == kSsiIpAddressColumn && m_page.Kind() == RegisterPageKind::Ssis && m_page.Row(row).shadeIpAddress) {
        // The grid releases each attribute it is given, so a reference is added before the shared
        // one is handed out.
        m_shaded->IncRef();
        return m_shaded;
    }
    // Null leaves the cell with the grid's default look.
    return nullptr;
}

void CRegisterGridTable::SortRows(int col, bool ascending)
{
    // The model turns the order round on a second click of its column.
    if (m_page.SortColumn() != col)
        m_page.SortBy(col);
    // After the first call the model is on col. A second SortBy flips the order when it still
    // differs from the one asked for. Sorted by column 2 ascending, a request for column 2
    // descending skips the first call and flips once. A request for column 3 ascending calls once,
    // and again only if the model began column 3 descending.
    if (m_page.SortColumn() == col && m_page.SortAscending() != ascending)
        m_page.SortBy(col);
    // CreateControls sets this to Sync, so the grid shows the new order.
    if (onSorted)
        onSorted();
}

void CRegisterGridTable::SyncRowCount()
{
    const int rows = m_page.DataRowCount();
    wxGrid* grid = GetView();
    // Rows are only added or removed at the end. The grid's rows just index the model, so their
    // texts come afresh from GetValue. With 10 shown and 7 in the model, 3 rows are deleted from
    // position 7.
    if (rows > m_shownRows) {
        const int added = rows - m_shownRows;
        m_shownRows = rows;
        // Before the table is set on a grid there is no view, and only the count changes.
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

namespace {

// Template 108, in dialog units, with the anchors of each control.
struct PagePlace {
    int id;
    // Position and size in dialog units, converted to pixels when the page is laid out.
    int x, y, width, height;
    // The edges whose distances the control keeps when the page is resized.
    unsigned anchors;
};
constexpr unsigned kTopLeft = kAnchorTop | kAnchorLeft;
constexpr unsigned kTopWide = kAnchorTop | kAnchorLeft | kAnchorRight;                  // 208
constexpr unsigned kTopRight = kAnchorTop | kAnchorRight;                               // 144
constexpr unsigned kAllEdges = kAnchorTop | kAnchorBottom | kAnchorLeft | kAnchorRight; // 240
constexpr unsigned kBottomLeft = kAnchorBottom | kAnchorLeft;                           // 96
constexpr unsigned kBottomRight = kAnchorBottom | kAnchorRight;                         // 160
// The header stretches across, the search controls follow the right edge, the grid takes every
// edge, and the buttons stay at the bottom, the registration button on the right.
constexpr PagePlace kPagePlaces[] = {
    { subscriber_ids::kPageHeader, 6, 4, 288, 13, kTopWide },
    { subscriber_ids::kSearchLabel, 300, 7, 33, 8, kTopRight },
    { subscriber_ids::kSearchEdit, 340, 6, 60, 14, kTopRight },
    { subscriber_ids::kGrid, 4, 24, 396, 203, kAllEdges },
    { subscriber_ids::kAddCopy, 4, 230, 50, 14, kBottomLeft },
    { subscriber_ids::kChange, 58, 230, 50, 14, kBottomLeft },
    { subscriber_ids::kDelete, 112, 230, 50, 14, kBottomLeft },
    { subscriber_ids::kRegistration, 350, 230, 50, 14, kBottomRight },
};
static_assert(kTopLeft == 80);

// How near a column's border a double click fits the column.
constexpr int kBorderZone = 3;

} // namespace

CMasterTabDlgCustom::CMasterTabDlgCustom(CCustomTabCtrl* tabs, CRegisterPage& page)
    : m_page(page)
{
    // The page has to exist as a window before CreateControls puts children on it.
    CreatePage(tabs, page.Texts().tab);
    CreateControls();
    // Sync fills the grid and the buttons from the model's present state.
    Sync();
}

void CMasterTabDlgCustom::CreateControls()
{
    const PageTexts& texts = m_page.Texts();
    // No autoresize, so the label keeps the width that the anchored layout gives it.
    new wxStaticText(this, kPageHeader, texts.header, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    new wxStaticText(
        this, kSearchLabel, texts.searchLabel, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_search = new wxTextCtrl(this, kSearchEdit, wxString());

    // The page set-up's grid: one header row, whole single rows selected,
    // nothing typed into, a white background, columns sized by the operator,
    // no focus frame, sorted by a header click, column 0 first.
    m_grid = new CCustomGrid(this, kGrid);
    // With ownership passed by SetTable's second argument, the grid deletes the table.
    m_table = new CRegisterGridTable(m_page, ShadeColour());
    m_grid->SetTable(m_table, true, wxGrid::wxGridSelectRows);
    m_grid->SetFixedRowCount(1);
    m_grid->EnableEditing(false);
    m_grid->DisableDragRowSize();
    m_grid->EnableDragColSize(true);
    m_grid->SetDefaultCellBackgroundColour(*wxWHITE);
    m_grid->SetCellHighlightPenWidth(0);
    m_grid->SetCellHighlightROPenWidth(0);
    m_grid->m_bSortOnHeaderClick = true;
    m_grid->m_bEnterMovesCursor = false;
    const std::vector<PageColumn>& columns = m_page.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int col = static_cast<int>(c);
        // Design widths are converted to this window's pixels.
        m_grid->SetColSize(col, DesignPixels(this, columns[c].width));
        // Tips shown even where the header's text fits.
        if (columns[c].tip != nullptr)
            m_grid->GetHeaderCell(col)->SetTitleTip(columns[c].tip, true);
    }
    // The header shows the model's sort from the start.
    m_grid->SetSortColumn(m_page.SortColumn(), m_page.SortAscending());
    m_table->onSorted = [this] { Sync(); };

    m_addCopy = new wxButton(this, kAddCopy, "Add/Copy");
    m_change = new wxButton(this, kChange, "Change");
    m_delete = new wxButton(this, kDelete, "Delete");
    m_registration = new wxButton(this, kRegistration, "Registration");
    // Hidden on pages without registration, though the button still gets its place below.
    m_registration->Show(m_page.ShowsRegistration());

    // The controls' own extent is the size their places are given for, so
    // the first layout brings the right and bottom ones to the page's edges.
    auto* sizer = new CAnchorSizer();
    for (const PagePlace& place : kPagePlaces) {
        // Every id in the place table names a control made above.
        wxWindow* control = FindWindow(place.id);
        const wxPoint at = DesignDialogUnits(this, wxPoint(place.x, place.y));
        wxSize size = DesignDialogUnits(this, wxSize(place.width, place.height));
        // Edits and buttons at least as high as the toolkit draws them.
        if (place.id != kGrid && place.id != kPageHeader && place.id != kSearchLabel)
            size.y = std::max(size.y, control->GetBestSize().y);
        sizer->AddAnchored(control, wxRect(at, size), place.anchors);
    }
    SetSizer(sizer);

    // A double click on a column's border fits it to its header and cells,
    // once the toolkit has ended the drag that the click began.
    wxWindow* header = m_grid->GetGridColLabelWindow();
    header->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        // Unscrolled, so borders are found where the columns really are even when the grid is
        // scrolled sideways. With columns of 100 and 80 pixels the borders lie at 100 and 180: x =
        // 182 picks column 1, and x = 150 picks none.
        const int x = m_grid->CalcUnscrolledPosition(event.GetPosition()).x;
        int right = 0;
        for (int col = 0; col < m_grid->GetNumberCols(); ++col) {
            right += m_grid->GetColSize(col);
            if (std::abs(x - right) <= kBorderZone) {
                m_fitColumn = col;
                break;
            }
        }
        event.Skip();
    });
    header->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        if (m_fitColumn < 0)
            return;
        // Deferred so that the fit runs after the toolkit's own handling of the release.
        CallAfter([this, col = m_fitColumn] {
            m_grid->AutoSizeColumn(col, false);
            m_grid->ForceRefresh();
        });
        // Cleared so that a later plain click fits nothing.
        m_fitColumn = -1;
    });
    m_grid->Bind(wxEVT_GRID_SELECT_CELL, &CMasterTabDlgCustom::OnGridSelectCell, this);
    // The grid clears its selection itself (Escape) without moving its
    // cursor: once its handling is over, a page that shows no selection
    // has none, and nothing acts on the hidden row.
    m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        event.Skip();
        if (m_syncing || event.Selecting())
            return;
        CallAfter([this] {
            // Checked once the grid is done: only a grid left with no selection, while the model
            // still has one, clears the model's.
            if (!m_grid->IsSelection() && m_page.Selected() >= 0) {
                m_page.SelectCell(-1, -1);
                Sync();
            }
        });
    });
    // A double click and a right click both open the row under the pointer.
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CMasterTabDlgCustom::OnGridOpen, this);
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CMasterTabDlgCustom::OnGridOpen, this);
    m_search->Bind(wxEVT_KEY_UP, &CMasterTabDlgCustom::OnSearchKeyUp, this);
    m_search->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        // The model is told whether the search edit has the focus.
        m_page.SetSearchFocused(true);
        event.Skip();
    });
    m_search->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        m_page.SetSearchFocused(false);
        event.Skip();
    });
    m_search->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Text put in during Sync is not sent back to the model.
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
}

template <typename Action> void CMasterTabDlgCustom::Act(Action action)
{
    // The model's action may run a modal dialog before it returns.
    action();
    // The page may be on its way out when a dialog's loop ended with the GUI.
    if (IsBeingDeleted())
        return;
    Sync();
    // The grid gets the focus back after the action.
    m_grid->SetFocus();
}

void CMasterTabDlgCustom::OnChange()
{
    // The same Change action as the button, for callers outside the page.
    Act([this] { m_page.OnChange(); });
}

void CMasterTabDlgCustom::OnDelete()
{
    Act([this] { m_page.OnDelete(); });
}

void CMasterTabDlgCustom::Sync()
{
    // Held for the whole method so that the grid events caused by setting the cursor and selection
    // are not fed back to the model.
    m_syncing = true;
    // The grid is only touched when the model's revision has moved.
    if (m_page.Revision() != m_revision) {
        m_revision = m_page.Revision();
        // Rows first, so the selected row exists in the grid before the cursor moves to it.
        m_table->SyncRowCount();
        m_grid->SetSortColumn(m_page.SortColumn(), m_page.SortAscending());
        const int selected = m_page.Selected();
        if (selected >= 0) {
            if (m_grid->GetGridCursorRow() != selected || m_grid->GetGridCursorCol() != m_page.FocusColumn())
                m_grid->SetGridCursor(selected, m_page.FocusColumn());
            // The row is selected again only when it is not already the sole selection.
            if (!m_grid->IsInSelection(selected, 0) || m_grid->GetSelectedRows().size() != 1)
                m_grid->SelectRow(selected);
        } else
            m_grid->ClearSelection();
        m_grid->ForceRefresh();
    }
    // The model hands out a scroll request once and then clears it.
    if (const std::optional<int> row = m_page.TakeScrollRequest())
        m_grid->EnsureVisible(*row, 0);
    const wxString search = wxString::FromUTF8(m_page.SearchText());
    // ChangeValue raises no text event, and it is skipped when the text is already the same.
    if (m_search->GetValue() != search)
        m_search->ChangeValue(search);
    const PageButtons buttons = m_page.Buttons();
    m_delete->Enable(buttons.deleteEnabled);
    m_change->Enable(buttons.changeEnabled);
    m_addCopy->Enable(buttons.addCopyEnabled);
    // The label follows the model's state and is set only when it differs.
    if (m_change->GetLabel() != buttons.changeLabel)
        m_change->SetLabel(buttons.changeLabel);
    m_syncing = false;
}

void CMasterTabDlgCustom::ShowPage()
{
    // Synced as the page appears, since the model may have changed while the page was hidden.
    CCustomTabDialog::ShowPage();
    Sync();
    m_grid->SetFocus();
    // A tab click gives the focus to the notebook or to the page's first
    // control after the page is shown: the grid takes it once that is done.
    CallAfter([this] {
        // Runs only if this page is still the active, visible one when the call comes.
        if (IsActive() && IsShownOnScreen())
            m_grid->SetFocus();
    });
}

void CMasterTabDlgCustom::OnGridSelectCell(wxGridEvent& event)
{
    event.Skip();
    if (m_syncing)
        return;
    // The toolkit moves the cursor itself, so the model just follows the row and column.
    m_page.SelectCell(event.GetRow(), event.GetCol());
    m_syncing = true;
    // The toolkit moves its cursor itself; the row selection follows it.
    m_revision = m_page.Revision();
    if (event.GetRow() >= 0)
        m_grid->SelectRow(event.GetRow());
    m_syncing = false;
    // Deferred so that the buttons and the search text are synced after the grid has finished
    // moving.
    CallAfter([this] { Sync(); });
}

void CMasterTabDlgCustom::OnGridOpen(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    Act([this, row, col] { m_page.OnOpenRow(row, col); });
}

void CMasterTabDlgCustom::OnSearchKeyUp(wxKeyEvent& event)
{
    // Only Return or the keypad Enter runs the search, with the edit's text applied first; other
    // keys pass on untouched.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        m_page.SetSearchText(m_search->GetValue().utf8_string());
        m_page.OnSearch();
        Sync();
    }
    event.Skip();
}
