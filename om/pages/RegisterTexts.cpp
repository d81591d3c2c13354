/*
 * Turns codes stored in register records into display text: registration states are matched by
 * value, while service permission names are looked up by bit position. Wildcard short numbers are
 * converted between their packed form and text, with the count of wildcard digits in the top byte
 * and the number prefix in the low 24 bits. Parsing and formatting use the same layout, so a value
 * written by ParseWildcardNumber prints back as the digits followed by one 'x' per wildcard.
 */
#include "om/pages/RegisterTexts.h"

#include <array>

#include "textlib/Numbers.h"

namespace {

constexpr const char* kUnknownText = "?????";

struct NameEntry {
    std::uint32_t value;
    const char* text;
};

constexpr std::array<NameEntry, 5> kRegistrationStateNames { {
    { 0, "No Registration Info!" },
    { 1, "Update timeout!" },
    { 2, "De-registered!" },
    { 3, "Registered" },
    { 4, "Temp. disabled!" },
} };

// Indexed by permission bit. Empty texts mark bits that have no service name.
constexpr std::array<const char*, 16> kMobileServiceNames {
    "Individual Duplex Call to Mobile",
    "Individual Duplex Call from Mobile",
    "Individual Simplex Call to Mobile",
    "Individual Simplex Call from Mobile",
    "Individual Call to Voice Gateway",
    "Individual Call from Voice Gateway",
    "Individual Call to Application Gateway",
    "Individual Call from Application Gateway",
    "Group Call",
    "Send SDS",
    "Receive Individual SDS",
    "Packet Data Call",
    "",
    "",
    "",
    "",
};

constexpr std::array<const char*, 16> kApplicationServiceNames {
    "Individual Call to Mobile",
    "Individual Call from Mobile",
    "Individual Call to Voice Gateway",
    "Individual Call from Voice Gateway",
    "Individual Call to Application Gateway",
    "Individual Call from Application Gateway",
    "Group Call",
    "Send SDS",
    "Receive Individual SDS",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

constexpr std::array<const char*, 16> kDialInServiceNames {
    "",
    "",
    "",
    "",
    "",
    "",
    "Group Call",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// A bit of 16 or more gets the unknown text instead of reading past the array.
const char* BitName(const std::array<const char*, 16>& names, std::uint32_t bit)
{
    return bit < names.size() ? names[bit] : kUnknownText;
}

} // namespace

const char* RegistrationStateText(std::uint32_t state)
{
    for (const NameEntry& entry : kRegistrationStateNames) {
        if (entry.value == state)
            return entry.text;
    }
    return kUnknownText;
}

const char* MobileServicePermissionText(std::uint32_t bit)
{
    return BitName(kMobileServiceNames, bit);
}
const char* ApplicationServicePermissionText(std::uint32_t bit)
{
    return BitName(kApplicationServiceNames, bit);
}
const char* DialInServicePermissionText(std::uint32_t bit)
{
    return BitName(kDialInServiceNames, bit);
}

namespace {

constexpr std::uint32_t kMaxWildcards = 6;
constexpr std::uint32_t kMaxWildcardPrefix = 999999;
constexpr std::uint32_t kMaxWildcardDigits = 7;

std::uint32_t DecimalDigits(std::uint32_t value)
{
    // Counts at least one digit, so 0 counts as one digit. For example, 12345 gives 5.
    std::uint32_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

CBoundedString<16> FormatWildcardNumber(std::uint32_t value)
{
    const std::uint32_t count = value >> 24;
    const std::uint32_t number = value & 0xFFFFFF;
    // A wildcard count of 0 prints "[None]" whatever the low bits hold. A zero prefix with a count
    // of 3 prints "xxx", and (2<<24)+123 prints "123xx".
    if (count == 0)
        return CBoundedString<16>("[None]");
    CBoundedString<16> text;
    if (number != 0)
        text = FormatUInt(number);
    for (std::uint32_t i = 0; i < count; ++i)
        text.AppendChar('x');
    return text;
}

bool ParseWildcardNumber(std::uint32_t wildcards, const CBoundedString<16>& digits, std::uint32_t& value)
{
    std::uint32_t prefix = 0;
    if (wildcards > kMaxWildcards || !ParseUInt32(digits, &prefix) || prefix > kMaxWildcardPrefix)
        return false;
    // The prefix digits plus the wildcards may total at most 7. For example, "12345" with 2
    // wildcards gives 7 and packs to (2<<24)+12345, while "123456" with 2 wildcards gives 8 and
    // fails.
    if (DecimalDigits(prefix) + wildcards > kMaxWildcardDigits)
        return false;
    value = (wildcards << 24) + prefix;
    return true;
}
