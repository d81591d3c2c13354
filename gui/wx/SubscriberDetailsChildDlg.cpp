/*
 * Builds one page of the subscriber details dialog from layout cells and a CSsiPageModel and keeps
 * the two in step. Control events are caught on the panel, passed to the model by control id, and
 * followed by NotifyOwnerChanged. Moves of focus into or out of the TSI fields reach the model
 * later through CallAfter. ShowModel paints the model's controls back, changing only what differs
 * and re-laying out when visibility changed. m_windows maps each created control id to its window.
 */
#include "gui/wx/SubscriberDetailsChildDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "gui/logic/SsiControlIds.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/WindowLook.h"

using namespace ssi_ids;

namespace {

wxString Text(const std::string& text)
{
    return wxString::FromUTF8(text);
}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Widths in dialog units: the page of 440 by 170 units holds two columns.
// A field of a fixed-length value also gets the room its widest value
// needs; the others (texts of no fixed length, the masked PIN) keep their
// design width.
struct EditLook {
    int id;
    int width;
    // Null means the design width alone is used, with no sample to widen it.
    const char* widest;
};

// Used for edits absent from kEditLooks and as the design width of the user number and IP rows.
constexpr int kDefaultEditWidth = 50;
constexpr EditLook kEditLooks[] = {
    { kProfileNumber, 22, "9999" },
    { kOrganizationNumber, 22, "65535" },
    { kTransferTime, 22, "60" },
    { kTsiMcc, 20, "1023" },
    { kTsiMnc, 24, "16383" },
    { kTsiSsi, 36, "16777215" },
    { kAuthenticationState, 30, "Unknown" },
    { kEncryptionState, 30, "Unknown" },
    // Year, month, day, hour, minute, second of a packed date and time.
    { kSecuritySetText, 60, "2063-12-31 23:59:59" },
    { kTsiText, 74, kSsiHomeSubscriberText },
    { kSim, 84, nullptr },
    { kTei, 66, nullptr },
    { kPinCode, 44, nullptr },
    { kUserNumber, kDefaultEditWidth, "9999999" },
    { kIpText, kDefaultEditWidth, "255.255.255.255" },
    { kIpMask, kDefaultEditWidth, "255.255.255.255" },
};

// Found by control id: kTsiMcc gets FieldWidth over 20 units and "1023", kSim 84 design units, and
// an id missing from the table 50 design units.
int EditWidth(const wxControl* edit)
{
    for (const EditLook& look : kEditLooks)
        if (look.id == edit->GetId())
            return look.widest != nullptr ? FieldWidth(edit, look.width, { look.widest })
                                          : DesignDialogUnitsX(edit, look.width);
    return DesignDialogUnitsX(edit, kDefaultEditWidth);
}

} // namespace

// Captions by control id; any id not listed here gets an empty caption.
const char* SsiControlCaption(int id)
{
    switch (id) {
    case kBlockedYes:
        return "Yes";
    case kBlockedNo:
        return "No";
    case kAuthenticationDisable:
    case kEncryptionDisable:
        return "Disable";
    case kSecurityClear:
        return "Clear";
    case kSecurityRenew:
        return "Renew";
    case kGroupIncludesSetup:
        return "Setup";
    case kPinBarred:
        return "Barred";
    case kPinDisabled:
        return "Disabled";
    case kRegisterChangesAllowed:
        return "Allowed";
    case kRegisterChangesNotAllowed:
        return "Not allowed";
    case kTsiSeparator1:
    case kTsiSeparator2:
        return ":";
    default:
        return "";
    }
}

CSubscriberDetailsChildDlg::CSubscriberDetailsChildDlg(
    wxWindow* parent, wxWindowID id, CSsiPageModel& model, const std::vector<SsiLayoutCell>& layout)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
    , m_model(model)
{
    // The handlers below are bound on the panel itself; command events from the child controls
    // propagate up to it, and the event id tells the model which control fired.
    CreateControls(layout);
    Bind(wxEVT_CHAR_HOOK, &CSubscriberDetailsChildDlg::OnCharHook, this);
    // The edits have cut their texts to their limits before this sees them.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Only text events whose source is a CColorEdit reach the model; text events of any other
        // control are dropped.
        if (dynamic_cast<CColorEdit*>(event.GetEventObject()) == nullptr)
            return;
        m_model.OnEditChanged(event.GetId(), Utf8(event.GetString()));
        NotifyOwnerChanged();
    });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        m_model.OnRadioClicked(event.GetId());
        NotifyOwnerChanged();
    });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        m_model.OnCheckClicked(event.GetId(), event.IsChecked());
        NotifyOwnerChanged();
    });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        m_model.OnListSelected(event.GetId(), event.GetSelection());
        NotifyOwnerChanged();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnButton(event.GetId()); });
    Bind(wxEVT_IPADDRESS_FIELDCHANGED, [this](wxCommandEvent& event) {
        // The address is read back from the control found by id; an id with no CIpAddressCtrl
        // behind it is ignored.
        auto* address = dynamic_cast<CIpAddressCtrl*>(ControlWindow(event.GetId()));
        if (address == nullptr)
            return;
        m_model.OnAddressChanged(event.GetId(), address->GetAddress());
        NotifyOwnerChanged();
    });
}

