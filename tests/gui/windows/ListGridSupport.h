// The list grids of the record dialogs from a test: a check cell's state, and
// a left click on a cell that goes through the grid's own mouse handling (on
// the check box or beside it), on the GUI thread.
#pragma once

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <wx/control.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <chrono>
#include <string>
#include <vector>

#include "gui/wx/GridCtrlNusk.h"
#include "tests/gui/support/GuiTestSupport.h"

namespace guitest {

// A column that shows its header and the widest values it may hold whole:
// the toolkit's extent of each text, in the font the grid draws it in,
// within the column's drawn width less the grid's margins (4 pixels each
// side of a header, 2 of a cell). No values: a column whose cells hold
// check boxes or texts of no fixed length.
struct ColumnRoom {
    int column;
    std::vector<const char*> widest;
};

inline void ExpectColumnsShowTheirTexts(wxGrid* grid, const std::vector<ColumnRoom>& columns)
{
    constexpr int kHeaderMargin = 4;
    constexpr int kCellMargin = 2;
    const wxFont headerFont = grid->GetLabelFont();
    const wxFont cellFont = grid->GetDefaultCellFont();
    const auto extent = [grid](const wxString& text, const wxFont& font) {
        int width = 0;
        int height = 0;
        grid->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        return width;
    };
    for (const ColumnRoom& room : columns) {
        const int width = grid->GetColSize(room.column);
        const wxString header = grid->GetColLabelValue(room.column);
        EXPECT_LE(extent(header, headerFont) + 2 * kHeaderMargin, width) << "header \"" << header << "\"";
        for (const char* text : room.widest)
            EXPECT_LE(extent(text, cellFont) + 2 * kCellMargin, width) << header << ": \"" << text << "\"";
    }
}

// A field shows a text whole: the toolkit's extent of the text in the
// field's font, with the room the toolkit's entry takes beside its text
// (frame and padding, as an entry reports it before it is laid out; laid
// out, a centred entry reports its text's offset instead), within the
// field's drawn width.
inline void ExpectFieldShowsText(wxControl* field, const wxString& text)
{
    ASSERT_NE(field, nullptr);
    auto* probe = new wxTextCtrl(field->GetParent(), wxID_ANY);
    probe->SetFont(field->GetFont());
    const int needed = probe->GetSizeFromTextSize(probe->GetTextExtent(text).x).x;
    probe->Destroy();
    EXPECT_LE(needed, field->GetSize().x) << "field " << field->GetId() << ": \"" << text << "\"";
}

inline CGridCtrlNusk* ListGrid(wxWindow* holder, int gridId = 1063)
{
    return dynamic_cast<CGridCtrlNusk*>(holder->FindWindow(gridId));
}

// A check cell of a window row (the header is row 0) is checked.
inline bool Checked(wxWindow* holder, int row, int column, int gridId = 1063)
{
    CGridCtrlNusk* grid = ListGrid(holder, gridId);
    const CGridCellCheckNusk* cell = grid != nullptr ? grid->GetCheckCell(row - 1, column) : nullptr;
    return cell != nullptr && cell->GetCheck();
}

enum class ClickAt {
    Box,    // the middle of a check cell's box
    Beside, // the cell's right end, away from any box
};

// Where a click lands, in the grid window's client coordinates, once the
// cell is scrolled into view.
inline wxPoint CellPoint(CGridCtrlNusk* grid, int row, int column, ClickAt at)
{
    grid->MakeCellVisible(row - 1, column);
    const wxRect cell = grid->CellToRect(row - 1, column);
    const wxPoint origin = grid->CalcScrolledPosition(cell.GetPosition());
    if (at == ClickAt::Box) {
        const wxRect box = grid->CheckBoxRect(row - 1, column);
        return box.GetPosition() + wxPoint(box.width / 2, box.height / 2);
    }
    return origin + wxPoint(cell.width - 3, cell.height / 2);
}

// A left button press and release on the grid window, handled as the grid
// handles the pointer's: the cell's click event, the cursor, the selection.
inline void MouseClickCell(wxWindow* holder, int row, int column, ClickAt at = ClickAt::Beside, int gridId = 1063)
{
    CGridCtrlNusk* grid = ListGrid(holder, gridId);
    ASSERT_NE(grid, nullptr);
    const wxPoint point = CellPoint(grid, row, column, at);
    wxWindow* window = grid->GetGridWindow();
    for (wxEventType type : { wxEVT_LEFT_DOWN, wxEVT_LEFT_UP }) {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
}

// A real click through the X server at a point of the window's client
// area. From the test thread.
inline void RealClick(wxWindow* window, const wxPoint& point)
{
    RunOnGui([window, point] {
        wxUIActionSimulator input;
        input.MouseMove(window->ClientToScreen(point));
        input.MouseClick();
    });
}

// A real click on a cell; true once the grid has handled it (its cursor is
// on the cell, moved off it before). From the test thread.
inline bool RealClickCell(CGridCtrlNusk* grid, int row, int column, ClickAt at)
{
    wxPoint point;
    RunOnGui([&] {
        grid->SetGridCursor(row - 1, column == 0 ? 1 : 0);
        point = CellPoint(grid, row, column, at);
    });
    RealClick(grid->GetGridWindow(), point);
    return Eventually(
        [&] {
            bool there = false;
            RunOnGui([&] { there = grid->GetGridCursorRow() == row - 1 && grid->GetGridCursorCol() == column; });
            return there;
        },
        std::chrono::seconds(30));
}

// A real click on the middle of a column's header. From the test thread.
inline void RealClickHeader(CGridCtrlNusk* grid, int column)
{
    wxPoint point;
    RunOnGui([&] {
        const int x = grid->CalcScrolledPosition(grid->CellToRect(0, column).GetPosition()).x;
        point = wxPoint(x + grid->GetColSize(column) / 2, grid->GetColLabelSize() / 2);
    });
    RealClick(grid->GetGridColLabelWindow(), point);
}

} // namespace guitest
