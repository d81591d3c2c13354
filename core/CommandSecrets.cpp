#include "core/CommandSecrets.h"

#include <string_view>

namespace {

// Offset of a keyword in the line (letters compared without case), or -1.
int FindKeyword(const CBoundedString<128>& line, std::string_view keyword, std::size_t from)
{
    const std::string_view text = line.View();
    for (std::size_t i = from; i + keyword.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < keyword.size() && same; ++k) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            same = c == keyword[k];
        }
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

// Every '/'-separated field of text becomes the mask; empty fields stay empty.
CBoundedString<128> MaskFields(std::string_view text)
{
    CBoundedString<128> out;
    bool inField = false;
    for (const char c : text) {
        if (c == '/') {
            out.AppendChar('/');
            inField = false;
        } else if (!inField) {
            out += kSecretMask;
            inField = true;
        }
    }
    return out;
}

} // namespace

CBoundedString<128> MaskCommandSecrets(const CBoundedString<128>& line)
{
    constexpr std::string_view kPinCode = "/PINCODE/";
    constexpr std::string_view kSecuritySet = "/SECSET/";
    CBoundedString<128> masked = line;

    // The PIN runs to the end of the line; "B" (barred) and "-" (none) are
    // no secret.
    const int pin = FindKeyword(masked, kPinCode, 0);
    if (pin >= 0) {
        const auto start = static_cast<std::uint16_t>(pin + kPinCode.size());
        const CBoundedString<128> value = masked.Mid(start, 128);
        if (!value.IsEmpty() && value != "B" && value != "b" && value != "-")
            masked = masked.Mid(0, start) + kSecretMask;
    }
    // The status letter and the renew and clear forms stay; the key fields
    // after the letter become the mask.
    const int secset = FindKeyword(masked, kSecuritySet, 0);
    if (secset >= 0) {
        const auto start = static_cast<std::uint16_t>(secset + kSecuritySet.size());
        const std::string_view rest = masked.View().substr(start);
        if (rest.size() > 1) {
            const std::size_t kept = rest[1] == '/' ? 2 : 0;
            masked = masked.Mid(0, static_cast<std::uint16_t>(start + kept)) + MaskFields(rest.substr(kept));
        }
    }
    return masked;
}
