/*
 * Builds the configuration window's controls and keeps them in step with a CConfigWindowModel,
 * which is built over m_store and the GUI access level. Each edit, radio and gateway checkbox
 * handler writes the control's new value into the model and then calls ShowModel. ShowModel paints
 * every control from the model's state: texts, looks, visibility, enabled state, the message and
 * whether OK and Apply may be used. kFields ties each ConfigField to its edit's id, width and
 * widest sample, and m_edits holds the edits indexed by that field.
 */
#include "gui/wx/SettingsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/WindowLook.h"

using namespace settings_ids;

namespace {

// One configuration field's edit: the control id it is created with, its minimum width in dialog
// units and a sample of its widest text, both handed to FieldWidth when the edit is sized.
struct FieldSpec {
    ConfigField field;
    int id;
    int width;          // dialog units
    const char* widest; // the widest value the field takes
};

// In the order of ConfigField.
constexpr FieldSpec kFields[kConfigFieldCount] = {
    { ConfigField::Ssi, kSsi, 43, "16777215" },
    { ConfigField::Mnc, kMnc, 30, "16383" },
    { ConfigField::Mcc, kMcc, 26, "1023" },
    { ConfigField::UserNumber, kUserNumber, 90, "9999999" },
    { ConfigField::OmPort, kOmPort, 90, "65535" },
    { ConfigField::Pin, kPin, 78, "999999999" },
};

// Design widths in dialog units; kAddressWidth sizes both the IP control and the text edit that
// share one box of a gateway row.
constexpr int kAddressWidth = 90;
constexpr int kDescriptionWidth = 90;
constexpr int kMessageWidth = 141;

// Radio i of each group gets kUserPrompted + i or kPinPrompt + i as its id, and i is the mode
// value its click passes to the model. The third PIN caption is empty because the PIN edit sits
// right beside that radio.
constexpr const char* kIdentityTexts[] = { "User prompted", "User no.", "Tetra Subscriber Identity" };
constexpr const char* kPinTexts[] = { "Prompt user", "No PIN used", "" };

wxString Text(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// A text shown from the model: set only when it differs, so that typing
// keeps its caret.
void ShowText(wxTextCtrl* edit, const std::string& text)
{
    // ChangeValue sends no wxEVT_TEXT, so painting from the model does not call OnEnChangeField
    // again.
    const wxString value = Text(text);
    if (edit->GetValue() != value)
        edit->ChangeValue(value);
}

} // namespace

// m_store is declared before m_model, so it is built before the model is constructed over it.
CSettingsDlg::CSettingsDlg(const GuiHostApi& host)
    : CGuiDlgBase(kConfigurationWindowId, "Configuration")
    , m_host(host)
    , m_model(m_store, GetGuiAccessLevel())
{
    CreateControls();
    SetAffirmativeId(kOk);
    SetEscapeId(kCancel);
    SetIcons(WindowIcons(WindowIcon::Configuration));
    UpdateTitle();
    ReloadConfiguration();
    // Runs after the first ShowModel, so the size hints are taken with the controls the model
    // shows or hides.
    GetSizer()->SetSizeHints(this);
}

void CSettingsDlg::CreateControls()
{
    const auto dlu = [this](int x) { return DesignDialogUnitsX(this, x); };
    const auto label = [this](int id, const char* text) { return new wxStaticText(this, id, text); };
    // Creates a field's edit with the model's length limit, masked only for the PIN, and files it
    // in m_edits under its ConfigField so that ShowModel and OnEnChangeField find it by field.
    const auto edit = [this, &dlu](const FieldSpec& spec) {
        auto* control = new CColorEdit(this, spec.id, m_model.Edit(spec.field).maxLength, true,
            spec.field == ConfigField::Pin ? wxTE_PASSWORD : 0);
        control->SetMinSize(wxSize(FieldWidth(control, spec.width, { spec.widest }), -1));
        m_edits[static_cast<std::size_t>(spec.field)] = control;
        // On the window, so that the edit has cut its text to its length first.
        Bind(
            wxEVT_TEXT, [this, field = spec.field](wxCommandEvent&) { OnEnChangeField(field); }, spec.id);
        return control;
    };

    m_header = label(kHeader, "Header");
    SetHeaderLook(m_header);
    m_header->SetLabel("Local Configuration");

    // Each group is created in one go, so that the radios of one group follow
    // each other among the window's children.
    for (int i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first radio starts a new group, so the identity radios and the PIN
        // radios exclude each other only within their own set of three.
        m_identityRadios[i] = new wxRadioButton(
            this, kUserPrompted + i, kIdentityTexts[i], wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        m_identityRadios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBnClickedIdMode(); });
    }
    for (int i = 0; i < 3; ++i) {
        m_pinRadios[i] = new wxRadioButton(
            this, kPinPrompt + i, kPinTexts[i], wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        m_pinRadios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBnClickedPinMode(); });
    }

    // Grid rows: 0 to 2 the radios (identity in column 1, PIN in column 3), 3 the identity fields,
    // 4 the OM port, 5 an empty spacer, then one row per gateway.
    auto* grid = new wxGridBagSizer(dlu(2), dlu(4));
    const int gap = wxALIGN_CENTER_VERTICAL;
    grid->Add(label(wxID_ANY, "ID selection:"), wxGBPosition(0, 0), wxDefaultSpan, gap);
    grid->Add(label(wxID_ANY, "PIN Code:"), wxGBPosition(0, 2), wxDefaultSpan, gap);
    for (int i = 0; i < 3; ++i)
        grid->Add(m_identityRadios[i], wxGBPosition(i, 1), wxDefaultSpan, gap);
    grid->Add(m_pinRadios[0], wxGBPosition(0, 3), wxDefaultSpan, gap);
    grid->Add(m_pinRadios[1], wxGBPosition(1, 3), wxDefaultSpan, gap);
    // The PIN edit has proportion 1 in an expanded box, so it takes the rest of column 3 beside
    // the last PIN radio.
    auto* pinCode = new wxBoxSizer(wxHORIZONTAL);
    pinCode->Add(m_pinRadios[2], 0, gap);
    pinCode->Add(edit(kFields[5]), 1, gap);
    grid->Add(pinCode, wxGBPosition(2, 3), wxDefaultSpan, wxEXPAND);

    // The TSI fields and the user number take the same place; one of them
    // is shown.
    m_identityLabel = label(kIdentityLabel, "User no./TSI:");
    grid->Add(m_identityLabel, wxGBPosition(3, 0), wxDefaultSpan, gap);
    // Built as MCC, ':', MNC, ':', SSI and then the user number, that is kFields 2, 1, 0 and 3,
    // not the order of ConfigField.
    auto* identity = new wxBoxSizer(wxHORIZONTAL);
    identity->Add(edit(kFields[2]), 0, gap);
    m_separators[0] = label(kSeparator1, ":");
    identity->Add(m_separators[0], 0, gap | wxLEFT | wxRIGHT, dlu(1));
    identity->Add(edit(kFields[1]), 0, gap);
    m_separators[1] = label(kSeparator2, ":");
    identity->Add(m_separators[1], 0, gap | wxLEFT | wxRIGHT, dlu(1));
    identity->Add(edit(kFields[0]), 0, gap);
    identity->Add(edit(kFields[3]), 0, gap);
    grid->Add(identity, wxGBPosition(3, 1), wxGBSpan(1, 2), gap);

    grid->Add(label(kOmPortLabel, "OM Port:"), wxGBPosition(4, 0), wxDefaultSpan, gap);
    grid->Add(edit(kFields[4]), wxGBPosition(4, 1), wxDefaultSpan, gap);

    for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
        const GatewayRowIds& ids = kGatewayRows[n];
        GatewayRow& row = m_gateways[n];
        // Gateway n sits in grid row n + 6 and is labelled with n itself: gateway 0 is row 6,
        // "Gateway 0:".
        const int y = static_cast<int>(n) + 6;
        auto* head = new wxBoxSizer(wxHORIZONTAL);
        row.check = new wxCheckBox(this, ids.check, wxString());
        head->Add(row.check, 0, gap);
        head->Add(label(ids.label, wxString::Format("Gateway %zu:", n).utf8_str()), 0, gap);
        grid->Add(head, wxGBPosition(y, 0), wxDefaultSpan, gap);

        // ShowModel shows or hides the IP control and its text edit each as the model says.
        auto* address = new wxBoxSizer(wxHORIZONTAL);
        row.address = new CIpAddressCtrl(this, ids.address);
        row.address->SetDesignWidth(kAddressWidth);
        address->Add(row.address, 0, gap);
        row.addressText = new CColorEdit(this, ids.addressText, m_model.Gateway(n).addressText.maxLength);
        row.addressText->SetMinSize(wxSize(FieldWidth(row.addressText, kAddressWidth, { "255.255.255.255" }), -1));
        address->Add(row.addressText, 0, gap);
        grid->Add(address, wxGBPosition(y, 1), wxDefaultSpan, gap);

        grid->Add(label(wxID_ANY, "Description:"), wxGBPosition(y, 2), wxDefaultSpan, gap);
        row.description = new CColorEdit(this, ids.description, m_model.Gateway(n).description.maxLength);
        row.description->SetMinSize(wxSize(dlu(kDescriptionWidth), -1));
        grid->Add(row.description, wxGBPosition(y, 3), wxDefaultSpan, gap | wxEXPAND);

        // Unlike the field edits and this checkbox, the address and description handlers write to
        // the model without calling ShowModel.
        row.check->Bind(wxEVT_CHECKBOX, [this, n](wxCommandEvent&) { OnBnClickedGateway(n); });
        row.address->Bind(wxEVT_IPADDRESS_FIELDCHANGED,
            [this, n](wxCommandEvent&) { m_model.SetGatewayAddress(n, m_gateways[n].address->GetAddress()); });
        Bind(
            wxEVT_TEXT,
            [this, n](wxCommandEvent&) {
                m_model.SetGatewayDescription(n, std::string(m_gateways[n].description->GetValue().utf8_str()));
            },
            ids.description);
    }
    grid->SetEmptyCellSize(wxSize(0, dlu(4)));

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // Read-only and not focusable; its minimum width is measured over all the model's messages.
    m_message
        = new wxTextCtrl(this, kMessage, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxBORDER_STATIC);
    m_message->SetMinSize(wxSize(FieldWidth(m_message, kMessageWidth, CConfigWindowModel::Messages()), -1));
    m_message->SetCanFocus(false);
    bottom->Add(m_message, 1, gap | wxRIGHT, dlu(2));
    m_ok = new wxButton(this, kOk, "OK");
    auto* cancel = new wxButton(this, kCancel, "Cancel");
    m_apply = new wxButton(this, kApply, "Apply");
    for (wxButton* button : { m_ok, cancel, m_apply })
        bottom->Add(button, 0, gap | wxLEFT, dlu(2));
    m_ok->SetDefault();
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); });
    // Cancel leaves the model untouched; its pending edits are dropped when the next Show reloads
    // the configuration.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_CANCEL); });
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedApply(); });

    auto* outer = new wxBoxSizer(wxVERTICAL);
    const int border = dlu(6);
    outer->Add(m_header, 0, wxLEFT | wxRIGHT | wxTOP, border);
    outer->Add(grid, 0, wxALL, border);
    outer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    outer->Add(bottom, 0, wxEXPAND | wxALL, border);
    SetSizer(outer);
}

