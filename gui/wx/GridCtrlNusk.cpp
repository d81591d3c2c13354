/*
 * A grid control that keeps its cells in its own table of cell objects, one per row and column,
 * and draws each with the renderer registered for the type name the table gives it: plain text,
 * right-aligned numbers, or a check box followed by text. A click on a column header sorts the
 * rows by that column and a repeat click reverses the order; the sort moves the toolkit's cell
 * attributes along with their rows. When another table is set instead, the per-cell calls find no
 * cell object and mostly do nothing, and sorting is handed to that table if it can sort itself.
 * Mouse motion over a cell or header shows a tip window when the text does not fit or the cell
 * asks for one, and the last column can stretch to fill the client width.
 */
#include "gui/wx/GridCtrlNusk.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/tipwin.h>

#include <algorithm>
#include <numeric>

#include "gui/logic/GridCells.h"
#include "gui/wx/WindowLook.h"

namespace {

// The constructor registers each name with a renderer, so the name the table returns for a cell
// decides how that cell is drawn.
const wxString kTextType = "korvalden-text";
const wxString kNumericType = "korvalden-numeric";
const wxString kCheckType = "korvalden-check";

// Room between a check box and the cell's edge, and between box and text.
constexpr int kCheckMargin = 2;
// kTextMargin also pads header text on both sides, keeps the sort arrow off the column's right
// edge, and is taken twice from a column's width when judging whether a tip is needed.
constexpr int kTextMargin = 4;
// Room between a cell's text and its left and right edges.
constexpr int kCellMargin = 2;

// The extra height of the header row over the toolkit's.
constexpr int kFixedRowExtra = 1;
// The grid line between two columns, and a little air beside a header.
constexpr int kColumnLine = 1;
// GridColumnWidth adds kHeaderAir on both sides of the header text and one kColumnLine to each
// value's width.
constexpr int kHeaderAir = 1;

// A cell of a table kept elsewhere has no cell object and shows its selection as usual; a cell
// object can turn this off with m_bShowSelection.
bool ShowsSelection(wxGrid& grid, int row, int col)
{
    const CGridCellNusk* cell = static_cast<CGridCtrlNusk&>(grid).GetCell(row, col);
    return cell == nullptr || cell->m_bShowSelection;
}

// One line of text, its end cut with an ellipsis where it does not fit;
// left-aligned or (number cells) right-aligned, vertically centred, unless
// the cell's attribute aligns it otherwise.
class CTextRenderer : public wxGridCellStringRenderer {
public:
    // hAlign is only the default: a non-default alignment in the cell's attribute overrides it,
    // because GetNonDefaultAlignment leaves the values untouched when the attribute sets none.
    explicit CTextRenderer(int hAlign = wxALIGN_LEFT)
        : m_hAlign(hAlign)
    {
    }
    void Draw(
        wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col, bool isSelected) override
    {
        // The filtered flag goes to the base Draw too, so a cell that hides its selection keeps
        // its normal background and its text colours follow.
        const bool selected = isSelected && ShowsSelection(grid, row, col);
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
        SetTextColoursAndFont(grid, attr, dc, selected);
        int hAlign = m_hAlign;
        int vAlign = wxALIGN_CENTRE;
        attr.GetNonDefaultAlignment(&hAlign, &vAlign);
        // The margin comes off both sides: a cell 10 pixels wide leaves 6 for text, and a cell 4
        // pixels wide or less gets only its background.
        const wxRect room = rect.Deflate(kCellMargin, 0);
        if (room.width <= 0)
            return;
        wxString text = grid.GetCellValue(row, col);
        // Line breaks become spaces so that multi-line text draws on one line and the ellipsis is
        // measured against the width left after the margins.
        text.Replace("\r", " ");
        text.Replace("\n", " ");
        grid.DrawTextRectangle(dc, wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room.width), room, hAlign, vAlign);
    }
    // The copy keeps the alignment, so a numeric renderer stays right-aligned when the toolkit
    // clones it.
    wxGridCellRenderer* Clone() const override { return new CTextRenderer(m_hAlign); }

private:
    int m_hAlign;
};

