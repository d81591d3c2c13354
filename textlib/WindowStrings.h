// Texts of the configuration and subscriber windows, on std::string: the
// windows build their fields from these rather than from bounded strings.
#pragma once

#include <cstdint>
#include <string>

// Themes are the desktop's business here; the windows always draw their
// plain form.
constexpr bool IsVisualThemeActive()
{
    return false;
}

// The dotted form, most significant byte first; padded gives three digits a
// number.
std::string IpAddressToString(std::uint32_t address, bool padded);

// A fixed character field of a register record: length above 0 reads that
// many characters up to the first NUL, -1 reads a NUL-terminated text, any
// other length (and a null pointer) gives an empty text.
std::string BufferToString(const char* chars, std::int32_t length);

// Hexadecimal digits into bytes, two digits a byte, high nibble first; the
// buffer is zeroed first. CR LF pairs and lone CRs are dropped; any other
// character that is no digit counts as 0. From the end, the last pair of
// digits fills the first byte, and an odd count reads as if it had one
// leading '0'. Returns the number of the text's characters used; a null
// buffer or a size below 1 uses none.
std::int32_t HexStringToBytes(std::uint8_t* buffer, std::int32_t size, std::string text, bool fromEnd);

// Each byte as two upper-case digits, the last byte first (a little-endian
// number reads as its hexadecimal text). Returns the number of bytes; a null
// pointer or a count below 1 gives an empty text and 0.
std::int32_t BytesToHexString(std::string& output, const std::uint8_t* bytes, std::int32_t count);
