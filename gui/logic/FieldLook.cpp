/*
 * Keeps each checked edit's background in step with its read-only, enabled and valid flags. Also
 * reads leading integers the way atoi does, clamping them at the type's range instead of
 * overflowing.
 */
#include "gui/logic/FieldLook.h"

#include <limits>

void CFieldLook::SetReadOnly(bool readOnly)
{
    m_background = readOnly ? FieldColour::ButtonFace : FieldColour::Window;
    m_readOnly = readOnly;
}

// Making the field editable only clears the read-only flag.
void CFieldLook::SetEditable(bool editable)
{
    if (!editable) {
        m_background = FieldColour::ButtonFace;
        m_readOnly = true;
        return;
    }
    m_readOnly = false;
}

// A failed check always turns yellow, even on a disabled or read-only field.
void CFieldLook::SetValid(bool valid)
{
    if (!valid)
        m_background = FieldColour::Invalid;
    else
        m_background = m_enabled && !m_readOnly ? FieldColour::Window : FieldColour::ButtonFace;
}

void CFieldLook::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        m_background = FieldColour::ButtonFace;
    else if (!m_readOnly)
        m_background = FieldColour::Window;
}

namespace {

// Skips blanks (space and \t to \r), reads an optional sign, then the digits. It builds the value
// as a negative number, because the negative end of the range holds one more value.
template <typename Int> Int ReadLeading(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r')))
        ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-'))
        negative = text[k++] == '-';
    // Accumulated toward the negative end, which holds one value more.
    constexpr Int kLowest = std::numeric_limits<Int>::min();
    Int value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        const Int digit = text[k] - '0';
        // Clamps before value * 10 - digit could pass the lowest value. For int32, -214748364
        // followed by 9 clamps, because (kLowest + 9) / 10 is -214748363; followed by 8 it gives
        // exactly -2147483648.
        if (value < (kLowest + digit) / 10) {
            value = kLowest;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A clamped or exact lowest value turns positive as the maximum, so "2147483648" reads as
    // 2147483647.
    return value == kLowest ? std::numeric_limits<Int>::max() : -value;
}

} // namespace

std::int32_t LeadingInt(std::string_view text)
{
    return ReadLeading<std::int32_t>(text);
}

std::int64_t LeadingLong(std::string_view text)
{
    return ReadLeading<std::int64_t>(text);
}

// Empty text always fails, even with both bounds at -1.
bool CheckRange(std::string_view text, std::int32_t min, std::int32_t max)
{
    if (text.empty())
        return false;
    if (min == -1 && max == -1)
        return true;
    const std::int32_t value = LeadingInt(text);
    return value >= min && value <= max;
}
