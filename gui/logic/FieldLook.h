// The background of the windows' checked edit fields: the window colour while
// editable and valid, the button face while read-only or disabled, yellow
// while its check fails. The edit control paints what Background() says.
#pragma once

#include <cstdint>
#include <string_view>

enum class FieldColour : std::uint8_t {
    Window,     // the system's window background
    ButtonFace, // the system's button face
    Invalid,    // kInvalidFieldRgb
};

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
inline constexpr Rgb kInvalidFieldRgb { 254, 254, 2 };

class CFieldLook {
public:
    FieldColour Background() const { return m_background; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsEnabled() const { return m_enabled; }

    void SetBackground(FieldColour colour) { m_background = colour; }
    void SetReadOnly(bool readOnly);
    // Editable again keeps the colour the field had, so a field marked
    // invalid stays yellow.
    void SetEditable(bool editable);
    // Valid: the window colour while enabled and editable, else the button face.
    void SetValid(bool valid);
    // Enabling a read-only field leaves its colour.
    void SetEnabled(bool enabled);

private:
    FieldColour m_background = FieldColour::Window;
    bool m_readOnly = false;
    bool m_enabled = true;
};

// A number read the way the C library's atoi reads it: blanks, a sign, the
// leading digits, 0 when there are none; beyond the i32 range it stops at the
// range's end instead of overflowing.
std::int32_t LeadingInt(std::string_view text);
std::int64_t LeadingLong(std::string_view text);

// Not empty and, unless both bounds are -1, LeadingInt(text) in [min, max].
bool CheckRange(std::string_view text, std::int32_t min, std::int32_t max);
