/*
 * Builds the read-only registration dialog: label/value pairs for each registration field, a
 * groups grid below them, and a Close button. RunModal opens the model for one SSI, paints the
 * dialog, runs it modal to the parent and closes the model. OnRegistrationChanged repaints only
 * when the model reports that the update concerned it. ShowModel rewrites only fields whose text
 * changed, and it refills the groups grid only when the model's GroupsFilled value differs from
 * the one last shown.
 */
#include "gui/wx/SubscriberRegDetailsDlg.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GridCtrlNusk.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"
#include "gui/wx/WindowLook.h"
#include "textlib/WindowStrings.h"

using namespace reg_details_ids;

namespace {

// Ties a RegField to its control id and label; m_fields is indexed by the field's numeric value.
struct FieldSpec {
    RegField field;
    int id;
    const char* label;
};
// Each RegField must appear exactly once. Otherwise its m_fields slot stays null and ShowModel
// dereferences it.
constexpr FieldSpec kFields[kRegFieldCount] = {
    { RegField::Ssi, kSsi, "SSI:" },
    { RegField::UserNumber, 1083, "User Number:" },
    { RegField::Description, 1084, "Description:" },
    { RegField::Status, 1085, "Reg. Status:" },
    { RegField::Node, 1086, "Reg. Node:" },
    { RegField::Time, 1087, "Reg. Time:" },
    { RegField::GroupScanning, 1088, "Group Scanning:" },
    { RegField::Encryption, 1089, "Air If. Encr.:" },
    { RegField::MsClass, 1090, "MS Class [Hex]:" },
    { RegField::Scch, 1091, "SCCH Info:" },
    { RegField::EnergyEconomy, 1092, "Energy Economy Grp:" },
};

// The last column's least width, when the others take the whole grid.
constexpr int kLastColumnMinWidth = 60;

wxString Text(const std::string& bytes)
{
    // Bytes are taken as 8-bit data, one character per byte, with no UTF-8 decoding.
    return wxString::From8BitData(bytes.data(), bytes.size());
}

} // namespace

CSubscriberRegDetailsDlg::CSubscriberRegDetailsDlg(wxWindow* parent)
    : CSubscriberRegDetailsDlg(parent, Host())
{
}

CSubscriberRegDetailsDlg::CSubscriberRegDetailsDlg(wxWindow* parent, const GuiHostApi& host)
    : TParentModal<wxDialog>(parent, kRegDetailsDlgId, "Registration details", wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER)
    , m_model(host)
    , m_cellColour(wxSystemSettings::GetColour(IsVisualThemeActive() ? wxSYS_COLOUR_MENUBAR : wxSYS_COLOUR_MENU))
{
    SetIcons(WindowIcons(WindowIcon::Other));
    CreateControls();
    SetEscapeId(kClose);
    // Close and Escape both end the dialog with wxID_OK.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, kClose);
}

