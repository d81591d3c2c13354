/*
 * Builds the controls that the record sub-dialogs share: the bold header and icon, the OK/Cancel
 * row, list grids with their cell access, and the switch from a sizer layout to an anchored one.
 * The grid helpers take window rows, with the header as row 0, and convert them with ToToolkitRow
 * and ToWindowRow, so callers never see the grid's own numbering. CreateListGrid has to come
 * before the cell setters, since it gives the grid its rows, columns and cell kinds.
 * AnchorDialogLayout runs once the dialog's sizer holds its controls, because it reads their
 * places from that sizer's layout and then replaces the sizer.
 */
#include "gui/wx/RecordDialogLook.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>

#include "gui/logic/GridCells.h"
#include "gui/wx/AnchorSizer.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/WindowLook.h"

namespace {

// The narrowest the column that takes the rest of the width gets.
constexpr int kRestColumnMinWidth = 60;

} // namespace

// Sets the header's look and the dialog's icon together, so each dialog that calls this gets both.
wxStaticText* CreateDialogHeader(wxDialog* dialog, const wxString& title)
{
    auto* header = new wxStaticText(dialog, kHeaderTextId, title);
    SetHeaderLook(header);
    dialog->SetIcons(WindowIcons(WindowIcon::Other));
    return header;
}

OkCancelRow CreateOkCancelRow(wxDialog* dialog)
{
    // The standard ids give Cancel the toolkit's default ending; OK is left for the dialog to
    // handle.
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    auto* cancel = new wxButton(dialog, wxID_CANCEL, "Cancel");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The stretch spacer pushes both buttons to the right edge of the row, with a 4-pixel gap
    // between them.
    row->AddStretchSpacer();
    row->Add(ok, 0, wxRIGHT, 4);
    row->Add(cancel, 0);
    return { ok, cancel, row };
}

CGridCtrlNusk* CreateListGrid(wxWindow* parent, int dataRows, const std::vector<GridColumnSpec>& columns, bool sortable)
{
    auto* grid = new CGridCtrlNusk(
        parent, record_dialog_ids::kGrid, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SUNKEN);
    const int count = static_cast<int>(columns.size());
    // Batching holds back redraws while the columns, rows and cell kinds are set, until EndBatch
    // below.
    grid->BeginBatch();
    grid->AppendCols(count);
    grid->AppendRows(dataRows);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->EnableEditing(false);
    grid->EnableDragRowSize(false);
    grid->DisableDragColMove();
    grid->SetCellHighlightPenWidth(0);
    grid->m_bSortOnHeaderClick = sortable;
    // fixed sums the widths of the sized columns; rest is the last column of width 0, or -1 if
    // there is none.
    int fixed = 0;
    int rest = -1;
    for (int column = 0; column < count; ++column) {
        const GridColumnSpec& spec = columns[static_cast<std::size_t>(column)];
        grid->SetColLabelValue(column, spec.title);
        if (spec.width > 0) {
            // GridColumnWidth is given the title and the listed values as well as the spec's
            // width, so that the widest value fits.
            const int width = GridColumnWidth(*grid, spec.width, spec.title, spec.values);
            grid->SetColSize(column, width);
            fixed += width;
        } else {
            rest = column;
        }
        // Text is the cells' default kind, so only a column of another kind sets the kind of each
        // data row's cell.
        for (int row = 0; row < dataRows && spec.kind != GridCellKind::Text; ++row)
            grid->SetCellKind(row, column, spec.kind);
        CGridCellNusk* header = grid->GetHeaderCell(column);
        header->SetTitleTip(spec.tip, true);
        header->m_bShowSortArrow = sortable;
    }
    // No horizontal scroll bar; the vertical one appears as the toolkit decides.
    grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    const int restMinWidth = DesignPixels(grid, kRestColumnMinWidth);
    // A last rest column uses the grid's own stretching. Any other rest column is resized on each
    // size event to the client width less the fixed columns, never below the minimum. With fixed
    // columns of 80 and 120 pixels and a 350-pixel client area it gets 150; at 230 pixels it gets
    // the minimum.
    if (rest == count - 1) {
        grid->m_bStretchLastColumn = true;
        grid->m_nLastColumnMinWidth = restMinWidth;
    } else if (rest >= 0) {
        grid->Bind(wxEVT_SIZE, [grid, rest, fixed, restMinWidth](wxSizeEvent& event) {
            // Skip keeps the grid's own size handling running as well.
            event.Skip();
            grid->SetColSize(rest, std::max(restMinWidth, grid->GetClientSize().x - fixed));
        });
    }
    grid->EndBatch();
    return grid;
}

