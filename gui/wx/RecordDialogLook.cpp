#include "gui/wx/RecordDialogLook.h"

#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/logic/GridCells.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/WindowLook.h"

wxStaticText* CreateDialogHeader(wxDialog* dialog, const wxString& title)
{
    auto* header = new wxStaticText(dialog, kHeaderTextId, title);
    SetHeaderLook(header);
    dialog->SetIcons(WindowIcons(WindowIcon::Other));
    return header;
}

CListGrid::CListGrid(wxWindow* parent, int dataRows, std::vector<GridColumnSpec> columns)
    : wxGrid(parent, record_dialog_ids::kGrid, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SUNKEN)
    , m_columns(std::move(columns))
{
    CreateGrid(dataRows, static_cast<int>(m_columns.size()), wxGridSelectRows);
    HideRowLabels();
    EnableEditing(false);
    EnableDragRowSize(false);
    DisableDragColMove();
    SetColLabelSize(GetDefaultRowSize() + 1);
    SetCellHighlightPenWidth(0);
    for (int column = 0; column < static_cast<int>(m_columns.size()); ++column) {
        const GridColumnSpec& spec = Column(column);
        SetColLabelValue(column, spec.title);
        if (spec.width > 0)
            SetColSize(column, spec.width);
        if (spec.check) {
            auto* attr = new wxGridCellAttr;
            attr->SetRenderer(new wxGridCellBoolRenderer);
            attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
            SetColAttr(column, attr);
        }
    }
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& event) {
        const int column = event.GetCol();
        const int row = ToWindowRow(event.GetRow());
        SelectWindowRow(row);
        if (column >= 0 && Column(column).check && onCheckClick)
            onCheckClick(row, column);
    });
    Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        if (onSelect && event.GetRow() >= 0)
            onSelect(ToWindowRow(event.GetRow()));
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        FitRestColumn();
    });
    GetGridColLabelWindow()->Bind(wxEVT_MOTION, &CListGrid::OnLabelMotion, this);
}

void CListGrid::FitRestColumn()
{
    const int width = GetClientSize().x;
    for (int column = 0; column < static_cast<int>(m_columns.size()); ++column) {
        const GridColumnSpec& spec = Column(column);
        if (spec.width == 0)
            SetColSize(column, std::max(20, width - spec.rest));
    }
}

void CListGrid::OnLabelMotion(wxMouseEvent& event)
{
    event.Skip();
    const int column = XToCol(event.GetX() + GetScrollPos(wxHORIZONTAL) * GetScrollLineX());
    if (column == m_tipColumn)
        return;
    m_tipColumn = column;
    wxWindow* labels = GetGridColLabelWindow();
    if (column >= 0)
        labels->SetToolTip(Column(column).tip);
    else
        labels->UnsetToolTip();
}

void CListGrid::SetText(int windowRow, int column, const std::string& text)
{
    const wxString value = wxString::FromUTF8(text);
    if (GetCellValue(ToToolkitRow(windowRow), column) != value)
        SetCellValue(ToToolkitRow(windowRow), column, value);
}

std::string CListGrid::Text(int windowRow, int column) const
{
    return std::string(GetCellValue(ToToolkitRow(windowRow), column).utf8_str());
}

void CListGrid::SetCheck(int windowRow, int column, bool checked)
{
    SetCellValue(ToToolkitRow(windowRow), column, checked ? "1" : "");
}

bool CListGrid::Check(int windowRow, int column) const
{
    return !GetCellValue(ToToolkitRow(windowRow), column).empty();
}

void CListGrid::SetLocked(int windowRow, int first, bool locked)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (int column = first; column < GetNumberCols(); ++column)
        SetCellBackgroundColour(ToToolkitRow(windowRow), column, locked ? face : GetDefaultCellBackgroundColour());
}

void CListGrid::SelectWindowRow(int windowRow)
{
    const int row = ToToolkitRow(windowRow);
    if (row < 0 || row >= GetNumberRows())
        return;
    SelectRow(row);
    SetGridCursor(row, 0);
    MakeCellVisible(row, 0);
    ForceRefresh();
}

void ShowRangeMessage(wxDialog* dialog, wxWindow* edit, const std::string& message)
{
    GuiMessageBox(dialog, wxString::FromUTF8(message), dialog->GetTitle(), wxOK | wxICON_EXCLAMATION);
    if (auto* text = dynamic_cast<wxTextCtrl*>(edit)) {
        text->SelectAll();
        text->ShowPosition(0);
    }
    edit->SetFocus();
}