class CCheckRenderer : public wxGridCellStringRenderer {
public:
    void Draw(
        wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col, bool isSelected) override
    {
        // Only this grid's constructor registers the renderer, so the grid drawing it is a
        // CGridCtrlNusk.
        auto& nusk = static_cast<CGridCtrlNusk&>(grid);
        const bool selected = isSelected && ShowsSelection(grid, row, col);
        // The background and the colours of the text.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
        // A cell without a check cell object (a table kept elsewhere, or a text cell) gets only
        // its background.
        const CGridCellCheckNusk* cell = nusk.GetCheckCell(row, col);
        if (cell == nullptr)
            return;
        const wxRect box = BoxIn(grid, rect);
        // A checked, disabled cell draws with both wxCONTROL_CHECKED and wxCONTROL_DISABLED; an
        // unchecked, enabled one with no flags.
        int flags = cell->GetCheck() ? int { wxCONTROL_CHECKED } : 0;
        if (!cell->GetCheckEnabled())
            flags |= wxCONTROL_DISABLED;
        wxRendererNative::Get().DrawCheckBox(&grid, dc, box, flags);
        wxRect text = rect;
        // The text starts kTextMargin right of the box; its width is clamped at zero when the cell
        // is too narrow for any text.
        text.x = box.GetRight() + kTextMargin;
        text.width = std::max(0, rect.GetRight() - text.x);
        SetTextColoursAndFont(grid, attr, dc, selected);
        grid.DrawTextRectangle(dc, cell->m_text, text, wxALIGN_LEFT, wxALIGN_CENTRE);
    }
    wxGridCellRenderer* Clone() const override { return new CCheckRenderer; }

    // The box at the cell's left, centred in its height.
    static wxRect BoxIn(wxGrid& grid, const wxRect& cell)
    {
        // The box takes the native renderer's size; with a cell 20 high and a box 13 high the box
        // starts 3 pixels down (7 / 2 in integer division).
        const wxSize size = wxRendererNative::Get().GetCheckBoxSize(&grid);
        return { cell.x + kCheckMargin, cell.y + (cell.height - size.y) / 2, size.x, size.y };
    }
};

} // namespace

// The column width is the largest of the design width scaled by DesignPixels, the header text in
// the label font plus 10 pixels (margin and air on both sides), and each sample value in the cell
// font plus 5 pixels (both cell margins and one grid line). A header 60 pixels wide asks for 70; a
// value 80 pixels wide asks for 85.
int GridColumnWidth(
    const CGridCtrlNusk& grid, int pixels, const wxString& header, const std::vector<const char*>& values)
{
    const auto extent = [&grid](const wxString& text, const wxFont& font) {
        int width = 0;
        int height = 0;
        grid.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        return width;
    };
    int width
        = std::max(DesignPixels(&grid, pixels), extent(header, grid.GetLabelFont()) + 2 * (kTextMargin + kHeaderAir));
    for (const char* value : values)
        width = std::max(width, extent(value, grid.GetDefaultCellFont()) + 2 * kCellMargin + kColumnLine);
    return width;
}

// The cells, row by row; colours and fonts stay with the toolkit's cell
// attributes, which a sort moves with their rows.
class CGridCtrlNusk::CTable : public wxGridTableBase {
public:
    int GetNumberRows() override { return static_cast<int>(m_rows.size()); }
    int GetNumberCols() override { return m_cols; }

