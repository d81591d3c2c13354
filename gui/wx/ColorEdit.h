// An edit that shows its state by its background: the window colour while
// editable and valid, the button face while read-only or disabled, yellow
// while its check fails. A read-only one takes no focus, so it shows no caret.
#pragma once

#include <wx/textctrl.h>

#include <cstdint>

#include "gui/logic/FieldLook.h"

class CColorEdit : public wxTextCtrl {
public:
    // digits: only digits can be typed.
    CColorEdit(wxWindow* parent, wxWindowID id, std::size_t maxLength, bool digits = false, long style = 0);

    void SetTextColor(const wxColour& colour);
    void SetBkColor(const wxColour& colour);
    void SetReadOnly(bool readOnly);
    // Editable again keeps the colour the field had before.
    void SetEditable(bool editable) override;
    void SetValid(bool valid);
    // The text is not empty and its leading number lies in [min, max]
    // (with both -1 only not empty); colours the field by the result.
    bool CheckRange(std::int32_t min, std::int32_t max);
    // Takes over a look decided elsewhere: colour, read-only and enabled.
    void SetLook(const CFieldLook& look);

    const CFieldLook& Look() const { return m_look; }
    std::size_t MaxLength() const { return m_maxLength; }
    wxColour BackgroundColour() const;
    wxColour TextColour() const { return m_textColour; }

    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override;

private:
    void ApplyLook();
    void OnText(wxCommandEvent& event);

    CFieldLook m_look;
    wxColour m_textColour;
    // Set by SetBkColor: a colour of the caller's own instead of the look's.
    wxColour m_ownBackground;
    std::size_t m_maxLength;
};

// The system colour the look names.
wxColour FieldColourOf(FieldColour colour);
