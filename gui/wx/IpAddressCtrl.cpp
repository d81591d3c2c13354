/*
 * Builds a panel of four digit-only fields separated by dots, and converts their text into a
 * 32-bit address and back. Typing in a field clamps it at 255, moves the focus on after a third
 * digit and sends the field-changed event with the field's index. SetAddress and ClearAddress set
 * m_setting around their writes, so OnFieldText ignores text set by code. GetAddress packs the
 * fields' leading numbers, with the first field as the most significant byte.
 */
#include "gui/wx/IpAddressCtrl.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <string>

#include "gui/logic/FieldLook.h"
#include "gui/wx/WindowLook.h"

wxDEFINE_EVENT(wxEVT_IPADDRESS_FIELDCHANGED, wxCommandEvent);

namespace {

constexpr int kOctetMax = 255;
// Dialog units of one octet's field.
constexpr int kOctetWidth = 18;

} // namespace

CIpAddressCtrl::CIpAddressCtrl(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // A dot label sits only between fields, so there are three dots for four fields.
        if (i > 0)
            sizer->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 1);
        auto* field = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_CENTRE,
            wxTextValidator(wxFILTER_DIGITS));
        field->SetMinSize(wxSize(FieldWidth(field, kOctetWidth, { "255" }), -1));
        // Three digits hold the largest octet, and the validator lets in digits only.
        field->SetMaxLength(3);
        field->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnFieldText(i); });
        // A dot moves on to the next field, as in any address edit.
        field->Bind(wxEVT_CHAR, [this, i](wxKeyEvent& event) {
            // Returning without Skip swallows the dot so it never enters the field; in the last
            // field it is simply dropped.
            if (event.GetKeyCode() == '.') {
                if (i + 1 < kFieldCount)
                    m_fields[i + 1]->SetFocus();
                return;
            }
            // Any other key goes on to the field and its digit validator.
            event.Skip();
        });
        m_fields[i] = field;
        sizer->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    }
    SetSizer(sizer);
}

void CIpAddressCtrl::SetDesignWidth(int units)
{
    // Takes the larger of the scaled design width and what the sizer's four fields need; the
    // height is left to the sizer.
    SetMinSize(wxSize(std::max(DesignDialogUnitsX(this, units), GetSizer()->GetMinSize().x), -1));
}

void CIpAddressCtrl::OnFieldText(std::size_t index)
{
    if (m_setting)
        return;
    wxTextCtrl* field = m_fields[index];
    const std::string text(field->GetValue().utf8_str());
    // More than 255 is 255, as the user sees at once.
    if (!text.empty() && LeadingInt(text) > kOctetMax) {
        m_setting = true;
        field->ChangeValue(std::to_string(kOctetMax));
        field->SetInsertionPointEnd();
        m_setting = false;
    }
    // Uses the text as typed, before clamping. The focus check keeps the focus from moving unless
    // the user is in this field.
    if (text.size() == 3 && index + 1 < kFieldCount && field->HasFocus())
        m_fields[index + 1]->SetFocus();
    wxCommandEvent changed(wxEVT_IPADDRESS_FIELDCHANGED, GetId());
    changed.SetEventObject(this);
    // The event's int carries the field's index, 0 to 3.
    changed.SetInt(static_cast<int>(index));
    ProcessWindowEvent(changed);
}

void CIpAddressCtrl::SetAddress(std::uint32_t address)
{
    m_setting = true;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        m_fields[i]->ChangeValue(std::to_string((address >> (8 * (kFieldCount - 1 - i))) & 0xFF));
    m_setting = false;
}

void CIpAddressCtrl::ClearAddress()
{
    m_setting = true;
    for (wxTextCtrl* field : m_fields)
        field->ChangeValue(wxString());
    m_setting = false;
}

bool CIpAddressCtrl::IsBlank() const
{
    for (const wxTextCtrl* field : m_fields)
        if (!field->IsEmpty())
            return false;
    return true;
}

std::optional<std::uint32_t> CIpAddressCtrl::GetAddress() const
{
    if (IsBlank())
        return std::nullopt;
    std::uint32_t address = 0;
    for (const wxTextCtrl* field : m_fields) {
        const std::int32_t octet = LeadingInt(std::string(field->GetValue().utf8_str()));
        // Each field shifts the ones before it up by a byte; fields 10, 0, 0 and 1 give
        // 0x0A000001. The min keeps a value over 255 from spilling into the next byte.
        address = (address << 8) | static_cast<std::uint32_t>(std::min(octet, kOctetMax));
    }
    return address;
}