    CGridCellNusk* Cell(int row, int col) const
    {
        // Any coordinate out of range, negative ones from event positions included, gives null
        // rather than an index into the vectors.
        if (row < 0 || col < 0 || row >= static_cast<int>(m_rows.size()) || col >= m_cols)
            return nullptr;
        return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].get();
    }

    // The row and column must be in range and hold a cell; only the text carries over to the new
    // cell, so its other flags start from the new cell's defaults.
    void Replace(int row, int col, std::unique_ptr<CGridCellNusk> cell)
    {
        auto& slot = m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        cell->m_text = slot->m_text;
        slot = std::move(cell);
    }

    wxString GetValue(int row, int col) override
    {
        const CGridCellNusk* cell = Cell(row, col);
        return cell != nullptr ? cell->m_text : wxString();
    }
    void SetValue(int row, int col, const wxString& value) override
    {
        if (CGridCellNusk* cell = Cell(row, col))
            cell->m_text = value;
    }
    bool IsEmptyCell(int row, int col) override
    {
        const CGridCellNusk* cell = Cell(row, col);
        // A check cell never counts as empty, even with no text, since its box is content of its
        // own.
        return cell == nullptr || (cell->m_text.empty() && dynamic_cast<const CGridCellCheckNusk*>(cell) == nullptr);
    }
    wxString GetTypeName(int row, int col) override
    {
        const CGridCellNusk* cell = Cell(row, col);
        // The check test comes first: a check cell is also a CGridCellNusk, so a check cell with
        // m_numeric set is still drawn as a check.
        if (dynamic_cast<const CGridCellCheckNusk*>(cell) != nullptr)
            return kCheckType;
        return cell != nullptr && cell->m_numeric ? kNumericType : kTextType;
    }

    bool InsertRows(size_t pos, size_t count) override
    {
        // A position past the end is clamped so the rows are appended; the notification carries
        // the clamped position. Each new row is filled with text cells for the current column
        // count.
        pos = std::min(pos, m_rows.size());
        for (std::size_t r = pos; r < pos + count; ++r) {
            m_rows.emplace(m_rows.begin() + static_cast<std::ptrdiff_t>(r));
            FillRow(m_rows[r]);
        }
        return Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, pos, count);
    }
    bool AppendRows(size_t count) override
    {
        // The new rows are made empty by resize and then filled, so every row holds m_cols cells.
        m_rows.resize(m_rows.size() + count);
        for (std::size_t r = m_rows.size() - count; r < m_rows.size(); ++r)
            FillRow(m_rows[r]);
        return Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, count);
    }
    bool DeleteRows(size_t pos, size_t count) override
    {
        // Deleting at or past the end returns false without notifying; a count past the end is cut
        // back, so with 5 rows, position 3 and count 10 remove 2 rows.
        if (pos >= m_rows.size())
            return false;
        count = std::min(count, m_rows.size() - pos);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(pos),
            m_rows.begin() + static_cast<std::ptrdiff_t>(pos + count));
        return Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, pos, count);
    }
    bool InsertCols(size_t pos, size_t count) override
    {
        // Every row gets count new text cells at the clamped position, and the labels get as many
        // empty strings at the same place.
        pos = std::min(pos, static_cast<std::size_t>(m_cols));
        for (auto& row : m_rows)
            for (std::size_t i = 0; i < count; ++i)
                row.insert(row.begin() + static_cast<std::ptrdiff_t>(pos), std::make_unique<CGridCellNusk>());
        m_labels.insert(m_labels.begin() + static_cast<std::ptrdiff_t>(pos), count, wxString());
        m_cols += static_cast<int>(count);
        return Notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, pos, count);
    }
    bool AppendCols(size_t count) override
    {
        // The count grows first so that FillRow pads each row up to the new number of columns.
        m_cols += static_cast<int>(count);
        m_labels.resize(static_cast<std::size_t>(m_cols));
        for (auto& row : m_rows)
            FillRow(row);
        return Notify(wxGRIDTABLE_NOTIFY_COLS_APPENDED, count);
    }
    bool DeleteCols(size_t pos, size_t count) override
    {
        // As with rows, a start at or past the last column fails, and the count is cut to the
        // columns that exist.
        const auto cols = static_cast<std::size_t>(m_cols);
        if (pos >= cols)
            return false;
        count = std::min(count, cols - pos);
        for (auto& row : m_rows)
            row.erase(
                row.begin() + static_cast<std::ptrdiff_t>(pos), row.begin() + static_cast<std::ptrdiff_t>(pos + count));
        m_labels.erase(m_labels.begin() + static_cast<std::ptrdiff_t>(pos),
            m_labels.begin() + static_cast<std::ptrdiff_t>(pos + count));
        m_cols -= static_cast<int>(count);
        return Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, pos, count);
    }
    // The texts go; the cells keep their kinds and flags.
    void Clear() override
    {
        // The labels, cell kinds and flags such as m_modified stay as they were.
        for (auto& row : m_rows)
            for (auto& cell : row)
                cell->m_text.clear();
    }

    wxString GetColLabelValue(int col) override
    {
        return col >= 0 && col < m_cols ? m_labels[static_cast<std::size_t>(col)] : wxString();
    }
    void SetColLabelValue(int col, const wxString& text) override
    {
        if (col >= 0 && col < m_cols)
            m_labels[static_cast<std::size_t>(col)] = text;
    }
    // Row labels are numbered from 1, though the constructor hides the row label column.
    wxString GetRowLabelValue(int row) override { return wxString::Format("%d", row + 1); }

    // Reorders the rows: new row i is old row order[i]; the cells' own
    // attributes go along.
    void Reorder(const std::vector<std::size_t>& order)
    {
        // Every cell's attribute is read before any row moves, since setting an attribute on a
        // cell replaces the one stored there; a missing provider leaves only the cells to move.
        wxGridCellAttrProvider* provider = GetAttrProvider();
        std::vector<std::vector<wxGridCellAttr*>> attrs(m_rows.size());
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            for (int c = 0; c < m_cols; ++c)
                attrs[r].push_back(
                    provider != nullptr ? provider->GetAttr(static_cast<int>(r), c, wxGridCellAttr::Cell) : nullptr);
        // order must hold each old row index once: with order {2, 0, 1} old row 2 becomes row 0
        // and old row 0 becomes row 1.
        std::vector<std::vector<std::unique_ptr<CGridCellNusk>>> rows(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            rows[i] = std::move(m_rows[order[i]]);
        m_rows = std::move(rows);
        if (provider == nullptr)
            return;
        // Each attribute read above is set on the cell's new position; a null one clears that
        // position, so a cell without an attribute does not keep the one of the row that was there
        // before.
        for (std::size_t i = 0; i < order.size(); ++i)
            for (int c = 0; c < m_cols; ++c)
                provider->SetAttr(attrs[order[i]][static_cast<std::size_t>(c)], static_cast<int>(i), c);
    }

private:
    // Padding only adds text cells at the end; a row is never shortened here.
    void FillRow(std::vector<std::unique_ptr<CGridCellNusk>>& row)
    {
        while (static_cast<int>(row.size()) < m_cols)
            row.push_back(std::make_unique<CGridCellNusk>());
    }
    // Before a view is attached the change goes unreported; the result is true either way, which
    // the insert and append methods return as their own.
    bool Notify(int id, std::size_t a, std::size_t b = 0)
    {
        if (GetView() != nullptr) {
            wxGridTableMessage message(this, id, static_cast<int>(a), static_cast<int>(b));
            GetView()->ProcessTableMessage(message);
        }
        return true;
    }

    std::vector<std::vector<std::unique_ptr<CGridCellNusk>>> m_rows;
    std::vector<wxString> m_labels;
    int m_cols = 0;
};