void CSubscriberDetailsChildDlg::OnCharHook(wxKeyEvent& event)
{
    // As in a page of its own: Enter and Escape go nowhere.
    const int key = event.GetKeyCode();
    // Returning without Skip consumes the key; every other key carries on as usual.
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE)
        return;
    event.Skip();
}

wxWindow* CSubscriberDetailsChildDlg::CreateControl(const SsiControl& control, bool firstOfGroup)
{
    const int id = control.id;
    switch (control.kind) {
    case SsiControlKind::Edit: {
        long style = control.password ? wxTE_PASSWORD : 0;
        auto* edit = new CColorEdit(this, id, control.maxLength, control.digitsOnly, style);
        edit->SetMinSize(wxSize(EditWidth(edit), -1));
        return edit;
    }
    case SsiControlKind::Radio:
        // Only the radio CreateControls marks as first of its group gets wxRB_GROUP and so starts
        // a new group.
        return new wxRadioButton(
            this, id, SsiControlCaption(id), wxDefaultPosition, wxDefaultSize, firstOfGroup ? wxRB_GROUP : 0);
    case SsiControlKind::Check:
        return new wxCheckBox(this, id, SsiControlCaption(id));
    case SsiControlKind::List: {
        wxArrayString items;
        // Every list is filled with the call transfer modes.
        for (const char* mode : kCallTransferModes)
            items.Add(mode);
        return new wxChoice(this, id, wxDefaultPosition, wxDefaultSize, items);
    }
    case SsiControlKind::Button:
        return new wxButton(this, id, SsiControlCaption(id), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    case SsiControlKind::Spin: {
        auto* spin = new wxSpinButton(this, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        // The spin's buddy is the transfer time.
        spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
            auto* time = dynamic_cast<CColorEdit*>(ControlWindow(kTransferTime));
            if (time == nullptr)
                return;
            // SetValue, unlike ChangeValue, sends wxEVT_TEXT, so the spun number reaches the model
            // through the panel's text handler just as typed text would.
            time->SetValue(wxString::Format("%d", event.GetPosition()));
        });
        return spin;
    }
    case SsiControlKind::Address:
        return new CIpAddressCtrl(this, id);
    case SsiControlKind::Static:
        return new wxStaticText(this, id, SsiControlCaption(id));
    }
    return nullptr;
}

void CSubscriberDetailsChildDlg::CreateControls(const std::vector<SsiLayoutCell>& layout)
{
    const int gap = DesignDialogUnitsX(this, 3);
    auto* grid = new wxGridBagSizer(gap, gap * 2);
    // Makes a control once: an id already in m_windows or unknown to the model is skipped. For a
    // radio the whole group is made at that moment in the group's order, so a cell naming any
    // member makes all of them and later cells find them in m_windows.
    const auto create = [this](int id) {
        if (m_windows.count(id) != 0)
            return;
        const SsiControl* control = m_model.Find(id);
        if (control == nullptr)
            return;
        if (const std::vector<int>* group = m_model.RadioGroup(id)) {
            // The radios of one group follow each other among the children.
            for (int member : *group) {
                // Each member of a radio group must be known to the model, since Find's result is
                // dereferenced here.
                m_windows[member] = CreateControl(*m_model.Find(member), member == group->front());
                BindFocus(member, m_windows[member]);
            }
            return;
        }
        m_windows[id] = CreateControl(*control, false);
        BindFocus(id, m_windows[id]);
    };
    for (const SsiLayoutCell& cell : layout) {
        const wxGBPosition position(cell.row, cell.column);
        const wxGBSpan span(1, cell.columnSpan);
        // A cell is either a text label or a row of controls in one horizontal box.
        if (cell.label != nullptr) {
            grid->Add(new wxStaticText(this, wxID_ANY, cell.label), position, span, wxALIGN_CENTER_VERTICAL);
            continue;
        }
        auto* box = new wxBoxSizer(wxHORIZONTAL);
        for (int id : cell.ids) {
            create(id);
            wxWindow* window = ControlWindow(id);
            if (window == nullptr)
                continue;
            const SsiControlKind kind = m_model.Control(id).kind;
            // Edits, lists and addresses stretch only in a cell of at most two ids: in {edit,
            // button} the edit takes proportion 1, while in a cell of three or more every control
            // keeps its minimum width.
            const bool grows
                = kind == SsiControlKind::Edit || kind == SsiControlKind::List || kind == SsiControlKind::Address;
            box->Add(window, grows && cell.ids.size() <= 2 ? 1 : 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        }
        grid->Add(box, position, span, wxEXPAND);
    }
    // Columns 1 and 4 take the extra width, each only if the layout reached that column, as the
    // grid has no such column otherwise.
    for (int column : { 1, 4 })
        if (column < grid->GetCols())
            grid->AddGrowableCol(column, 1);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxALL | wxEXPAND, gap);
    SetSizer(outer);
}

