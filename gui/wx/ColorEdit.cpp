/*
 * Implements the coloured edit. The background comes from the field look (window colour, button
 * face or the invalid colour) unless the caller set an own colour with SetBkColor. Each state
 * setter clears that own colour, updates the look and repaints through ApplyLook. Text longer than
 * the limit is cut back to its first characters in the edit's own text handler.
 */
#include "gui/wx/ColorEdit.h"

#include <wx/settings.h>
#include <wx/valtext.h>

#include <algorithm>

// Invalid, and any value outside the listed cases, falls through to the fixed invalid colour.
wxColour FieldColourOf(FieldColour colour)
{
    switch (colour) {
    case FieldColour::Window:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    case FieldColour::ButtonFace:
        return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    case FieldColour::Invalid:
        break;
    }
    return wxColour(kInvalidFieldRgb.red, kInvalidFieldRgb.green, kInvalidFieldRgb.blue);
}

CColorEdit::CColorEdit(wxWindow* parent, wxWindowID id, std::size_t maxLength, bool digits, long style)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style)
    , m_textColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT))
    , m_maxLength(maxLength)
{
    if (digits)
        SetValidator(wxTextValidator(wxFILTER_DIGITS));
    // The toolkit's own limit refuses a longer insertion whole; the edit
    // keeps its first characters instead, before anyone sees the change.
    if (maxLength > 0)
        Bind(wxEVT_TEXT, &CColorEdit::OnText, this);
    ApplyLook();
}

// Example: a limit of 10, 8 characters and an insertion of 5 give 13; the text becomes the first
// 10 and a caret at 13 moves to 10. ChangeValue raises no new event. The event's string is
// replaced with the cut text before skipping, so later handlers see only the cut value.
void CColorEdit::OnText(wxCommandEvent& event)
{
    const wxString text = GetValue();
    if (text.length() > m_maxLength) {
        const long caret = GetInsertionPoint();
        ChangeValue(text.Left(m_maxLength));
        SetInsertionPoint(std::min<long>(caret, static_cast<long>(m_maxLength)));
        event.SetString(GetValue());
    }
    event.Skip();
}

wxColour CColorEdit::BackgroundColour() const
{
    // An own colour from SetBkColor wins until a state setter clears it.
    return m_ownBackground.IsOk() ? m_ownBackground : FieldColourOf(m_look.Background());
}

void CColorEdit::ApplyLook()
{
    SetBackgroundColour(BackgroundColour());
    SetForegroundColour(m_textColour);
    Refresh();
}

void CColorEdit::SetTextColor(const wxColour& colour)
{
    m_textColour = colour;
    ApplyLook();
}

void CColorEdit::SetBkColor(const wxColour& colour)
{
    m_ownBackground = colour;
    ApplyLook();
}

void CColorEdit::SetReadOnly(bool readOnly)
{
    // Each state change drops the own colour, so the look decides again.
    m_ownBackground = wxColour();
    m_look.SetReadOnly(readOnly);
    wxTextCtrl::SetEditable(!readOnly);
    SetCanFocus(!readOnly);
    ApplyLook();
}

void CColorEdit::SetEditable(bool editable)
{
    m_ownBackground = wxColour();
    m_look.SetEditable(editable);
    wxTextCtrl::SetEditable(editable);
    SetCanFocus(editable);
    ApplyLook();
}

void CColorEdit::SetValid(bool valid)
{
    m_ownBackground = wxColour();
    m_look.SetValid(valid);
    ApplyLook();
}

bool CColorEdit::CheckRange(std::int32_t min, std::int32_t max)
{
    const bool valid = ::CheckRange(std::string(GetValue().utf8_str()), min, max);
    SetValid(valid);
    return valid;
}

void CColorEdit::SetLook(const CFieldLook& look)
{
    m_ownBackground = wxColour();
    m_look = look;
    // Editability is toggled only when it disagrees with the look, for example a read-only look on
    // an editable edit.
    if (IsEditable() == look.IsReadOnly()) {
        wxTextCtrl::SetEditable(!look.IsReadOnly());
        SetCanFocus(!look.IsReadOnly());
    }
    // Calls the base Enable, because the override would set the look again and repaint twice.
    if (IsThisEnabled() != look.IsEnabled())
        wxTextCtrl::Enable(look.IsEnabled());
    ApplyLook();
}

bool CColorEdit::Enable(bool enable)
{
    // Returns whether the enabled state actually changed, as the base does.
    const bool changed = wxTextCtrl::Enable(enable);
    m_ownBackground = wxColour();
    m_look.SetEnabled(enable);
    ApplyLook();
    return changed;
}

bool CColorEdit::AcceptsFocus() const
{
    // A read-only edit refuses focus even while enabled.
    return !m_look.IsReadOnly() && wxTextCtrl::AcceptsFocus();
}