CGridCtrlNusk::CGridCtrlNusk(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style)
{
    // The grid takes ownership of its table; m_table keeps the typed pointer that GetCell and the
    // sorting use.
    m_table = new CTable;
    SetTable(m_table, true);
    RegisterDataType(kTextType, new CTextRenderer, new wxGridCellTextEditor);
    // Number cells, by the table's own type or the toolkit's, are drawn right-aligned.
    RegisterDataType(kNumericType, new CTextRenderer(wxALIGN_RIGHT), new wxGridCellTextEditor);
    // The types by which a bound table of rows kept elsewhere names its cells.
    RegisterDataType(wxGRID_VALUE_STRING, new CTextRenderer, new wxGridCellTextEditor);
    RegisterDataType(wxGRID_VALUE_NUMBER, new CTextRenderer(wxALIGN_RIGHT), new wxGridCellTextEditor);
    // A check cell gets a text editor only to fill the registration; OnEditorShowing vetoes it.
    RegisterDataType(kCheckType, new CCheckRenderer, new wxGridCellTextEditor);
    // No fixed columns; the header row as the toolkit draws it, plus one.
    SetRowLabelSize(0);
    SetFixedRowCount(1);
    // Both click kinds go to OnLabelClick, so two quick clicks sort twice and leave the first
    // direction.
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CGridCtrlNusk::OnLabelClick, this);
    // A quick second click is a click too: it sorts the other way.
    Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &CGridCtrlNusk::OnLabelClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CGridCtrlNusk::OnCellClick, this);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &CGridCtrlNusk::OnEditorShowing, this);
    Bind(wxEVT_SIZE, &CGridCtrlNusk::OnSize, this);
    // The tips follow the mouse over the toolkit's cell window and column header window, each with
    // its own motion and leave handlers.
    GetGridWindow()->Bind(wxEVT_MOTION, &CGridCtrlNusk::OnGridMotion, this);
    GetGridWindow()->Bind(wxEVT_LEAVE_WINDOW, &CGridCtrlNusk::OnGridLeave, this);
    GetGridColLabelWindow()->Bind(wxEVT_MOTION, &CGridCtrlNusk::OnHeaderMotion, this);
    GetGridColLabelWindow()->Bind(wxEVT_LEAVE_WINDOW, &CGridCtrlNusk::OnHeaderLeave, this);
}

// The tip window holds the address of m_tip and clears it when it closes; cutting that link first
// means a tip closing after this object is gone writes nowhere.
CGridCtrlNusk::~CGridCtrlNusk()
{
    // The tip goes with the grid's children, after this object.
    if (m_tip != nullptr)
        m_tip->SetTipWindowPtr(nullptr);
}

// m_table is dropped when another table comes, so GetCell then finds no cell and the per-cell
// calls treat the grid as bound to a table kept elsewhere; the constructor's call passes m_table
// itself and keeps it.
bool CGridCtrlNusk::SetTable(wxGridTableBase* table, bool takeOwnership, wxGridSelectionModes selmode)
{
    // The toolkit deletes the grid's own table when another one comes.
    if (table != m_table)
        m_table = nullptr;
    return wxGrid::SetTable(table, takeOwnership, selmode);
}