void CSubscriberRegDetailsDlg::CreateControls()
{
    const auto dlu = [this](int x) { return DesignDialogUnitsX(this, x); };
    // There are four columns (label, value, label, value), and the value columns 1 and 3 share the
    // extra width. The 11 fields fill row by row, giving five full rows and a sixth holding one
    // pair.
    auto* fields = new wxFlexGridSizer(4, dlu(2), dlu(4));
    fields->AddGrowableCol(1);
    fields->AddGrowableCol(3);
    for (const FieldSpec& spec : kFields) {
        fields->Add(new wxStaticText(this, wxID_ANY, spec.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new CColorEdit(this, spec.id, 0);
        edit->SetReadOnly(true);
        // Each value box is at least 80 horizontal dialog units wide.
        edit->SetMinSize(wxSize(dlu(80), -1));
        m_fields[static_cast<std::size_t>(spec.field)] = edit;
        fields->Add(edit, 1, wxEXPAND);
    }

    auto* groupsLabel = new wxStaticText(this, wxID_ANY, "Groups:");
    // A display-only list: one header row whose cells' tips always show,
    // whole rows selected, nothing typed into, in the order of the
    // positions (no header sorting), sorted by column 0.
    m_grid = new CGridCtrlNusk(this, kGroups);
    m_grid->AppendCols(static_cast<int>(kRegGroupColumns));
    m_grid->SetFixedRowCount(1);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->EnableDragRowSize(false);
    m_grid->SetCellHighlightPenWidth(0);
    m_grid->SetCellHighlightROPenWidth(0);
    m_grid->m_bSortOnHeaderClick = false;
    // Rows beyond the grid's height scroll; the columns fill its width.
    m_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    int othersWidth = 0;
    for (std::size_t c = 0; c < kRegGroupColumns; ++c) {
        const RegGroupColumn& column = kRegGroupColumnTable[c];
        const int col = static_cast<int>(c);
        m_grid->SetColLabelValue(col, column.header);
        m_grid->GetHeaderCell(col)->SetTitleTip(column.tip, true);
        // Every column but the last gets its designed width, and those widths are summed; the last
        // column is sized after the fit, from the grid's real width.
        if (c + 1 < kRegGroupColumns) {
            const int width = DesignPixels(this, column.width);
            m_grid->SetColSize(col, width);
            othersWidth += width;
        }
    }
    m_grid->SetSortColumn(0, true);
    // The grid is at least as wide as the fixed columns plus 60 dialog units, and 90 dialog units
    // high.
    m_grid->SetMinSize(wxSize(othersWidth + dlu(60), dlu(90)));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxALL | wxEXPAND, dlu(7));
    sizer->Add(groupsLabel, 0, wxLEFT | wxRIGHT, dlu(7));
    sizer->Add(m_grid, 1, wxALL | wxEXPAND, dlu(7));
    sizer->Add(new wxButton(this, kClose, "Close"), 0, wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, dlu(7));
    // The fit has to come first, so that the grid's client width read below is its real width.
    SetSizerAndFit(sizer);
    // The grid grows with the dialog both ways, Close keeps to the
    // bottom-right corner, the fields and labels stay.
    AnchorDialogLayout(this,
        { { m_grid, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom },
            { FindWindow(kClose), kAnchorRight | kAnchorBottom } });

    // The last column takes what the others leave of the grid's width.
    const int rest = m_grid->GetClientSize().x - othersWidth;
    // Example: with a client width of 500 and fixed columns of 420, the last column gets 80
    // pixels. If the remainder falls below the scaled minimum of 60, the minimum is used and the
    // grid scrolls sideways.
    m_grid->SetColSize(static_cast<int>(kRegGroupColumns) - 1, std::max(rest, DesignPixels(this, kLastColumnMinWidth)));
    m_fixedSize = GetSize();
    // The width is fixed; the height grows from the first size on.
    SetSizeHints(m_fixedSize.x, m_fixedSize.y, m_fixedSize.x, -1);
}

int CSubscriberRegDetailsDlg::RunModal(std::uint32_t ssi)
{
    m_model.Open(ssi);
    ShowModel();
    CentreOnParent();
    // The model stays open while the dialog runs, so OnRegistrationChanged can update it, and it
    // is closed once the modal loop returns.
    const int code = RunParentModal(*this, GetParent());
    m_model.Close();
    return code;
}

void CSubscriberRegDetailsDlg::OnRegistrationChanged(std::uint32_t ssi)
{
    // Only updates the model reports as relevant trigger a repaint.
    if (m_model.OnRegistrationChanged(ssi))
        ShowModel();
}

void CSubscriberRegDetailsDlg::ShowModel()
{
    for (std::size_t k = 0; k < kRegFieldCount; ++k) {
        const wxString text = Text(m_model.Field(static_cast<RegField>(k)));
        if (m_fields[k]->GetValue() != text)
            m_fields[k]->ChangeValue(text);
    }
    // GroupsFilled acts as a change mark: the grid is rebuilt only when it differs from the value
    // stored at the last fill.
    if (m_model.GroupsFilled() != m_groupsShown)
        FillGroups();
}

void CSubscriberRegDetailsDlg::FillGroups()
{
    m_groupsShown = m_model.GroupsFilled();
    const std::vector<RegGroupRow>& rows = m_model.Groups();
    // Batching holds repaints until all rows are rebuilt.
    m_grid->BeginBatch();
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < kRegGroupColumns; ++c) {
            const int row = static_cast<int>(r);
            const int col = static_cast<int>(c);
            m_grid->SetCellValue(row, col, Text(rows[r][c]));
            // Each new cell takes the stored cell colour.
            m_grid->SetCellBackgroundColour(row, col, m_cellColour);
        }
    }
    m_grid->EndBatch();
    // This forces one repaint now that the batch is done.
    m_grid->ForceRefresh();
}
