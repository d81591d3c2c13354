// What the profile sub-dialogs and the group list dialogs share on the
// window: the bold header 1006, the icon, their list grids (the windows'
// grid with one header row whose cells carry tips, whole rows selected,
// cells the operator does not type into, check cells that only a click on
// their box toggles) and their anchored layout.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/wx/GridCtrlNusk.h"

class wxBoxSizer;
class wxButton;
class wxDialog;
class wxStaticText;

namespace record_dialog_ids {
inline constexpr int kGrid = 1063;
} // namespace record_dialog_ids

struct GridColumnSpec {
    const char* title;
    const char* tip;
    // Pixels; 0: what the other columns leave of the grid's width.
    int width;
    GridCellKind kind = GridCellKind::Text;
    // Every value of a fixed set the column shows, so that the widest fits;
    // none for texts of no fixed length.
    std::vector<const char*> values = {};
};

// The header 1006 with the title in the bold header font, and icon 107.
wxStaticText* CreateDialogHeader(wxDialog* dialog, const wxString& title);

// OK and Cancel at the bottom right of a dialog, and their row for its
// sizer. What OK does is the dialog's; Cancel ends it as the toolkit does.
struct OkCancelRow {
    wxButton* ok;
    wxButton* cancel;
    wxBoxSizer* row;
};
OkCancelRow CreateOkCancelRow(wxDialog* dialog);

// A list grid 1063 of dataRows rows below its header. sortable: a click on
// a header sorts by its column, the sort column's header shaded and showing
// the arrow; otherwise the rows keep their places (they stand for slots of
// the record) and no header shows an arrow.
CGridCtrlNusk* CreateListGrid(
    wxWindow* parent, int dataRows, const std::vector<GridColumnSpec>& columns, bool sortable = false);

// Rows are the window's: the header is row 0, data from row 1.
void SetGridText(CGridCtrlNusk& grid, int windowRow, int column, const std::string& text);
std::string GridText(const CGridCtrlNusk& grid, int windowRow, int column);
void SetGridCheck(CGridCtrlNusk& grid, int windowRow, int column, bool checked);
bool GridCheck(const CGridCtrlNusk& grid, int windowRow, int column);
// Not editable: the cells from column first get the button face and the
// check cells among them are locked.
void LockGridRow(CGridCtrlNusk& grid, int windowRow, int first, bool locked);
void SelectGridRow(CGridCtrlNusk& grid, int windowRow);

// After the grid has handled a click on one of its check cells (the box may
// have toggled): the row, the column and the cell's state now. The holder is
// the grid's parent, which sees the click once the grid is done with it.
void OnGridCheckClick(CGridCtrlNusk* grid, std::function<void(int windowRow, int column, bool checked)> handler);
// A data row became the selected one.
void OnGridRowSelect(CGridCtrlNusk* grid, std::function<void(int windowRow)> handler);

// Hands the dialog's controls, laid out by its present sizer, to an anchor
// table at that size: each listed control keeps its distances to the edges
// it is anchored to when the dialog is resized, every other one its place.
// A twin (a read-only edit standing in for a combo box) takes the place of
// the control it stands in for.
struct AnchorEntry {
    wxWindow* control;
    unsigned anchors;
};
struct AnchorTwin {
    wxWindow* twin;
    wxWindow* of;
};
void AnchorDialogLayout(
    wxWindow* dialog, const std::vector<AnchorEntry>& entries, const std::vector<AnchorTwin>& twins = {});

// A message box modal to the dialog; afterwards the edit's text is selected
// and the edit has the focus.
void ShowRangeMessage(wxDialog* dialog, wxWindow* edit, const std::string& message);