// m_table must not be null here; its callers reach it only after GetCell found a cell or after
// checking m_table.
CGridCtrlNusk::CTable& CGridCtrlNusk::Table() const
{
    return *m_table;
}

CGridCellNusk* CGridCtrlNusk::GetCell(int row, int col) const
{
    return m_table != nullptr ? m_table->Cell(row, col) : nullptr;
}

// Header cells, which hold only a header's tip and arrow flags, are made on first use for any
// valid column; the vector grows to the column asked for and is never shrunk.
CGridCellNusk* CGridCtrlNusk::GetHeaderCell(int col)
{
    if (col < 0 || col >= GetNumberCols())
        return nullptr;
    if (m_headerCells.size() <= static_cast<std::size_t>(col))
        m_headerCells.resize(static_cast<std::size_t>(col) + 1);
    auto& cell = m_headerCells[static_cast<std::size_t>(col)];
    if (cell == nullptr)
        cell = std::make_unique<CGridCellNusk>();
    return cell.get();
}

CGridCellCheckNusk* CGridCtrlNusk::GetCheckCell(int row, int col) const
{
    return dynamic_cast<CGridCellCheckNusk*>(GetCell(row, col));
}

// A change to or from a check cell replaces the cell object and keeps only its text; a change
// between text and number keeps the object and its flags. Asking for Check leaves m_numeric false.
void CGridCtrlNusk::SetCellKind(int row, int col, GridCellKind kind)
{
    CGridCellNusk* cell = GetCell(row, col);
    // A table kept elsewhere names its cells' kinds itself.
    if (cell == nullptr)
        return;
    const bool check = kind == GridCellKind::Check;
    if (check != (dynamic_cast<CGridCellCheckNusk*>(cell) != nullptr)) {
        Table().Replace(row, col, check ? std::make_unique<CGridCellCheckNusk>() : std::make_unique<CGridCellNusk>());
        cell = GetCell(row, col);
    }
    cell->m_numeric = kind == GridCellKind::Numeric;
    RefreshBlock(row, col, row, col);
}

GridCellKind CGridCtrlNusk::GetCellKind(int row, int col) const
{
    const CGridCellNusk* cell = GetCell(row, col);
    if (dynamic_cast<const CGridCellCheckNusk*>(cell) != nullptr)
        return GridCellKind::Check;
    return cell != nullptr && cell->m_numeric ? GridCellKind::Numeric : GridCellKind::Text;
}

// A cell's own tip text wins over its text. A cell of a table kept elsewhere shows its value only
// when no own table exists and the coordinates are in range.
wxString CGridCtrlNusk::GetTipText(int row, int col) const
{
    const CGridCellNusk* cell = GetCell(row, col);
    if (cell == nullptr) {
        // The text of a cell of a table kept elsewhere.
        if (m_table != nullptr || row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
            return {};
        return GetCellValue(row, col);
    }
    return cell->OwnTipText().empty() ? cell->m_text : cell->OwnTipText();
}

void CGridCtrlNusk::SetTipText(int row, int col, const wxString& text)
{
    if (CGridCellNusk* cell = GetCell(row, col))
        cell->SetTipText(text);
}

// A tip shows when the cell forces it, when it has several lines, or when its text is wider than
// the column less 8 pixels: a column 100 wide holding text 95 wide leaves room 92, so the tip
// shows.
wxString CGridCtrlNusk::TipToShow(int row, int col)
{
    const CGridCellNusk* cell = GetCell(row, col);
    const wxString tip = GetTipText(row, col);
    if (tip.empty())
        return {};
    if ((cell != nullptr && cell->m_bAlwaysShowTip) || tip.Contains('\n'))
        return tip;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetCellFont(row, col));
    const int room = GetColSize(col) - 2 * kTextMargin;
    return dc.GetTextExtent(tip).x > room ? tip : wxString();
}

wxWindow* CGridCtrlNusk::ShownTip() const
{
    return m_tip;
}

// The same rules for a header, measured in the label font; the label stands in for the tip when
// the header cell has none of its own.
wxString CGridCtrlNusk::HeaderTipToShow(int col)
{
    const CGridCellNusk* cell = GetHeaderCell(col);
    if (cell == nullptr)
        return {};
    const wxString tip = cell->OwnTipText().empty() ? GetColLabelValue(col) : cell->OwnTipText();
    if (tip.empty())
        return {};
    if (cell->m_bAlwaysShowTip || tip.Contains('\n'))
        return tip;
    wxClientDC dc(GetGridColLabelWindow());
    dc.SetFont(GetLabelFont());
    const int room = GetColSize(col) - 2 * kTextMargin;
    return dc.GetTextExtent(tip).x > room ? tip : wxString();
}

