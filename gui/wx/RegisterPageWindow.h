// One page of the subscriber window's register browser: header, search
// label and edit, the register grid and the page's buttons, painted from the
// page's model (gui/logic/RegisterPages.h) and handing every click and key
// back to it. The page keeps its controls at the edges they are anchored to.
#pragma once

#include <wx/colour.h>

#include <cstdint>
#include <functional>

#include "gui/logic/RegisterPages.h"
#include "gui/wx/CustomGrid.h"
#include "gui/wx/CustomTab.h"

class wxButton;
class wxTextCtrl;

// The grid's view of a page's rows: texts, number columns as numbers
// (right-aligned), the shaded IP Address cell of the SSI kinds that have no
// address of their own. A header click sorts the model.
class CRegisterGridTable : public CGridSortedTable {
public:
    CRegisterGridTable(CRegisterPage& page, const wxColour& shade);
    ~CRegisterGridTable() override;
    CRegisterGridTable(const CRegisterGridTable&) = delete;
    CRegisterGridTable& operator=(const CRegisterGridTable&) = delete;

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override { }
    bool IsEmptyCell(int row, int col) override;
    wxString GetTypeName(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;
    void SortRows(int col, bool ascending) override;

    // Tells the grid of rows that came or went since the last call.
    void SyncRowCount();

    // After a sort by a header click.
    std::function<void()> onSorted;

private:
    CRegisterPage& m_page;
    int m_shownRows = 0;
    // Reference counted: the table holds one reference, each GetAttr hands
    // the grid another.
    wxGridCellAttr* m_shaded;
};

class CMasterTabDlgCustom : public CCustomTabDialog, public CGridPage {
public:
    CMasterTabDlgCustom(CCustomTabCtrl* tabs, CRegisterPage& page);

    CRegisterPage& Model() { return m_page; }
    CCustomGrid* Grid() const { return m_grid; }
    // Paints what changed in the model since the last call.
    void Sync();
    // The page's tab was selected: painted, the focus on the grid.
    void ShowPage() override;

    // The grid's Enter and Delete.
    void OnChange() override;
    void OnDelete() override;

private:
    void CreateControls();
    void OnGridSelectCell(wxGridEvent& event);
    void OnGridOpen(wxGridEvent& event);
    void OnSearchKeyUp(wxKeyEvent& event);
    // Runs a model action, paints the result and gives the grid the focus.
    template <typename Action> void Act(Action action);

    CRegisterPage& m_page;
    CRegisterGridTable* m_table = nullptr;
    CCustomGrid* m_grid = nullptr;
    wxTextCtrl* m_search = nullptr;
    wxButton* m_addCopy = nullptr;
    wxButton* m_change = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_registration = nullptr;
    std::uint64_t m_revision = ~std::uint64_t { 0 };
    bool m_syncing = false;
    // The column whose border was double-clicked, -1 for none.
    int m_fitColumn = -1;
};
