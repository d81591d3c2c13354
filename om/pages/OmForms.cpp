#include "om/pages/OmForms.h"

#include <cstring>

#include "textlib/Addresses.h"

bool OmFormFits(const OmForm& form, const OmLine& line)
{
    const std::uint16_t length = line.Length();
    if (length < form.minLength || length > form.maxLength)
        return false;
    if (form.keyword != nullptr) {
        const auto size = static_cast<std::uint16_t>(std::strlen(form.keyword));
        if (size > length)
            return false;
        const std::uint16_t offset = form.keywordAtEnd ? static_cast<std::uint16_t>(length - size) : form.keywordOffset;
        if (!(line.Mid(offset, size) == form.keyword))
            return false;
    }
    for (const std::uint16_t slash : form.slashes)
        if (slash != 0 && (slash >= length || line[slash] != '/'))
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

bool ReadField(const OmField& field, const OmLine& line, std::uint32_t& value)
{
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
    }
    return false;
}

} // namespace

int OmReadFormFields(const OmForm& form, const OmLine& line, OmFormValues& values)
{
    for (std::uint8_t i = 0; i < form.fieldCount && i < kOmFormFields; ++i)
        if (!ReadField(form.fields[i], line, values.field[i]))
            return i;
    return -1;
}