bool CSettingsDlg::Show(bool show)
{
    // Every showing starts from the stored configuration.
    if (show && !m_visible)
        ReloadConfiguration();
    // m_visible follows this method's own calls: Show(true) twice in a row reloads only the first
    // time, so edits made in between survive.
    m_visible = show;
    return CGuiDlgBase::Show(show);
}

void CSettingsDlg::ReloadConfiguration()
{
    m_model.Reload();
    ShowModel();
}

void CSettingsDlg::UpdateTitle()
{
    // Zero-filled, and passed on only when the host offers GetUserInformation and it returns 0;
    // otherwise the title is built from nullptr.
    KorvaldenApiUserInformation user {};
    const bool known = m_host.GetUserInformation != nullptr && m_host.GetUserInformation(&user) == 0;
    SetTitle(Text(ConfigWindowTitle(known ? &user : nullptr)));
}

void CSettingsDlg::OnConnectionState(ConnectionState)
{
    UpdateTitle();
}

void CSettingsDlg::ShowModel()
{
    const CConfigWindowModel& model = m_model;
    // at() throws std::out_of_range for a mode the three-radio arrays cannot show, instead of
    // reading past them.
    m_identityRadios.at(static_cast<std::size_t>(model.GetIdentityMode()))->SetValue(true);
    m_pinRadios.at(static_cast<std::size_t>(model.GetPinMode()))->SetValue(true);
    for (auto* radios : { &m_identityRadios, &m_pinRadios })
        for (wxRadioButton* radio : *radios)
            radio->Enable(model.RadiosEnabled());

    // Each field edit takes its text, look and visibility from the model's state for that field.
    for (const FieldSpec& spec : kFields) {
        const ConfigEdit& state = model.Edit(spec.field);
        CColorEdit* edit = m_edits[static_cast<std::size_t>(spec.field)];
        ShowText(edit, state.text);
        edit->SetLook(state.look);
        edit->Show(state.visible);
    }
    m_identityLabel->SetLabel(Text(model.IdentityLabel()));
    for (wxStaticText* separator : m_separators)
        separator->Show(model.SeparatorsVisible());

    for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
        const ConfigGatewayRow& state = model.Gateway(n);
        GatewayRow& row = m_gateways[n];
        row.check->SetValue(state.checked);
        row.check->Enable(state.checkEnabled);
        // The optional address is compared first, so an unchanged address leaves the control as it
        // is; an empty optional clears it.
        if (row.address->GetAddress() != state.address) {
            if (state.address)
                row.address->SetAddress(*state.address);
            else
                row.address->ClearAddress();
        }
        row.address->Enable(state.addressEnabled);
        row.address->Show(state.addressVisible);
        ShowText(row.addressText, state.addressText.text);
        row.addressText->SetLook(state.addressText.look);
        row.addressText->Show(state.addressText.visible);
        ShowText(row.description, state.description.text);
        row.description->SetLook(state.description.look);
    }

    ShowText(m_message, model.Message());
    m_ok->Enable(model.OkEnabled());
    m_apply->Enable(model.OkEnabled());
    Layout();
}

