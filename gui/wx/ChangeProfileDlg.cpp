/*
 * Builds and runs the modal profile window for CChangeProfileDlg. The window creates its controls
 * once and files each under its profile dialog model id. Each control's event hands the new value
 * to the model, and the whole window is then repainted from the model through ShowModel; for spins
 * this repaint waits until the spin's own event is over. The owner opens the model, runs the
 * window modally, and holds a pointer to it only during that run, so register notifications and
 * SendChanges reach a window only while one exists. Setup buttons run sub-dialogs on a local copy
 * of the record, which goes back to the model only on OK.
 */
#include "gui/wx/ChangeProfileDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <map>

#include "gui/wx/ColorEdit.h"
#include "gui/wx/GrpTBProfileDlg.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/HostRegisterRecords.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/ProfileAssOrgsDlg.h"
#include "gui/wx/ProfileCallRestrictionsDlg.h"
#include "gui/wx/ProfileRestrictions.h"
#include "gui/wx/ProfileShortNumberDlg.h"
#include "gui/wx/ProfileSubscrClassDlg.h"
#include "gui/wx/ProgressDlg.h"
#include "gui/wx/WindowLook.h"

using namespace profile_dialog_ids;

namespace {

// Model strings are UTF-8. Every string shown goes through here, and text read back from controls
// is converted with utf8_str, so both directions use the same encoding.
wxString Text(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// One radio pair of the right column. The first radio takes id and the label first; the second,
// unlabelled, takes valueId and stands for the value in the edit beside it. Selection 0 means the
// first radio and 1 the value radio, both in ShowModel and in the radio handlers.
struct RadioPairSpec {
    ProfileRadioId id;
    int valueId;
    const char* first;
};
// CreateControls picks these by index 0 to 3, so this order must match its radioRow calls;
// ShowModel walks all four.
constexpr RadioPairSpec kRadioPairs[] = {
    { ProfileRadioId::PttTimeout, kPttTimeoutValue, "Disabled" },
    { ProfileRadioId::CallDuration, kCallDurationValue, "Infinite" },
    { ProfileRadioId::PttDuration, kPttDurationValue, "Mobile controlled" },
    { ProfileRadioId::LateEntry, kLateEntryValue, "Disabled" },
};

// A left-column row: a summary edit beside a Setup button. The setup value is also used as the
// button's window id.
struct SetupSpec {
    ProfileSetup setup;
    ProfileEditId summary;
    const char* label;
};
// Shown one row each, in this order, between Home Organization and Call Dialling. ShortNumber has
// its own row further down and is not listed here.
constexpr SetupSpec kSetups[] = {
    { ProfileSetup::AssociatedOrgs, ProfileEditId::AssociatedOrgs, "Associated Org.:" },
    { ProfileSetup::ServiceRestrictions, ProfileEditId::ServiceRestrictions, "Service Restrictions:" },
    { ProfileSetup::GroupRestrictions, ProfileEditId::GroupRestrictions, "Group Restrictions:" },
    { ProfileSetup::CellRestrictions, ProfileEditId::CellRestrictions, "Radio Cell Restrictions:" },
    { ProfileSetup::SubscriberClass, ProfileEditId::SubscriberClass, "Subscriber Class:" },
};

// A sub-dialog of a Setup button on a local copy of the working record,
// kept only when it ends with OK.
template <typename Dialog, typename... Extra>
bool RunSetup(wxWindow* parent, ProfileRecord& copy, bool editable, Extra... extra)
{
    // The sub-dialog gets the copy's address, so its edits land in the copy and not in the model.
    TParentModal<Dialog> dialog(parent, &copy, editable, extra...);
    dialog.SetIcons(WindowIcons(WindowIcon::Other));
    // Any other result leaves the caller's working record as it was.
    return RunParentModal(dialog, parent) == wxID_OK;
}

} // namespace

// Lives on the stack of DoModalFor. It refers to the owner's model rather than holding one, and
// keeps a control pointer per model id in maps so ShowModel can paint each one.
class CChangeProfileWindow : public TParentModal<wxDialog> {
public:
    // With no sink given, the progress dialog uses the host's command path. Controls must exist
    // before the fonts are taken from the Refresh button and before ShowModel paints them. Size
    // hints come last, after ShowModel has hidden whatever the model hides, so the first size fits
    // the visible controls.
    CChangeProfileWindow(wxWindow* parent, CChangeProfileDlg& owner, const CommandSink& sink)
        : TParentModal<wxDialog>(
            parent, kChangeProfileDlgId, "Profile details", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
        , m_owner(owner)
        , m_model(owner.m_model)
        , m_progress(this, sink ? sink : HostCommandSink())
    {
        CreateControls();
        SetIcons(WindowIcons(WindowIcon::Other));
        m_normalFont = m_refresh->GetFont();
        m_boldFont = m_normalFont;
        // Used for the Refresh button while the model marks it (see ShowModel).
        m_boldFont.SetNumericWeight(700);
        ShowModel();
        GetSizer()->SetSizeHints(this);
    }

    // The owner reaches the progress dialog through this to send edits and to step it on register
    // news.
    COmProgressProfDlg& Progress() { return m_progress; }

    // Repaints every mapped control, the DNS field and the buttons from the model's current state;
    // each handler calls it after changing the model. Layout runs only when an edit, a combo or
    // the DNS field changed visibility, since a hidden control gives up its sizer space.
    void ShowModel()
    {
        SetTitle(Text(m_model.Title()));
        bool relayout = false;
        for (auto& [id, edit] : m_edits) {
            const ProfileEdit& state = m_model.Edit(id);
            // Only changed text is written, and through ChangeValue, which sends no wxEVT_TEXT.
            // SetValue would re-enter the edit's handler, which writes to the model and calls
            // ShowModel again. Skipping equal text also leaves the text the user is typing in
            // untouched.
            if (edit->GetValue() != Text(state.text))
                edit->ChangeValue(Text(state.text));
            edit->SetLook(state.look);
            // Compared before Show changes it, to know whether the sizers must lay out again.
            relayout |= edit->IsShown() != state.visible;
            edit->Show(state.visible);
        }
        for (auto& [id, check] : m_checks) {
            check->SetValue(m_model.Check(id).checked);
            check->Enable(m_model.Check(id).enabled);
        }
        for (auto& [id, combo] : m_combos) {
            const ProfileCombo& state = m_model.Combo(id);
            // Entries are rebuilt only when their count differs from the model's; the selection
            // and enabled state are set either way.
            if (combo->GetCount() != state.entries.size()) {
                combo->Clear();
                for (const std::string& entry : state.entries)
                    combo->Append(Text(entry));
            }
            // A negative model selection, for example -1, shows no choice at all.
            combo->SetSelection(state.selection >= 0 ? state.selection : wxNOT_FOUND);
            combo->Enable(state.enabled);
            relayout |= combo->IsShown() != state.visible;
            combo->Show(state.visible);
        }
        for (const RadioPairSpec& spec : kRadioPairs) {
            const ProfileRadioPair& state = m_model.Radio(spec.id);
            // Each lookup finds a pair, because CreateControls creates all four from kRadioPairs.
            auto [first, value] = m_radios[spec.id];
            // Selection 0 checks the first radio and 1 the value radio; any other value leaves
            // both unchecked.
            first->SetValue(state.selection == 0);
            value->SetValue(state.selection == 1);
            first->Enable(state.enabled);
            value->Enable(state.enabled);
        }
        for (auto& [id, spin] : m_spins) {
            const ProfileSpin& state = m_model.Spin(id);
            // The range is set first, so the position is applied against the model's current
            // bounds.
            spin->SetRange(state.low, state.high);
            spin->SetValue(state.position);
            spin->Enable(state.enabled);
        }
        // With no address in the model the field is emptied rather than left showing the last one.
        if (m_model.DnsAddress())
            m_dns->SetAddress(*m_model.DnsAddress());
        else
            m_dns->ClearAddress();
        m_dns->Enable(m_model.DnsEnabled());
        relayout |= m_dns->IsShown() != m_model.DnsVisible();
        m_dns->Show(m_model.DnsVisible());
        m_ok->Enable(m_model.OkEnabled());
        // Apply follows the same enabled state as OK.
        m_apply->Enable(m_model.OkEnabled());
        m_refresh->SetLabel(Text(m_model.RefreshText()));
        m_refresh->SetFont(m_model.RefreshMarked() ? m_boldFont : m_normalFont);
        if (relayout)
            Layout();
    }

private:
    // Creates an edit limited and filtered by the model's own settings for this id. The window id
    // is the model id's value, and the edit is registered so ShowModel paints it. Each text change
    // goes to the model and the window is repainted, which may change other fields.
    CColorEdit* AddEdit(ProfileEditId id, long style = 0)
    {
        const ProfileEdit& state = m_model.Edit(id);
        // A maxLength of 0 binds no length handler in CColorEdit, so the edit has no limit.
        auto* edit = new CColorEdit(this, static_cast<int>(id), state.maxLength, state.digitsOnly, style);
        m_edits[id] = edit;
        // The handler is bound on the edit itself, so it never outlives the edit pointer it
        // captures.
        edit->Bind(wxEVT_TEXT, [this, id, edit](wxCommandEvent&) {
            m_model.SetText(id, std::string(edit->GetValue().utf8_str()));
            ShowModel();
        });
        return edit;
    }

    wxCheckBox* AddCheck(ProfileCheckId id, const char* label)
    {
        auto* check = new wxCheckBox(this, static_cast<int>(id), label);
        m_checks[id] = check;
        check->Bind(wxEVT_CHECKBOX, [this, id, check](wxCommandEvent&) {
            m_model.SetChecked(id, check->GetValue());
            ShowModel();
        });
        return check;
    }

    wxChoice* AddCombo(ProfileComboId id)
    {
        auto* combo = new wxChoice(this, static_cast<int>(id));
        m_combos[id] = combo;
        combo->Bind(wxEVT_CHOICE, [this, id, combo](wxCommandEvent&) {
            m_model.SelectCombo(id, combo->GetSelection());
            ShowModel();
        });
        return combo;
    }

    // Vertical spin. Its clicks become steps of +1 and -1 for OnSpinStep; the spin's own value is
    // never read.
    wxSpinButton* AddSpin(ProfileSpinId id)
    {
        auto* spin = new wxSpinButton(this, static_cast<int>(id), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        m_spins[id] = spin;
        spin->Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent&) { OnSpinStep(id, 1); });
        spin->Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent&) { OnSpinStep(id, -1); });
        return spin;
    }

    // The model moves the value through its edit's text, one step a click.
    // The toolkit's spin has moved by that step already: vetoing its move
    // or setting the spin again while it reports the move makes it report
    // the next one, for ever. So the spin is brought to the model's position
    // once its report is over.
    void OnSpinStep(ProfileSpinId id, int step)
    {
        m_model.StepSpin(id, step);
        CallAfter([this] { ShowModel(); });
    }

    // Lays out two grid columns side by side above a row with the message and the buttons. Each
    // Add helper both creates a control and registers it, so each model id must be created here
    // for ShowModel to reach it. y counts grid rows and is incremented on the last cell of each
    // row.
    void CreateControls()
    {
        const auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, text); };
        const int centre = wxALIGN_CENTER_VERTICAL;
        // Up to three windows in a row; only the first stretches, and each gets 4 pixels on its
        // right.
        const auto row = [centre](wxWindow* a, wxWindow* b = nullptr, wxWindow* c = nullptr) {
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            for (wxWindow* window : { a, b, c })
                if (window != nullptr)
                    sizer->Add(window, window == a ? 1 : 0, centre | wxRIGHT, 4);
            return sizer;
        };
        // A combo with its hidden text at the same place.
        const auto combo = [this, centre](ProfileComboId id, ProfileEditId text) {
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            sizer->Add(AddCombo(id), 1, centre);
            // Both stretch; ShowModel shows one or the other as the model decides, so whichever is
            // shown fills the cell.
            sizer->Add(AddEdit(text), 1, centre);
            return sizer;
        };

        auto* left = new wxGridBagSizer(4, 8);
        int y = 0;
        left->Add(label("Profile:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        // Spans columns 1 and 2, where other rows hold an edit and a button.
        left->Add(AddEdit(ProfileEditId::Number), wxGBPosition(y++, 1), wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Description:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(AddEdit(ProfileEditId::Description), wxGBPosition(y++, 1), wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Home Organization:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(AddEdit(ProfileEditId::HomeOrganization), wxGBPosition(y, 1), wxDefaultSpan, wxEXPAND);
        left->Add(AddEdit(ProfileEditId::HomeOrganizationText), wxGBPosition(y++, 2), wxDefaultSpan, wxEXPAND);
        for (const SetupSpec& spec : kSetups) {
            left->Add(label(spec.label), wxGBPosition(y, 0), wxDefaultSpan, centre);
            left->Add(AddEdit(spec.summary), wxGBPosition(y, 1), wxDefaultSpan, wxEXPAND);
            left->Add(AddSetupButton(spec.setup), wxGBPosition(y++, 2), wxDefaultSpan, centre);
        }
        left->Add(label("Call Dialling:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(combo(ProfileComboId::CallDialling, ProfileEditId::CallDiallingText), wxGBPosition(y++, 1),
            wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Group Talker ID:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(combo(ProfileComboId::GroupTalker, ProfileEditId::GroupTalkerText), wxGBPosition(y++, 1),
            wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Security mode:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(combo(ProfileComboId::SecurityMode, ProfileEditId::SecurityModeText), wxGBPosition(y++, 1),
            wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Air Interface Encr.:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(combo(ProfileComboId::Encryption, ProfileEditId::EncryptionText), wxGBPosition(y++, 1),
            wxGBSpan(1, 2), wxEXPAND);
        left->Add(label("Short No. Format:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(AddEdit(ProfileEditId::ShortNumber), wxGBPosition(y, 1), wxDefaultSpan, wxEXPAND);
        left->Add(AddSetupButton(ProfileSetup::ShortNumber), wxGBPosition(y++, 2), wxDefaultSpan, centre);
        left->Add(AddCheck(ProfileCheckId::Dispatcher, "Dispatcher no.:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        left->Add(AddEdit(ProfileEditId::Dispatcher), wxGBPosition(y++, 1), wxGBSpan(1, 2), wxEXPAND);
        // Only the edit column stretches when the dialog grows.
        left->AddGrowableCol(1);

        auto* right = new wxGridBagSizer(4, 8);
        y = 0;
        right->Add(label("Call priority:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        right->Add(combo(ProfileComboId::CallPriority, ProfileEditId::CallPriorityText), wxGBPosition(y++, 1),
            wxDefaultSpan, wxEXPAND);
        // Adds one labelled row of radio pair, edit and spin, and binds the radios so a click
        // selects 0 or 1 in the model. wxRB_GROUP on the first radio starts a new group for each
        // pair, so checking one radio clears only its partner.
        const auto radioRow = [&](const RadioPairSpec& spec, const char* text, ProfileEditId edit, ProfileSpinId spin) {
            right->Add(label(text), wxGBPosition(y, 0), wxDefaultSpan, centre);
            auto* first = new wxRadioButton(
                this, static_cast<int>(spec.id), spec.first, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
            // No label: the edit after it shows the value this radio stands for.
            auto* value = new wxRadioButton(this, spec.valueId, wxString());
            m_radios[spec.id] = { first, value };
            first->Bind(wxEVT_RADIOBUTTON, [this, id = spec.id](wxCommandEvent&) {
                m_model.SelectRadio(id, 0);
                ShowModel();
            });
            value->Bind(wxEVT_RADIOBUTTON, [this, id = spec.id](wxCommandEvent&) {
                m_model.SelectRadio(id, 1);
                ShowModel();
            });
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            sizer->Add(first, 0, centre | wxRIGHT, 8);
            sizer->Add(value, 0, centre);
            sizer->Add(AddEdit(edit), 1, centre);
            sizer->Add(AddSpin(spin), 0, centre);
            right->Add(sizer, wxGBPosition(y++, 1), wxDefaultSpan, wxEXPAND);
        };
        // kRadioPairs is used by position: 0 PTT timeout, 1 call duration, 2 PTT duration, 3 late
        // entry.
        radioRow(kRadioPairs[0], "Indi. PTT timeout [min]:", ProfileEditId::PttTimeout, ProfileSpinId::PttTimeout);
        right->Add(label("Group timeout [sec]:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        right->Add(row(AddEdit(ProfileEditId::GroupTimeout), AddSpin(ProfileSpinId::GroupTimeout)),
            wxGBPosition(y++, 1), wxDefaultSpan, wxEXPAND);
        radioRow(kRadioPairs[1], "Max call duration [min]:", ProfileEditId::CallDuration, ProfileSpinId::CallDuration);
        radioRow(kRadioPairs[2], "Max PTT duration [sec]:", ProfileEditId::PttDuration, ProfileSpinId::PttDuration);
        radioRow(kRadioPairs[3], "Late entry timer [sec]:", ProfileEditId::LateEntry, ProfileSpinId::LateEntry);
        const std::pair<ProfileCheckId, ProfileEditId> nodes[] = {
            { ProfileCheckId::VoiceGateway1, ProfileEditId::VoiceGateway1 },
            { ProfileCheckId::VoiceGateway2, ProfileEditId::VoiceGateway2 },
            { ProfileCheckId::PacketGateway1, ProfileEditId::PacketGateway1 },
            { ProfileCheckId::PacketGateway2, ProfileEditId::PacketGateway2 },
        };
        const char* nodeLabels[] = { "Voice GW 1 node:", "Voice GW 2 node:", "PD GW 1 node:", "PD GW 2 node:" };
        // 4 is the length of both nodes and nodeLabels, which are matched by index.
        for (std::size_t n = 0; n < 4; ++n) {
            right->Add(AddCheck(nodes[n].first, nodeLabels[n]), wxGBPosition(y, 0), wxDefaultSpan, centre);
            right->Add(AddEdit(nodes[n].second), wxGBPosition(y++, 1), wxDefaultSpan, wxEXPAND);
        }
        right->Add(label("DNS IP Address:"), wxGBPosition(y, 0), wxDefaultSpan, centre);
        // Not in the maps; ShowModel paints it on its own.
        m_dns = new CIpAddressCtrl(this, kDnsAddress);
        m_dns->Bind(wxEVT_IPADDRESS_FIELDCHANGED, [this](wxCommandEvent&) {
            m_model.SetDnsAddress(m_dns->GetAddress());
            ShowModel();
        });
        auto* dns = new wxBoxSizer(wxHORIZONTAL);
        dns->Add(m_dns, 1, centre);
        // The DNS text edit shares the cell with the address control, as the combos share theirs
        // with their text edits.
        dns->Add(AddEdit(ProfileEditId::DnsText), 1, centre);
        right->Add(dns, wxGBPosition(y++, 1), wxDefaultSpan, wxEXPAND);
        right->AddGrowableCol(1);

        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        columns->Add(left, 1, wxEXPAND | wxRIGHT, 16);
        columns->Add(right, 1, wxEXPAND);

        // Created here but placed in the button row below, with a minimum height of 40 pixels.
        AddEdit(ProfileEditId::Message, wxTE_MULTILINE)->SetMinSize(wxSize(-1, 40));
        m_refresh = new wxButton(this, kRefresh, "Refresh");
        // The bound handler does not skip the event, so OnOK decides whether the dialog closes;
        // the default wxID_OK handling never runs.
        m_ok = new wxButton(this, wxID_OK, "OK");
        auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
        m_apply = new wxButton(this, kApply, "Apply");
        m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            m_model.Refresh();
            ShowModel();
        });
        m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
        // Cancel closes without telling the model; DoModalFor closes the model afterwards.
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
        // Apply leaves the window open.
        m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            m_model.Apply();
            ShowModel();
        });
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        // Finds the message edit made above.
        buttons->Add(m_edits[ProfileEditId::Message], 1, wxEXPAND | wxRIGHT, 8);
        for (wxButton* button : { m_refresh, m_ok, cancel, m_apply })
            buttons->Add(button, 0, centre | wxLEFT, 4);

        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(columns, 1, wxEXPAND | wxALL, 8);
        outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        SetSizer(outer);
        // Escape acts as the Cancel button.
        SetEscapeId(wxID_CANCEL);
    }

    wxButton* AddSetupButton(ProfileSetup setup)
    {
        // The setup value is the button's window id.
        auto* button = new wxButton(this, static_cast<int>(setup), "Setup");
        button->Bind(wxEVT_BUTTON, [this, setup](wxCommandEvent&) { OnSetup(setup); });
        return button;
    }

    // Works on a copy from the model, so a cancelled sub-dialog leaves nothing behind. The model's
    // editable flag is passed on, and the associated organisations and group restriction dialogs
    // also get the owner's register records.
    void OnSetup(ProfileSetup setup)
    {
        ProfileRecord copy = m_model.LocalCopy();
        const bool editable = m_model.Editable();
        bool ok = false;
        switch (setup) {
        case ProfileSetup::AssociatedOrgs:
            ok = RunSetup<CProfileAssOrgsDlg>(this, copy, editable, &m_owner.Records());
            break;
        case ProfileSetup::ServiceRestrictions:
            ok = RunSetup<CProfileCallRestrictionsDlg>(this, copy, editable);
            break;
        case ProfileSetup::GroupRestrictions:
            ok = RunSetup<CGrpTBProfileDlg>(this, copy, editable, &m_owner.Records());
            break;
        case ProfileSetup::CellRestrictions:
            ok = RunSetup<CProfileRestrictions>(this, copy, editable);
            break;
        case ProfileSetup::SubscriberClass:
            ok = RunSetup<CProfileSubscrClassDlg>(this, copy, editable);
            break;
        case ProfileSetup::ShortNumber:
            ok = RunSetup<CProfileShortNumberDlg>(this, copy, editable);
            break;
        }
        // Only on OK does the model take the copy back.
        if (ok) {
            m_model.SetupReturned(setup, copy);
            ShowModel();
        }
    }

    // Ok() answers whether the dialog may close. The window is repainted first, so if it stays
    // open the model's refusal is shown.
    void OnOK()
    {
        const bool close = m_model.Ok();
        ShowModel();
        if (close)
            EndModal(wxID_OK);
    }

    CChangeProfileDlg& m_owner;
    CProfileDialogModel& m_model;
    // A member, so the progress dialog lasts exactly as long as this window.
    COmProgressProfDlg m_progress;
    std::map<ProfileEditId, CColorEdit*> m_edits;
    std::map<ProfileCheckId, wxCheckBox*> m_checks;
    std::map<ProfileComboId, wxChoice*> m_combos;
    // First radio, then value radio.
    std::map<ProfileRadioId, std::pair<wxRadioButton*, wxRadioButton*>> m_radios;
    std::map<ProfileSpinId, wxSpinButton*> m_spins;
    CIpAddressCtrl* m_dns = nullptr;
    wxButton* m_refresh = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_apply = nullptr;
    wxFont m_normalFont;
    wxFont m_boldFont;
};

// m_records is declared before m_model in the header, so it is bound before the model takes it.
// The model's send callback calls back into this object and reaches a window only while one is
// open.
CChangeProfileDlg::CChangeProfileDlg(wxWindow* owner, const IRegisterRecords* records, CommandSink sink)
    : m_owner(owner)
    , m_records(records != nullptr ? *records : HostRegisterRecords())
    , m_sink(std::move(sink))
    , m_model(m_records, GetGuiAccessLevel(),
          [this](const ProfileRecord& edited, const ProfileRecord& loaded) { return SendChanges(edited, loaded); })
{
}

CChangeProfileDlg::~CChangeProfileDlg() = default;

// The model is opened before the window is built, because the window paints from it in its
// constructor. m_window is set only for the modal run, so notifications and SendChanges during the
// run find the window. It is cleared before the model closes.
int CChangeProfileDlg::DoModalFor(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi)
{
    // A second open while a window is up is refused and answered as a cancel.
    if (m_window != nullptr)
        return kDialogCancel;
    m_model.Open(number, mode, ownSsi);
    CChangeProfileWindow window(m_owner, *this, m_sink);
    m_window = &window;
    // The window is a local, so m_window must be cleared before this call returns.
    const int code = RunParentModal(window, m_owner);
    m_window = nullptr;
    m_model.Close();
    return code == wxID_OK ? kDialogOk : kDialogCancel;
}

bool CChangeProfileDlg::SendChanges(const ProfileRecord& edited, const ProfileRecord& loaded)
{
    // Without a window there is no progress dialog to send through, so the changes count as not
    // sent.
    return m_window != nullptr && m_window->Progress().RunModal(edited, loaded) == wxID_OK;
}

void CChangeProfileDlg::OnProfileChanged(std::uint32_t number)
{
    // The model says whether the change concerns the shown profile. Only then is the window
    // repainted, and a progress dialog that is stepping is told of the change.
    if (m_window == nullptr || !m_model.OnProfileChanged(number))
        return;
    m_window->ShowModel();
    if (m_window->Progress().IsStepping())
        m_window->Progress().ChangeProfileStep();
}

void CChangeProfileDlg::OnProfileRemoved(std::uint32_t number)
{
    // As for a change, but a stepping progress dialog gets AddProfileStep.
    if (m_window == nullptr || !m_model.OnProfileRemoved(number))
        return;
    m_window->ShowModel();
    if (m_window->Progress().IsStepping())
        m_window->Progress().AddProfileStep();
}

void CChangeProfileDlg::MarkRefreshCurrent()
{
    // Repaints only when the model reports that the mark changed.
    if (m_window != nullptr && m_model.MarkRefreshCurrent())
        m_window->ShowModel();
}
