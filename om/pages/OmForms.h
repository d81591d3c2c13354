// Command forms as data. A form is recognised by its line length (or range
// of lengths), its keyword (at a fixed offset or at the line's end) and its
// fixed '/' characters; only a recognised form has its fields read, each at
// its offset and width with its parser and range. A group is a table of
// forms tried in order: the first that fits the line is the line's form.
//
// Check letters name what a form asks before its action, in order; the
// register groups run them (RunRegisterFormChecks):
//   P  the operator may change the register
//   F  the fields, in order (the key first); a failure is "Invalid parameter"
//      or the field's own text
//   C  the profile of the key is configured
//   X  the SSI of the key has a record
//   O  the profile or SSI of the key belongs to the own home organization
//   K  the SSI's kind is one of the form's kinds, else the form's kind text
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "om/OmTerminal.h"

enum class OmFieldParser : std::uint8_t {
    Decimal,    // digits only within [low, high]; an empty field reads as 0
    Choice,     // one character of `choices`; the value is its position
    IpPadded,   // aaa.bbb.ccc.ddd; the value is the address
    Text,       // any printable characters, also none; the value is their count
    FlagChars,  // '+' and '-' only, at least one; the value is their count
    Tenths,     // "tt.t" read as three digits within [low, high]
    HexBytes,   // exactly `width` hex digits, read in pairs
    Tei,        // 15 hex digits
    DialDigits, // dial characters (0-9 * # + D E F), also none
    Pin,        // "B" (value 0), "-" (value 0xFFFFFFFF) or 1 to 9 digits within [low, high]
    Wildcard,   // a short-number prefix whose wildcard count is field `ref`
    FlagMask16, // 16 characters '+' or '-', bit 15 first; the value is the mask
};

struct OmField {
    std::uint16_t offset = 0;
    std::uint16_t width = 0; // 0: to the end of the line
    OmFieldParser parser = OmFieldParser::Decimal;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    const char* choices = nullptr;
    const char* failure = nullptr; // nullptr: "Invalid parameter"
    std::uint8_t ref = 0;
};

// What the key field (field 0) names, for the checks C, X and O.
enum class OmFormKey : std::uint8_t { None, Profile, Ssi };

constexpr std::size_t kOmFormSlashes = 4;
constexpr std::size_t kOmFormFields = 6;

struct OmFormValues;

struct OmForm {
    std::uint16_t minLength = 0;
    std::uint16_t maxLength = 0;
    const char* keyword = nullptr; // nullptr: none
    std::uint16_t keywordOffset = 0;
    bool keywordAtEnd = false;
    const char* keyword2 = nullptr; // a second keyword at its own offset
    std::uint16_t keyword2Offset = 0;
    // Offsets of the fixed separator characters; 0 marks an unused place.
    std::array<std::uint16_t, kOmFormSlashes> slashes {};
    char separator = '/';
    std::uint8_t fieldCount = 0;
    std::array<OmField, kOmFormFields> fields {};
    const char* checks = "";
    OmFormKey key = OmFormKey::None;
    std::uint8_t kinds = 0; // bit k: SSI kind k passes check K
    const char* kindText = nullptr;
    std::uint8_t action = 0; // the group's own meaning
    // A check across the fields, run with them (a failure is "Invalid parameter").
    bool (*rule)(const OmFormValues& values) = nullptr;
    // The line carries a PIN or key material: no copy of it stays behind.
    bool secret = false;
};

struct OmFormValues {
    std::array<std::uint32_t, kOmFormFields> field {};
};

// The form's length, keyword and slashes fit the line.
bool OmFormFits(const OmForm& form, const OmLine& line);
// The first form of the table that fits, or nullptr.
const OmForm* OmRecognizeForm(std::span<const OmForm> forms, const OmLine& line);
// Reads every field in order; the index of the first that fails, or -1.
int OmReadFormFields(const OmForm& form, const OmLine& line, OmFormValues& values);
// The form of the line with its fields read, or nullptr when no form fits
// or a field fails (the groups answer "Invalid parameter" then).
const OmForm* OmReadLine(std::span<const OmForm> forms, const OmLine& line, OmFormValues& values);

// Builders for the tables.
constexpr OmField OmDecimalField(std::uint16_t offset, std::uint16_t width, std::uint32_t low, std::uint32_t high)
{
    OmField field;
    field.offset = offset;
    field.width = width;
    field.low = low;
    field.high = high;
    return field;
}
constexpr OmField OmChoiceField(std::uint16_t offset, const char* choices, const char* failure = nullptr)
{
    OmField field;
    field.offset = offset;
    field.width = 1;
    field.parser = OmFieldParser::Choice;
    field.choices = choices;
    field.failure = failure;
    return field;
}
constexpr OmField OmIpField(std::uint16_t offset)
{
    OmField field;
    field.offset = offset;
    field.width = 15;
    field.parser = OmFieldParser::IpPadded;
    return field;
}

constexpr OmField OmTextField(std::uint16_t offset, OmFieldParser parser = OmFieldParser::Text)
{
    OmField field;
    field.offset = offset;
    field.parser = parser;
    return field;
}
constexpr OmField OmWidthField(std::uint16_t offset, std::uint16_t width, OmFieldParser parser)
{
    OmField field;
    field.offset = offset;
    field.width = width;
    field.parser = parser;
    return field;
}

// The action number of a group's own action enumeration.
template <typename Action> constexpr std::uint8_t OmActionOf(Action action)
{
    return static_cast<std::uint8_t>(action);
}

constexpr std::uint16_t OmTextLength(const char* text)
{
    std::uint16_t size = 0;
    while (text[size] != '\0')
        ++size;
    return size;
}

// A line equal to the text.
constexpr OmForm OmLiteralForm(const char* line, std::uint8_t action)
{
    OmForm form;
    form.minLength = form.maxLength = OmTextLength(line);
    form.keyword = line;
    form.action = action;
    return form;
}

// A line of minLength to maxLength characters that starts with the keyword,
// with its fields.
template <typename... Fields>
constexpr OmForm OmPrefixForm(
    const char* keyword, std::uint16_t minLength, std::uint16_t maxLength, std::uint8_t action, Fields... fields)
{
    OmForm form;
    form.minLength = minLength;
    form.maxLength = maxLength;
    form.keyword = keyword;
    form.action = action;
    std::uint8_t n = 0;
    ((form.fields[n++] = fields), ...);
    form.fieldCount = n;
    return form;
}

// A sign field: '+' reads as 1, '-' as 0.
inline constexpr const char* kOmSignChoices = "-+";

constexpr std::uint8_t OmKindBit(std::uint8_t kind)
{
    return static_cast<std::uint8_t>(1u << kind);
}
