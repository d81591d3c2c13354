/*
 * Builds the organization dialog's controls on a grid and keeps them a mirror of the dialog model.
 * Every operator action goes to the model and is followed by ShowModel, which writes every control
 * from the model's state. m_showing stays set during ShowModel, so the text and address events its
 * own writes raise are not fed back as edits. Register texts are byte strings and pass through
 * 8-bit conversions in both directions.
 */
#include "gui/wx/ChangeOrganizationDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/WindowLook.h"

using namespace organization_ids;

namespace {

// The register's texts are bytes; each shows as the character of its value.
wxString Text(const std::string& bytes)
{
    // Each byte becomes the character of the same value; Bytes below reverses this for text that
    // arrived this way.
    return wxString::From8BitData(bytes.data(), bytes.size());
}

std::string Bytes(const wxString& text)
{
    const wxCharBuffer buffer = text.To8BitData();
    return std::string(buffer.data(), buffer.length());
}

void ShowText(wxTextCtrl* edit, const std::string& text)
{
    const wxString value = Text(text);
    // ChangeValue, unlike SetValue, raises no wxEVT_TEXT, so writing a text does not reach the
    // edit handlers.
    if (edit->GetValue() != value)
        edit->ChangeValue(value);
}

void ShowEdit(CColorEdit* edit, const OrgEditState& state)
{
    ShowText(edit, state.text);
    edit->SetLook(state.look);
}

void ShowBox(wxCheckBox* box, const OrgCheckState& state)
{
    box->SetValue(state.checked);
    box->Enable(state.enabled);
}

} // namespace

CChangeOrganizationDlg::CChangeOrganizationDlg(wxWindow* parent)
    : CChangeOrganizationDlg(parent, Host(), GetGuiAccessLevel())
{
}

CChangeOrganizationDlg::CChangeOrganizationDlg(wxWindow* parent, const GuiHostApi& host, std::uint32_t accessLevel)
    : TParentModal<wxDialog>(
        parent, kChangeOrganizationDlgId, "Organization", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
    , m_model(host, accessLevel)
{
    SetIcons(WindowIcons(WindowIcon::Other));
    CreateControls();
    // Escape acts as a click on Cancel, so it ends the dialog through the same handler with
    // wxID_CANCEL.
    SetEscapeId(kCancel);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, kOk);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, kCancel);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, kApply);
}

void CChangeOrganizationDlg::CreateControls()
{
    const auto dlu = [this](int x) { return DesignDialogUnitsX(this, x); };
    const auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, text); };
    const int centre = wxALIGN_CENTER_VERTICAL;

    // Design widths in dialog units, in OrgEdit order, which is also the order of the ids from
    // kNumber up.
    static constexpr int kEditWidths[kOrgEditCount] = { 24, 110, 30, 30, 44, 44, 40, 40 };
    for (std::size_t k = 0; k < kOrgEditCount; ++k) {
        const auto edit = static_cast<OrgEdit>(k);
        const int id = kNumber + static_cast<int>(k);
        auto* control = new CColorEdit(this, id, m_model.Edit(edit).maxLength, edit != OrgEdit::Description);
        control->SetMinSize(wxSize(dlu(kEditWidths[k]), -1));
        m_edits[k] = control;
        // On the dialog, so that the edit has cut its text to its length first.
        Bind(
            wxEVT_TEXT,
            [this, edit](wxCommandEvent& event) {
                if (m_showing)
                    return;
                // The text reaches the model as bytes, and ShowModel then writes every control, so
                // whatever the model derived from this edit appears at once.
                m_model.SetEditText(edit, Bytes(event.GetString()));
                ShowModel();
            },
            id);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const bool highest = k == 1;
        m_addresses[k] = new CIpAddressCtrl(this, highest ? kIpHigh : kIpLow);
        m_addresses[k]->SetDesignWidth(70);
        m_addressTexts[k] = new CColorEdit(this, highest ? kIpHighText : kIpLowText, 0);
        m_addressTexts[k]->SetMinSize(wxSize(dlu(70), -1));
        // Index 0 is the lowest address and 1 the highest; the model is addressed by the highest
        // flag, not by the index.
        m_addresses[k]->Bind(wxEVT_IPADDRESS_FIELDCHANGED, [this, k, highest](wxCommandEvent&) {
            if (m_showing)
                return;
            m_model.SetAddress(highest, m_addresses[k]->GetAddress());
            ShowModel();
        });
    }
    for (std::size_t r = 0; r < kOrgRangeCount; ++r) {
        const auto range = static_cast<OrgRange>(r);
        m_barred[r] = new wxCheckBox(this, kBarredProfile + static_cast<int>(r), "Barred");
        // No m_showing guard is needed here, because SetValue on a check box raises no
        // wxEVT_CHECKBOX.
        m_barred[r]->Bind(wxEVT_CHECKBOX, [this, range](wxCommandEvent& event) {
            m_model.SetBarred(range, event.IsChecked());
            ShowModel();
        });
    }
    m_published = new wxCheckBox(this, kPublished, "Published");
    // Unlike the barred boxes, a Published click stores the state without calling ShowModel.
    m_published->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_model.SetPublished(event.IsChecked()); });
    m_message = new CColorEdit(this, kMessage, 0, false, wxTE_MULTILINE | wxTE_NO_VSCROLL);
    m_message->SetReadOnly(true);
    m_message->SetMinSize(wxSize(-1, dlu(20)));

    auto* grid = new wxGridBagSizer(dlu(2), dlu(4));
    grid->Add(label("Org. number:"), wxGBPosition(0, 0), wxDefaultSpan, centre);
    grid->Add(m_edits[0], wxGBPosition(0, 1), wxDefaultSpan, centre);
    grid->Add(label("Description:"), wxGBPosition(1, 0), wxDefaultSpan, centre);
    grid->Add(m_edits[1], wxGBPosition(1, 1), wxGBSpan(1, 3), centre | wxEXPAND);
    static constexpr const char* kRangeLabels[kOrgRangeCount]
        = { "Profile No. Limits:", "SSI Limits:", "User No. Limits:", "IP Addr. Limits:" };
    for (std::size_t r = 0; r < kOrgRangeCount; ++r) {
        // Range rows start at grid row 2, below number and description. Column 1 holds the low
        // value, column 3 the high value, column 4 the barred box.
        const int row = static_cast<int>(r) + 2;
        grid->Add(label(kRangeLabels[r]), wxGBPosition(row, 0), wxDefaultSpan, centre);
        grid->Add(label("to"), wxGBPosition(row, 2), wxDefaultSpan, centre);
        grid->Add(m_barred[r], wxGBPosition(row, 4), wxDefaultSpan, centre);
        if (r < 3) {
            // Edits 2 to 7 pair up by range: for r = 1 (SSI) the low edit is 4 and the high edit
            // is 5.
            grid->Add(m_edits[2 + 2 * r], wxGBPosition(row, 1), wxDefaultSpan, centre);
            grid->Add(m_edits[3 + 2 * r], wxGBPosition(row, 3), wxDefaultSpan, centre);
            continue;
        }
        // The address control and its text take one place; one shows.
        for (std::size_t k = 0; k < 2; ++k) {
            auto* place = new wxBoxSizer(wxHORIZONTAL);
            place->Add(m_addresses[k], 1, centre);
            place->Add(m_addressTexts[k], 1, centre);
            // In the address row the low place goes to column 1 and the high place to column 3,
            // matching the edit rows above.
            grid->Add(place, wxGBPosition(row, k == 0 ? 1 : 3), wxDefaultSpan, centre | wxEXPAND);
        }
    }
    grid->Add(m_published, wxGBPosition(6, 1), wxGBSpan(1, 3), centre);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, kOk, "OK");
    m_ok->SetDefault();
    buttons->Add(m_ok, 0, wxRIGHT, dlu(4));
    buttons->Add(new wxButton(this, kCancel, "Cancel"), 0, wxRIGHT, dlu(4));
    m_apply = new wxButton(this, kApply, "Apply");
    buttons->Add(m_apply);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, dlu(7));
    sizer->Add(m_message, 0, wxLEFT | wxRIGHT | wxEXPAND, dlu(7));
    sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, dlu(7));
    SetSizerAndFit(sizer);
}

