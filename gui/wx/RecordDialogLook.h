// What the profile sub-dialogs and the group list dialogs share on the
// window: the bold header 1006, the icon, and their list grids (a fixed
// header row whose cells carry tips, whole rows selected, cells the
// operator does not type into, check-box cells that only a click toggles).
#pragma once

#include <wx/grid.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxStaticText;

namespace record_dialog_ids {
inline constexpr int kGrid = 1063;
} // namespace record_dialog_ids

struct GridColumnSpec {
    const char* title;
    const char* tip;
    // Pixels; 0: the rest of the grid's width less `rest`.
    int width;
    int rest = 0;
    bool check = false;
};

// The header 1006 with the title in the bold header font, and icon 107.
wxStaticText* CreateDialogHeader(wxDialog* dialog, const wxString& title);

class CListGrid : public wxGrid {
public:
    // dataRows: the rows below the header.
    CListGrid(wxWindow* parent, int dataRows, std::vector<GridColumnSpec> columns);

    // A click on a check cell of a data row (window row from 1).
    std::function<void(int windowRow, int column)> onCheckClick;
    // A data row became the selected one.
    std::function<void(int windowRow)> onSelect;

    void SetText(int windowRow, int column, const std::string& text);
    std::string Text(int windowRow, int column) const;
    void SetCheck(int windowRow, int column, bool checked);
    bool Check(int windowRow, int column) const;
    // Not editable: the columns from `first` get the button face.
    void SetLocked(int windowRow, int first, bool locked);
    void SelectWindowRow(int windowRow);
    const GridColumnSpec& Column(int column) const { return m_columns.at(static_cast<std::size_t>(column)); }

private:
    void FitRestColumn();
    void OnLabelMotion(wxMouseEvent& event);

    std::vector<GridColumnSpec> m_columns;
    int m_tipColumn = -1;
};

// A message box modal to the dialog; afterwards the edit's text is selected
// and the edit has the focus.
void ShowRangeMessage(wxDialog* dialog, wxWindow* edit, const std::string& message);