// The direction is stored first, so the header redrawn by the call below shows the arrow for it.
void CGridCtrlNusk::SetSortColumn(int col, bool ascending)
{
    m_sortAscending = ascending;
    SetSortColumn(col);
}

// A column at or past the count becomes -1, which shows no marker; the header is refreshed to
// redraw its colour and arrow.
void CGridCtrlNusk::SetSortColumn(int col)
{
    m_sortColumn = col < GetNumberCols() ? col : -1;
    GetGridColLabelWindow()->Refresh();
}

// An open editor is closed first, which ends the edit before rows move under it.
void CGridCtrlNusk::SortItems(int col, bool ascending)
{
    if (col < 0 || col >= GetNumberCols())
        return;
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    // A bound table that is not a CGridSortedTable stays as it is, and the sort column and
    // direction are then left unchanged too.
    if (m_table == nullptr) {
        // The rows are the bound table's to order.
        auto* sorted = dynamic_cast<CGridSortedTable*>(GetTable());
        if (sorted == nullptr)
            return;
        sorted->SortRows(col, ascending);
    } else
        SortOwnCells(col, ascending);
    m_sortAscending = ascending;
    SetSortColumn(col);
    ForceRefresh();
}

// Keys are built once per row as UTF-8 text with the numeric flag and compared by CompareCells.
// The stable sort keeps equal rows in their order either way, because a descending sort swaps the
// comparison instead of reversing the result: rows "b", "a", "b" ascending give order {1, 0, 2}.
void CGridCtrlNusk::SortOwnCells(int col, bool ascending)
{
    const auto rows = static_cast<std::size_t>(GetNumberRows());
    std::vector<std::size_t> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::vector<GridCell> keys(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const CGridCellNusk* cell = GetCell(static_cast<int>(r), col);
        keys[r] = { std::string(cell->m_text.utf8_str()), cell->m_numeric };
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result = CompareCells(&keys[a], &keys[b]);
        return ascending ? result < 0 : result > 0;
    });
    Table().Reorder(order);
}

// SetSortColumn is run again with the saved column, which refreshes the header and clears a column
// that no longer exists.
void CGridCtrlNusk::SetModified(bool modified, int row, int col)
{
    // A changed cell keeps the sort column and its marker.
    const int sort = m_sortColumn;
    if (CGridCellNusk* cell = GetCell(row, col))
        cell->m_modified = modified;
    SetSortColumn(sort);
}

bool CGridCtrlNusk::GetModified(int row, int col) const
{
    const CGridCellNusk* cell = GetCell(row, col);
    return cell != nullptr && cell->m_modified;
}

// Only 0 or 1 header rows are taken: 0 hides the column labels, 1 sizes them to the label font's
// line height plus 9 pixels, so a line height of 15 gives a header 24 high.
bool CGridCtrlNusk::SetFixedRowCount(int rows)
{
    if (rows < 0 || rows > 1)
        return false;
    m_fixedRows = rows;
    if (rows == 0) {
        HideColLabels();
        return true;
    }
    // The toolkit's own height: the label font's line and its margins.
    wxClientDC dc(this);
    dc.SetFont(GetLabelFont());
    SetColLabelSize(dc.GetCharHeight() + 2 * kTextMargin + kFixedRowExtra);
    return true;
}

// The search runs over ToWindowRow(GetNumberRows()) window rows, each read back through
// ToToolkitRow; a negative result comes back as -1, a found one as a toolkit row.
int CGridCtrlNusk::FindRowByText(int col, const wxString& text)
{
    const GridColumnText column
        = [this, col](int windowRow) { return std::string(GetCellValue(ToToolkitRow(windowRow), col).utf8_str()); };
    const int row = ::FindRowByText(ToWindowRow(GetNumberRows()), column, std::string(text.utf8_str()));
    return row < 0 ? -1 : ToToolkitRow(row);
}

int CGridCtrlNusk::FindRowByValue(int col, std::uint32_t value)
{
    const GridColumnText column
        = [this, col](int windowRow) { return std::string(GetCellValue(ToToolkitRow(windowRow), col).utf8_str()); };
    const int row = ::FindRowByValue(ToWindowRow(GetNumberRows()), column, value);
    return row < 0 ? -1 : ToToolkitRow(row);
}

// The sort column's header is drawn in the button shadow colour only while m_bHighlightSortColumn
// is set.
wxColour CGridCtrlNusk::HeaderColour(int col) const
{
    if (col == m_sortColumn && m_bHighlightSortColumn)
        return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    return GetLabelBackgroundColour();
}