void CSettingsDlg::OnEnChangeField(ConfigField field)
{
    // The edit's current text goes to the model as UTF-8; the repaint then shows whatever the
    // model derived from it, across all controls.
    m_model.SetFieldText(field, std::string(m_edits[static_cast<std::size_t>(field)]->GetValue().utf8_str()));
    ShowModel();
}

void CSettingsDlg::OnBnClickedGateway(std::size_t n)
{
    m_model.SetGatewayChecked(n, m_gateways[n].check->GetValue());
    ShowModel();
}

void CSettingsDlg::OnBnClickedPinMode()
{
    // The position of the checked radio is the mode: the third PIN radio passes 2 as PinMode.
    for (std::size_t i = 0; i < m_pinRadios.size(); ++i)
        if (m_pinRadios[i]->GetValue())
            m_model.SetPinMode(static_cast<PinMode>(i));
    ShowModel();
}

void CSettingsDlg::OnBnClickedIdMode()
{
    for (std::size_t i = 0; i < m_identityRadios.size(); ++i)
        if (m_identityRadios[i]->GetValue())
            m_model.SetIdentityMode(static_cast<IdentityMode>(i));
    ShowModel();
}

void CSettingsDlg::OnBnClickedOk()
{
    // Enter reaches the default button even while the input is invalid.
    if (!m_model.OkEnabled())
        return;
    m_model.Ok();
    EndDialog(wxID_OK);
}

void CSettingsDlg::OnBnClickedApply()
{
    if (!m_model.OkEnabled())
        return;
    m_model.Apply();
    ShowModel();
}

CGuiDlgBase* CreateConfigurationWindow()
{
    return new CSettingsDlg(Host());
}