int CChangeOrganizationDlg::DoModalFor(std::uint32_t number, std::uint32_t mode)
{
    // Modes above 2 fall back to 0, so mode 5 opens the dialog in details mode.
    m_model.Open(number, static_cast<OrgDlgMode>(mode > 2 ? 0 : mode));
    ShowModel();
    CentreOnParent();
    // Close runs whatever ended the loop. Any code other than wxID_OK, such as one from the close
    // box, is reported as wxID_CANCEL.
    const int code = RunParentModal(*this, GetParent());
    m_model.Close();
    return code == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void CChangeOrganizationDlg::OnRecordChanged(std::uint32_t number)
{
    // Organization updates that arrive while no record is open are dropped.
    if (!m_model.IsOpen())
        return;
    m_model.OnRecordChanged(number);
    ShowModel();
}

void CChangeOrganizationDlg::OnOk()
{
    // A failed Ok keeps the dialog open and writes the model's state, so its message and field
    // looks appear.
    if (m_model.Ok())
        EndModal(wxID_OK);
    else
        ShowModel();
}

void CChangeOrganizationDlg::OnApply()
{
    m_model.Apply();
    ShowModel();
}

void CChangeOrganizationDlg::ShowModel()
{
    // The model's own changes are not the operator's edits.
    m_showing = true;
    SetTitle(Text(m_model.Title()));
    for (std::size_t k = 0; k < kOrgEditCount; ++k)
        ShowEdit(m_edits[k], m_model.Edit(static_cast<OrgEdit>(k)));
    for (std::size_t k = 0; k < 2; ++k) {
        const OrgAddressState& state = m_model.Address(k == 1);
        // An address is written only when it differs. A blank state clears the control rather than
        // writing any value.
        if (m_addresses[k]->GetAddress() != state.address) {
            if (state.address)
                m_addresses[k]->SetAddress(*state.address);
            else
                m_addresses[k]->ClearAddress();
        }
        // The address control and its text share one place, and the model's visible and
        // textVisible flags decide which one shows.
        m_addresses[k]->Enable(state.enabled);
        m_addresses[k]->Show(state.visible);
        ShowText(m_addressTexts[k], state.text);
        m_addressTexts[k]->SetLook(state.textLook);
        m_addressTexts[k]->Show(state.textVisible);
    }
    for (std::size_t r = 0; r < kOrgRangeCount; ++r)
        ShowBox(m_barred[r], m_model.Barred(static_cast<OrgRange>(r)));
    ShowBox(m_published, m_model.Published());
    ShowText(m_message, m_model.Message());
    m_ok->Enable(m_model.OkEnabled());
    // Apply follows the same enable rule as OK.
    m_apply->Enable(m_model.OkEnabled());
    // Layout runs after the Show calls so the shared places give their space to whichever control
    // is visible.
    Layout();
    m_showing = false;
}