// The header is filled one pixel up and to the left of its rectangle, so neighbouring headers
// share one border line.
void CGridCtrlNusk::DrawColLabel(wxDC& dc, int col)
{
    const wxRect rect(GetColLeft(col), 0, GetColWidth(col), GetColLabelSize());
    if (rect.width <= 0 || rect.height <= 0)
        return;
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.SetBrush(wxBrush(HeaderColour(col)));
    dc.DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 1, rect.height + 1);
    dc.SetFont(GetLabelFont());
    dc.SetTextForeground(GetLabelTextColour());
    int hAlign = wxALIGN_CENTRE;
    int vAlign = wxALIGN_CENTRE;
    GetColLabelAlignment(&hAlign, &vAlign);
    wxRect text = rect.Deflate(kTextMargin, 0);
    const wxRect arrow = SortArrowRect(col);
    if (!arrow.IsEmpty()) {
        // Drawn where the header is not scrolled.
        const int x = CalcUnscrolledPosition(arrow.GetPosition()).x;
        const int y = arrow.y;
        const int size = arrow.width - 1;
        // With a width of 9 the size is 8: ascending draws (x, y+4), (x+8, y+4), (x+4, y), a
        // triangle pointing up; descending points down within the same 4-pixel height.
        const wxPoint up[] = { { x, y + size / 2 }, { x + size, y + size / 2 }, { x + size / 2, y } };
        const wxPoint down[] = { { x, y }, { x + size, y }, { x + size / 2, y + size / 2 } };
        dc.SetBrush(wxBrush(GetLabelTextColour()));
        dc.SetPen(wxPen(GetLabelTextColour()));
        dc.DrawPolygon(3, m_sortAscending ? up : down);
        // The text is cut to end kTextMargin before the arrow, so a long label never runs under
        // it.
        text.width = std::max(0, x - kTextMargin - text.x);
    }
    DrawTextRectangle(dc, GetColLabelValue(col), text, hAlign, vAlign);
}

// The arrow is at most 8 wide and half as high: with a header 24 high the size is 8, it starts 13
// pixels left of the column's right edge and 10 down, and the rectangle is 9 by 5 in scrolled
// coordinates. Only the column's first row is consulted for hiding it.
wxRect CGridCtrlNusk::SortArrowRect(int col)
{
    if (col != m_sortColumn || col < 0 || col >= GetNumberCols())
        return {};
    // Unless the header cell or the column's first cell hides it.
    const CGridCellNusk* first = GetCell(0, col);
    const CGridCellNusk* header = GetHeaderCell(col);
    if ((first != nullptr && !first->m_bShowSortArrow) || (header != nullptr && !header->m_bShowSortArrow))
        return {};
    const int height = GetColLabelSize();
    const int size = std::min(8, height / 2);
    const int x = GetColLeft(col) + GetColWidth(col) - 1 - kTextMargin - size;
    const int y = (height - size / 2) / 2;
    return { CalcScrolledPosition(wxPoint(x, 0)).x, y, size + 1, size / 2 + 1 };
}

// The same geometry as the renderer, so a click is tested against the box as it is drawn, in
// scrolled coordinates.
wxRect CGridCtrlNusk::CheckBoxRect(int row, int col)
{
    const wxRect cell = CellToRect(row, col);
    const wxRect box = CCheckRenderer::BoxIn(*this, cell);
    return { CalcScrolledPosition(box.GetTopLeft()), box.GetSize() };
}

// Only a click on a column header (row -1, column 0 or more) sorts; a corner or other click goes
// on to the toolkit. A new column sorts ascending, the same column flips its direction.
void CGridCtrlNusk::OnLabelClick(wxGridEvent& event)
{
    if (!m_bSortOnHeaderClick || event.GetRow() != -1 || event.GetCol() < 0) {
        event.Skip();
        return;
    }
    const int col = event.GetCol();
    SortItems(col, col == m_sortColumn ? !m_sortAscending : true);
}

// The check flips only for an enabled check cell and a click inside its box; a click on the text
// beside it just moves the cursor.
void CGridCtrlNusk::OnCellClick(wxGridEvent& event)
{
    // The click goes on as any click (the cursor moves to the cell).
    event.Skip();
    CGridCellCheckNusk* cell = GetCheckCell(event.GetRow(), event.GetCol());
    if (cell == nullptr || !cell->GetCheckEnabled()
        || !CheckBoxRect(event.GetRow(), event.GetCol()).Contains(event.GetPosition() - GetGridWindow()->GetPosition()))
        return;
    cell->SetCheck(!cell->GetCheck());
    RefreshBlock(event.GetRow(), event.GetCol(), event.GetRow(), event.GetCol());
}

