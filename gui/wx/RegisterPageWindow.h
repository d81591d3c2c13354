// One page of the subscriber window's register browser: header, search
// label and edit, the register grid and the page's buttons, painted from the
// page's model (gui/logic/RegisterPages.h) and handing every click and key
// back to it.
#pragma once

#include <wx/grid.h>
#include <wx/panel.h>

#include <cstdint>

#include "gui/logic/RegisterPages.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

// The grid's view of a page's rows: texts, numbers right-aligned, the shaded
// IP Address cell of the SSI kinds that have no address of their own.
class CRegisterGridTable : public wxGridTableBase {
public:
    explicit CRegisterGridTable(const CRegisterPage& page);
    ~CRegisterGridTable() override;
    CRegisterGridTable(const CRegisterGridTable&) = delete;
    CRegisterGridTable& operator=(const CRegisterGridTable&) = delete;

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override { }
    bool IsEmptyCell(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

    // Tells the grid of rows that came or went since the last call.
    void SyncRowCount();

private:
    const CRegisterPage& m_page;
    int m_shownRows = 0;
    // Reference counted: the table holds one reference, each GetAttr hands
    // the grid another.
    wxGridCellAttr* m_numeric;
    wxGridCellAttr* m_shaded;
};

class CMasterTabDlgCustom : public wxPanel {
public:
    CMasterTabDlgCustom(wxWindow* parent, CRegisterPage& page);

    CRegisterPage& Model() { return m_page; }
    wxGrid* Grid() const { return m_grid; }
    // Paints what changed in the model since the last call.
    void Sync();
    // The page's tab was selected.
    void OnPageShown();

private:
    void OnGridSelectCell(wxGridEvent& event);
    void OnGridOpen(wxGridEvent& event);
    void OnGridLabelClick(wxGridEvent& event);
    void OnGridKey(wxKeyEvent& event);
    void OnSearchKeyUp(wxKeyEvent& event);
    void OnLabelMotion(wxMouseEvent& event);
    // Runs a model action, paints the result and gives the grid the focus.
    template <typename Action> void Act(Action action);

    CRegisterPage& m_page;
    CRegisterGridTable* m_table = nullptr;
    wxGrid* m_grid = nullptr;
    wxTextCtrl* m_search = nullptr;
    wxButton* m_addCopy = nullptr;
    wxButton* m_change = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_registration = nullptr;
    std::uint64_t m_revision = ~std::uint64_t { 0 };
    bool m_syncing = false;
    int m_tipColumn = -1;
};