void SetGridText(CGridCtrlNusk& grid, int windowRow, int column, const std::string& text)
{
    // Only a changed value is set, so refilling a grid with the same texts leaves its cells
    // untouched.
    const wxString value = wxString::FromUTF8(text);
    if (grid.GetCellValue(ToToolkitRow(windowRow), column) != value)
        grid.SetCellValue(ToToolkitRow(windowRow), column, value);
}

std::string GridText(const CGridCtrlNusk& grid, int windowRow, int column)
{
    // Read back from the toolkit's string as UTF-8, the reverse of SetGridText.
    return std::string(grid.GetCellValue(ToToolkitRow(windowRow), column).utf8_str());
}

void SetGridCheck(CGridCtrlNusk& grid, int windowRow, int column, bool checked)
{
    // A cell without a check box gives null and nothing happens; the same goes for a check already
    // in the wanted state.
    CGridCellCheckNusk* cell = grid.GetCheckCell(ToToolkitRow(windowRow), column);
    if (cell == nullptr || cell->GetCheck() == checked)
        return;
    cell->SetCheck(checked);
    // The check state lives in the cell, not in the grid's values, so this one cell is refreshed
    // to redraw its box.
    grid.RefreshBlock(ToToolkitRow(windowRow), column, ToToolkitRow(windowRow), column);
}

bool GridCheck(const CGridCtrlNusk& grid, int windowRow, int column)
{
    const CGridCellCheckNusk* cell = grid.GetCheckCell(ToToolkitRow(windowRow), column);
    // A cell that is not a check cell reads as unchecked.
    return cell != nullptr && cell->GetCheck();
}

void LockGridRow(CGridCtrlNusk& grid, int windowRow, int first, bool locked)
{
    const int row = ToToolkitRow(windowRow);
    // Locked cells take the button face colour; unlocking gives back the grid's default background
    // rather than any colour set before.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (int column = first; column < grid.GetNumberCols(); ++column) {
        grid.SetCellBackgroundColour(row, column, locked ? face : grid.GetDefaultCellBackgroundColour());
        if (CGridCellCheckNusk* cell = grid.GetCheckCell(row, column))
            cell->SetCheckEnabled(!locked);
    }
}

void SelectGridRow(CGridCtrlNusk& grid, int windowRow)
{
    const int row = ToToolkitRow(windowRow);
    // Window rows that convert to no row of the grid are ignored.
    if (row < 0 || row >= grid.GetNumberRows())
        return;
    grid.SelectRow(row);
    // The cursor goes to the row's first column and the row is scrolled into view before the whole
    // grid is redrawn.
    grid.SetGridCursor(row, 0);
    grid.EnsureVisible(row, 0);
    grid.ForceRefresh();
}

void OnGridCheckClick(CGridCtrlNusk* grid, std::function<void(int windowRow, int column, bool checked)> handler)
{
    // Bound on the parent with the grid's id. Every list grid made here has that same id, so the
    // event's object is checked to pick out this grid.
    grid->GetParent()->Bind(
        wxEVT_GRID_CELL_LEFT_CLICK,
        [grid, handler = std::move(handler)](wxGridEvent& event) {
            // The grid goes on with the click (cursor and selection).
            event.Skip();
            if (event.GetEventObject() != grid)
                return;
            // Clicks on cells without a check box never reach the handler.
            if (const CGridCellCheckNusk* cell = grid->GetCheckCell(event.GetRow(), event.GetCol()))
                handler(ToWindowRow(event.GetRow()), event.GetCol(), cell->GetCheck());
        },
        grid->GetId());
}