void CGridCtrlNusk::OnEditorShowing(wxGridEvent& event)
{
    // A check cell has no text editor: only its box changes it.
    if (GetCheckCell(event.GetRow(), event.GetCol()) != nullptr)
        event.Veto();
    else
        event.Skip();
}

// The flag is static, so it is shared by every grid. Room is the client width less row labels and
// the other columns: client 500 and others 380 give room 120, and with a minimum of 150 the column
// gets 150 and the horizontal scrollbar may show; otherwise the column fills the room exactly and
// that scrollbar is never shown.
void CGridCtrlNusk::StretchLastColumn()
{
    // One stretching at a time: sizing a column sizes the grid's windows.
    static bool stretching = false;
    const int cols = GetNumberCols();
    if (!m_bStretchLastColumn || stretching || cols == 0)
        return;
    stretching = true;
    int others = GetRowLabelSize();
    for (int c = 0; c < cols - 1; ++c)
        others += GetColSize(c);
    const int room = GetClientSize().x - others;
    const bool narrow = room <= m_nLastColumnMinWidth;
    ShowScrollbars(narrow ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    SetColSize(cols - 1, narrow ? m_nLastColumnMinWidth : room);
    stretching = false;
}

void CGridCtrlNusk::OnSize(wxSizeEvent& event)
{
    StretchLastColumn();
    event.Skip();
}

// Staying on the cell whose tip is open does nothing; any other move closes the tip first. No tip
// shows while the right button is down or an editor is shown.
void CGridCtrlNusk::OnGridMotion(wxMouseEvent& event)
{
    event.Skip();
    const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(event.GetPosition()));
    if (cell == m_tipCell && m_tip != nullptr)
        return;
    CloseTip();
    m_tipCell = cell;
    if (cell.GetRow() < 0 || cell.GetCol() < 0 || event.RightIsDown() || IsCellEditControlShown())
        return;
    // Hidden again once the mouse leaves the cell.
    wxRect bounds = CellToRect(cell);
    // The cell's bounds go to the tip in screen coordinates, which is where the tip window expects
    // them.
    bounds.SetPosition(GetGridWindow()->ClientToScreen(CalcScrolledPosition(bounds.GetPosition())));
    ShowTip(TipToShow(cell.GetRow(), cell.GetCol()), bounds);
}

void CGridCtrlNusk::OnGridLeave(wxMouseEvent& event)
{
    // Forgetting the cell lets the tip show again when the mouse comes back to that cell.
    m_tipCell = wxGridCellCoords();
    event.Skip();
}

void CGridCtrlNusk::OnHeaderMotion(wxMouseEvent& event)
{
    event.Skip();
    const int col = XToCol(CalcUnscrolledPosition(event.GetPosition()).x);
    if (col == m_tipHeader && m_tip != nullptr)
        return;
    CloseTip();
    m_tipHeader = col;
    // No header tip while either button is down, so a click that sorts or drags a header shows
    // none.
    if (col < 0 || event.RightIsDown() || event.LeftIsDown())
        return;
    wxWindow* header = GetGridColLabelWindow();
    // The header window scrolls only sideways, so only the x position is scrolled and the top is
    // 0.
    const wxRect bounds(header->ClientToScreen(wxPoint(CalcScrolledPosition(wxPoint(GetColLeft(col), 0)).x, 0)),
        wxSize(GetColWidth(col), GetColLabelSize()));
    ShowTip(HeaderTipToShow(col), bounds);
}

void CGridCtrlNusk::OnHeaderLeave(wxMouseEvent& event)
{
    // Forgetting the column lets its tip show again when the mouse comes back.
    m_tipHeader = -1;
    event.Skip();
}

void CGridCtrlNusk::ShowTip(const wxString& tip, const wxRect& bounds)
{
    // Only while a window of the program has the focus.
    if (tip.empty() || (!GetGridWindow()->HasFocus() && wxWindow::FindFocus() == nullptr))
        return;
    // The tip window gets the address of m_tip and sets it to null itself when it goes; 1000 is
    // the widest it wraps its text to.
    m_tipText = tip;
    m_tip = new wxTipWindow(this, tip, 1000, &m_tip, const_cast<wxRect*>(&bounds));
}

// The link back to m_tip is cut before Close, so the closing window does not write into it
// afterwards; the pointer is then cleared here.
void CGridCtrlNusk::CloseTip()
{
    if (m_tip != nullptr) {
        m_tip->SetTipWindowPtr(nullptr);
        m_tip->Close();
        m_tip = nullptr;
    }
}