void CSubscriberDetailsChildDlg::BindFocus(int id, wxWindow* window)
{
    // Later, not inside the toolkit's focus change: the handlers show and
    // hide the fields and move the focus themselves.
    if (id == kTsiText) {
        window->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this, id] {
                m_model.OnFocusEntered(id);
                NotifyOwnerChanged();
            });
        });
    } else if (id == kTsiMcc || id == kTsiMnc || id == kTsiSsi) {
        window->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& event) {
            event.Skip();
            // The window gaining focus is read now, while the event holds it, with 0 for none;
            // tabbing from kTsiMcc to kTsiMnc, for example, calls OnFocusLeft(kTsiMcc, kTsiMnc).
            const int next = event.GetWindow() != nullptr ? event.GetWindow()->GetId() : 0;
            CallAfter([this, id, next] {
                m_model.OnFocusLeft(id, next);
                NotifyOwnerChanged();
            });
        });
    }
}

wxWindow* CSubscriberDetailsChildDlg::ControlWindow(int id) const
{
    const auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second;
}

void CSubscriberDetailsChildDlg::Activate()
{
    // The model is activated before the repaint, so the page shows its activated state; Deactivate
    // does not repaint.
    m_model.Activate();
    ShowModel();
}

void CSubscriberDetailsChildDlg::Deactivate()
{
    m_model.Deactivate();
}

void CSubscriberDetailsChildDlg::NotifyOwnerChanged()
{
    if (m_ownerChanged)
        m_ownerChanged();
}

void CSubscriberDetailsChildDlg::FitToParent()
{
    Layout();
}

void CSubscriberDetailsChildDlg::OnButton(int id)
{
    // The owner is notified before any message box, which blocks until dismissed; an empty message
    // shows none.
    const std::string message = m_model.OnButtonClicked(id);
    NotifyOwnerChanged();
    if (!message.empty())
        GuiMessageBox(this, Text(message), "Subscriber details", wxOK | wxICON_EXCLAMATION);
}

void CSubscriberDetailsChildDlg::ShowModel()
{
    // Visibility changes are noted across all controls so Layout runs at most once per paint.
    bool shownChanged = false;
    for (const SsiControl& control : m_model.Controls()) {
        wxWindow* window = ControlWindow(control.id);
        if (window == nullptr)
            continue;
        if (window->IsShown() != control.shown) {
            window->Show(control.shown);
            shownChanged = true;
        }
        switch (control.kind) {
        case SsiControlKind::Edit: {
            auto* edit = static_cast<CColorEdit*>(window);
            const wxString value = Text(control.text);
            // ChangeValue keeps the text event from firing, so painting does not feed the text
            // back to the model.
            if (edit->GetValue() != value)
                edit->ChangeValue(value);
            const CFieldLook& look = edit->Look();
            if (look.Background() != control.look.Background() || look.IsReadOnly() != control.look.IsReadOnly()
                || look.IsEnabled() != control.look.IsEnabled())
                edit->SetLook(control.look);
            break;
        }
        case SsiControlKind::Radio: {
            auto* radio = static_cast<wxRadioButton*>(window);
            // Only ever checks a radio; setting one radio of a group clears the others, so
            // unchecking is left to the radio the model marks.
            if (radio->GetValue() != control.checked && control.checked)
                radio->SetValue(true);
            window->Enable(control.enabled);
            break;
        }
        case SsiControlKind::Check:
            static_cast<wxCheckBox*>(window)->SetValue(control.checked);
            window->Enable(control.enabled);
            break;
        case SsiControlKind::List: {
            auto* list = static_cast<wxChoice*>(window);
            if (list->GetSelection() != control.selection)
                list->SetSelection(control.selection);
            window->Enable(control.enabled);
            break;
        }
        case SsiControlKind::Spin: {
            auto* spin = static_cast<wxSpinButton*>(window);
            if (spin->GetMin() != control.spinMin || spin->GetMax() != control.spinMax)
                spin->SetRange(control.spinMin, control.spinMax);
            // The spin follows the leading number of the transfer time text when it lies in range:
            // with range 0 to 60, "45" moves the spin to 45, while "90" leaves it where it is.
            if (const SsiControl* time = m_model.Find(kTransferTime)) {
                const int value = LeadingInt(time->text);
                if (value >= control.spinMin && value <= control.spinMax && spin->GetValue() != value)
                    spin->SetValue(value);
            }
            window->Enable(control.enabled);
            break;
        }
        case SsiControlKind::Address: {
            auto* address = static_cast<CIpAddressCtrl*>(window);
            // An unchanged address is left as it is; an empty optional clears the control.
            if (address->GetAddress() != control.address) {
                if (control.address.has_value())
                    address->SetAddress(*control.address);
                else
                    address->ClearAddress();
            }
            window->Enable(control.enabled);
            break;
        }
        case SsiControlKind::Button:
        case SsiControlKind::Static:
            window->Enable(control.enabled);
            break;
        }
    }
    if (shownChanged)
        Layout();
    // A request of a page not on the screen waits until it is.
    if (IsShownOnScreen())
        if (wxWindow* window = ControlWindow(m_model.TakeFocusRequest()))
            window->SetFocus();
}