void OnGridRowSelect(CGridCtrlNusk* grid, std::function<void(int windowRow)> handler)
{
    grid->Bind(wxEVT_GRID_SELECT_CELL, [handler = std::move(handler)](wxGridEvent& event) {
        event.Skip();
        // Selection events with no row (negative) are passed over.
        if (event.GetRow() >= 0)
            handler(ToWindowRow(event.GetRow()));
    });
}

void AnchorDialogLayout(wxWindow* dialog, const std::vector<AnchorEntry>& entries, const std::vector<AnchorTwin>& twins)
{
    wxSizer* sizer = dialog->GetSizer();
    // Top-level children, such as other dialogs owned by this one, stay out of the layout.
    std::vector<wxWindow*> children;
    for (wxWindow* child : dialog->GetChildren())
        if (!child->IsTopLevel())
            children.push_back(child);
    // Laid out with every control of the sizer shown, so that one hidden
    // now has its place when it is shown later.
    std::map<wxWindow*, bool> shown;
    for (wxWindow* child : children) {
        shown[child] = child->IsShown();
        if (child->GetContainingSizer() != nullptr)
            child->Show();
        // A label's size as the toolkit reports it before the window is
        // shown may not yet count a font set on it (the bold ones).
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            const wxSize best = label->GetBestSize();
            const wxSize text = label->GetTextExtent(label->GetLabel());
            // Example: a best width of 40 and a text extent of 50 give a minimum width of 52; the
            // height is the larger of the two.
            label->SetMinSize(wxSize(std::max(best.x, text.x + 2), std::max(best.y, text.y)));
        }
    }
    if (sizer != nullptr) {
        // Without a sizer nothing is laid out, and each control's present rectangle is taken as
        // its place.
        sizer->SetSizeHints(dialog);
        dialog->Layout();
    }
    std::map<wxWindow*, wxRect> places;
    for (wxWindow* child : children) {
        places[child] = child->GetRect();
        // Each control's shown state is restored once its place is recorded.
        child->Show(shown[child]);
    }
    for (const AnchorTwin& twin : twins)
        places[twin.twin] = places[twin.of];
    // The client size after layout is the design size that the anchors measure their distances
    // from.
    const wxSize design = dialog->GetClientSize();
    // SetSizer deletes the old sizer by default, so the sizer-laid places are kept only in places.
    dialog->SetSizer(nullptr);
    auto* anchored = new CAnchorSizer(design);
    for (wxWindow* child : children) {
        unsigned anchors = kAnchorLeft | kAnchorTop;
        // A control listed more than once takes its last entry's anchors; an unlisted one stays
        // anchored to the top and left.
        for (const AnchorEntry& entry : entries)
            if (entry.control == child)
                anchors = entry.anchors;
        anchored->AddAnchored(child, places[child], anchors);
    }
    dialog->SetSizer(anchored);
    // The dialog's minimum size now comes from the anchored sizer.
    anchored->SetSizeHints(dialog);
}

void ShowRangeMessage(wxDialog* dialog, wxWindow* edit, const std::string& message)
{
    // The box carries the dialog's title and is modal to it.
    GuiMessageBox(dialog, wxString::FromUTF8(message), dialog->GetTitle(), wxOK | wxICON_EXCLAMATION);
    // Only a text edit gets its text selected and scrolled to the start; any other control just
    // gets the focus.
    if (auto* text = dynamic_cast<wxTextCtrl*>(edit)) {
        text->SelectAll();
        text->ShowPosition(0);
    }
    edit->SetFocus();
}
