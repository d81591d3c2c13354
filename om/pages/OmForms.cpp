/*
 * Turns a command line into a form and its field values in two stages. OmRecognizeForm tries the
 * table in order and takes the first form whose length, keywords and separators fit. Only then
 * does OmReadFormFields read that form's fields in order into OmFormValues and run its cross-field
 * rule. A form that fits but whose fields fail is not replaced by a later form in the table, and
 * OmReadLine returns nullptr for both kinds of failure.
 */
#include "om/pages/OmForms.h"

#include <cstring>

#include "om/pages/RegisterPrint.h"
#include "om/pages/RegisterTexts.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

bool OmFormFits(const OmForm& form, const OmLine& line)
{
    const std::uint16_t length = line.Length();
    if (length < form.minLength || length > form.maxLength)
        return false;
    if (form.keyword != nullptr) {
        const auto size = static_cast<std::uint16_t>(std::strlen(form.keyword));
        // Without this check, the end offset length - size would wrap below zero for a keyword
        // longer than the line.
        if (size > length)
            return false;
        // A trailing keyword starts at length - size: in a 5-character line, a keyword of 2
        // characters is compared at offset 3.
        const std::uint16_t offset = form.keywordAtEnd ? static_cast<std::uint16_t>(length - size) : form.keywordOffset;
        if (!(line.Mid(offset, size) == form.keyword))
            return false;
    }
    if (form.keyword2 != nullptr) {
        const auto size = static_cast<std::uint16_t>(std::strlen(form.keyword2));
        if (!(line.Mid(form.keyword2Offset, size) == form.keyword2))
            return false;
    }
    // Offset 0 marks an unused place, so no separator can be required at the first character; a
    // required offset at or past the length fails the form.
    for (const std::uint16_t slash : form.slashes)
        if (slash != 0 && (slash >= length || line[slash] != form.separator))
            return false;
    return true;
}

const OmForm* OmRecognizeForm(std::span<const OmForm> forms, const OmLine& line)
{
    for (const OmForm& form : forms)
        if (OmFormFits(form, line))
            return &form;
    return nullptr;
}

namespace {

bool AllDigits(const CBoundedString<128>& text)
{
    for (const char c : text.View())
        if (!OmIsDigit(c))
            return false;
    return true;
}

bool ReadField(const OmField& field, const OmLine& line, const OmFormValues& values, std::uint32_t& value)
{
    // A width of 0 takes the rest of the line: offset 3 in a 10-character line reads 7 characters,
    // and an offset at or past the end reads an empty text.
    const std::uint16_t width = field.width != 0
        ? field.width
        : static_cast<std::uint16_t>(line.Length() > field.offset ? line.Length() - field.offset : 0);
    const CBoundedString<128> text = line.Mid(field.offset, width);
    switch (field.parser) {
    case OmFieldParser::Decimal:
        // The parser reads at most 16 characters: a longer field is no number.
        return text.Length() <= 16 && OmNumberField(line, field.offset, width, field.low, field.high, value);
    case OmFieldParser::Choice: {
        if (text.Length() != 1 || field.choices == nullptr)
            return false;
        // The value is the position in choices, so with "-+" a '+' reads as 1; strchr also finds
        // the terminating null, hence the '\0' test.
        const char* at = std::strchr(field.choices, text[0]);
        if (at == nullptr || text[0] == '\0')
            return false;
        value = static_cast<std::uint32_t>(at - field.choices);
        return true;
    }
    case OmFieldParser::IpPadded: {
        std::uint32_t address = 0;
        if (text.Length() != 15 || !ParseIpAddressPadded(CBoundedString<16>(text), &address))
            return false;
        value = address;
        return true;
    }
    case OmFieldParser::Text:
        // A control character would end or spoil the gateway's text.
        for (const char c : text.View())
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
        value = text.Length();
        return true;
    case OmFieldParser::FlagChars:
        if (text.IsEmpty() || (field.width != 0 && text.Length() != field.width))
            return false;
        for (const char c : text.View())
            if (c != '+' && c != '-')
                return false;
        value = text.Length();
        return true;
    case OmFieldParser::Tenths: {
        // "12.5" reads as 1*100 + 2*10 + 5 = 125 tenths, which must then lie within [low, high].
        if (text.Length() != 4 || text[2] != '.' || !AllDigits(text.Mid(0, 2)) || !OmIsDigit(text[3]))
            return false;
        const std::uint32_t tenths
            = static_cast<std::uint32_t>((text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[3] - '0'));
        if (tenths < field.low || tenths > field.high)
            return false;
        value = tenths;
        return true;
    }
    case OmFieldParser::HexBytes: {
        // An odd width can never be whole pairs, so it fails before parsing; the value is the
        // number of bytes read.
        if (text.Length() != field.width || field.width % 2 != 0)
            return false;
        // A bad pair makes the result empty.
        const CBoundedString<64> bytes = ParseHexBytes(text);
        value = bytes.Length();
        return bytes.Length() == field.width / 2;
    }
    case OmFieldParser::Tei: {
        std::uint64_t tei = 0;
        return text.Length() == 15 && ParseTei(CBoundedString<16>(text), &tei);
    }
    case OmFieldParser::DialDigits: {
        PackedDialDigits digits {};
        if (text.Length() > 30)
            return false;
        // The count is stored before the parse, and an empty field passes without being parsed.
        value = text.Length();
        return text.IsEmpty() || ParseDialString(CBoundedString<32>(text), &digits);
    }
    case OmFieldParser::Pin:
        // The two markers are tested before the digits, so they pass whatever low and high are.
        if (text == "B") {
            value = 0;
            return true;
        }
        if (text == "-") {
            value = 0xFFFFFFFFu;
            return true;
        }
        return !text.IsEmpty() && text.Length() <= 9 && AllDigits(text)
            && OmNumberField(line, field.offset, width, field.low, field.high, value);
    case OmFieldParser::FlagMask16: {
        std::uint16_t mask = 0;
        if (text.Length() != 16 || !ParseFlagMask16(text, mask))
            return false;
        value = mask;
        return true;
    }
    case OmFieldParser::Wildcard: {
        std::uint32_t number = 0;
        // Reads the value already stored for field ref, so that field must come earlier in the
        // form's order to have been read by now.
        if (text.Length() > 16 || !ParseWildcardNumber(values.field[field.ref], CBoundedString<16>(text), number))
            return false;
        value = number;
        return true;
    }
    }
    return false;
}

} // namespace

int OmReadFormFields(const OmForm& form, const OmLine& line, OmFormValues& values)
{
    // Stops at the first failing field and returns its index; values of earlier fields stay
    // written. The loop also stops at kOmFormFields whatever fieldCount says.
    for (std::uint8_t i = 0; i < form.fieldCount && i < kOmFormFields; ++i)
        if (!ReadField(form.fields[i], line, values, values.field[i]))
            return i;
    // A failing rule returns fieldCount, one past the last field, so it differs from a field
    // failure; only -1 means success.
    if (form.rule != nullptr && !form.rule(values))
        return form.fieldCount;
    return -1;
}

const OmForm* OmReadLine(std::span<const OmForm> forms, const OmLine& line, OmFormValues& values)
{
    const OmForm* form = OmRecognizeForm(forms, line);
    // Both failures give nullptr, so the caller cannot tell an unknown line from a bad field.
    if (form == nullptr || OmReadFormFields(*form, line, values) >= 0)
        return nullptr;
    return form;
}
