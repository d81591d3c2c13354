// The windows' grid: the toolkit's grid with cells of their own (text,
// numeric and check cells, each with a tip text and a few looks), sorting by
// a click on a column header with the sort column's header shaded, a last
// column that can stretch to the grid's width, and cell tips.
//
// Rows and columns are the toolkit's: data rows count from 0, and the
// header row of the windows is the grid's column labels, whose cells
// (GetHeaderCell) carry tips of their own.
//
// The grid keeps its own cells unless a table of rows kept elsewhere is bound
// (SetTable): its cells then show as text or number cells by the table's type
// names (wxGRID_VALUE_STRING, wxGRID_VALUE_NUMBER) with the table's
// attributes, and a header click sorts through the table when it is a
// CGridSortedTable. Every text and number cell is one line that ends in an
// ellipsis where it does not fit.
#pragma once

#include <wx/grid.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxTipWindow;

enum class GridCellKind { Text, Numeric, Check };

class CGridCtrlNusk;

// A column's width: its design width in pixels grown with the font
// (DesignPixels), but never narrower than its header in the label font or
// the widest of its values in the cell font, each with the grid's margins.
// No values: texts of no fixed length, or check cells.
int GridColumnWidth(
    const CGridCtrlNusk& grid, int pixels, const wxString& header, const std::vector<const char*>& values = {});

// One cell's data beside what the toolkit keeps (value, colours, font).
class CGridCellNusk {
public:
    virtual ~CGridCellNusk() = default;

    void SetTipText(const wxString& text) { m_strTipText = text; }
    // Stores the tip and whether it shows even when the text fits.
    void SetTitleTip(const wxString& text, bool always)
    {
        m_strTipText = text;
        m_bAlwaysShowTip = always;
    }
    const wxString& OwnTipText() const { return m_strTipText; }

    wxString m_text;
    bool m_numeric = false;
    bool m_modified = false;
    // Cleared: the cell never shows the selected look.
    bool m_bShowSelection = true;
    // Cleared: the cell never shows the sort arrow (of its column's header).
    bool m_bShowSortArrow = true;
    bool m_bAlwaysShowTip = false;

private:
    wxString m_strTipText;
};

// A check box with a text. Only a click inside the box toggles it, and only
// while checking is enabled, whether or not the cell is editable.
class CGridCellCheckNusk : public CGridCellNusk {
public:
    bool SetCheckEnabled(bool enabled) { return m_bCheckEnabled = enabled; }
    bool GetCheckEnabled() const { return m_bCheckEnabled; }
    void SetCheck(bool checked) { m_checked = checked; }
    bool GetCheck() const { return m_checked; }

private:
    bool m_bCheckEnabled = true;
    bool m_checked = false;
};

// A table whose rows are ordered by their owner: a header click asks it to
// sort by the column, and the grid marks the column.
class CGridSortedTable : public wxGridTableBase {
public:
    virtual void SortRows(int col, bool ascending) = 0;
};

class CGridCtrlNusk : public wxGrid {
public:
    CGridCtrlNusk(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
        const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);
    ~CGridCtrlNusk() override;

    // Binds a table of rows kept elsewhere in place of the grid's own cells
    // (whose cells then are none: GetCell gives null).
    bool SetTable(wxGridTableBase* table, bool takeOwnership = false, wxGridSelectionModes selmode = wxGridSelectCells);
    // Whether the cells are the grid's own.
    bool HasOwnCells() const { return m_table != nullptr; }

    // The cell, or null outside the grid.
    CGridCellNusk* GetCell(int row, int col) const;
    CGridCellCheckNusk* GetCheckCell(int row, int col) const;
    // Makes the cell one of the kind; a check cell starts unchecked.
    void SetCellKind(int row, int col, GridCellKind kind);
    GridCellKind GetCellKind(int row, int col) const;

    // The tip text, or the cell's text when it has none.
    wxString GetTipText(int row, int col) const;
    void SetTipText(int row, int col, const wxString& text);
    // The tip that pointing at the cell shows: empty when its text fits and
    // it is not always shown.
    wxString TipToShow(int row, int col);
    // The tip window while one is shown, and its text.
    wxWindow* ShownTip() const;
    wxString ShownTipText() const { return m_tip != nullptr ? m_tipText : wxString(); }

    // The header cell of a column (its tip and looks), null outside the grid.
    CGridCellNusk* GetHeaderCell(int col);
    // The tip that pointing at the column's header shows, as TipToShow.
    wxString HeaderTipToShow(int col);

    // Headers: -1 for none. The sort column's header is shaded while
    // m_bHighlightSortColumn is set.
    void SetSortColumn(int col);
    // The same with the direction the arrow shows, the rows left as they are.
    void SetSortColumn(int col, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool GetSortAscending() const { return m_sortAscending; }
    // Sorts the rows by the column (CompareCells) and marks it.
    void SortItems(int col, bool ascending);
    // Marks a cell changed; the sort column and its marker stay.
    void SetModified(bool modified, int row, int col);
    bool GetModified(int row, int col) const;
    void EnsureVisible(int row, int col) { MakeCellVisible(row, col); }
    // 0: no header row; 1: a header row one pixel taller than the toolkit's.
    bool SetFixedRowCount(int rows);
    int GetFixedRowCount() const { return m_fixedRows; }
    // The first data row whose text in the column equals text, or -1.
    int FindRowByText(int col, const wxString& text);
    // The first data row whose text reads (as atoi) as value, or -1.
    int FindRowByValue(int col, std::uint32_t value);
    // The header's colour for the column as drawn.
    wxColour HeaderColour(int col) const;
    // Where the sort arrow is drawn in the column's header (in the header
    // window's client coordinates); empty when the column shows none.
    wxRect SortArrowRect(int col);
    // The check box of a check cell, in the grid window's client coordinates.
    wxRect CheckBoxRect(int row, int col);

    // Fits the stretched last column to the grid's width now.
    void StretchLastColumn();

    bool m_bHighlightSortColumn = true;
    bool m_bStretchLastColumn = false;
    int m_nLastColumnMinWidth = 0;
    // A click on a column header sorts by it.
    bool m_bSortOnHeaderClick = true;

protected:
    void DrawColLabel(wxDC& dc, int col) override;

private:
    class CTable;
    CTable& Table() const;

    void SortOwnCells(int col, bool ascending);
    void OnLabelClick(wxGridEvent& event);
    void OnCellClick(wxGridEvent& event);
    void OnEditorShowing(wxGridEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnGridMotion(wxMouseEvent& event);
    void OnGridLeave(wxMouseEvent& event);
    void OnHeaderMotion(wxMouseEvent& event);
    void OnHeaderLeave(wxMouseEvent& event);
    // A tip for the area (in screen coordinates) unless one is up for it.
    void ShowTip(const wxString& tip, const wxRect& bounds);
    void CloseTip();

    CTable* m_table = nullptr;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_fixedRows = 1;
    wxGridCellCoords m_tipCell;
    int m_tipHeader = -1;
    wxTipWindow* m_tip = nullptr;
    wxString m_tipText;
    std::vector<std::unique_ptr<CGridCellNusk>> m_headerCells;
};
