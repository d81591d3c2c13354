// Helpers shared by the text library's tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "textlib/BoundedString.h"

template <std::uint16_t N> std::string Text(const CBoundedString<N>& s)
{
    return std::string(s.View());
}

// A bounded string holding raw bytes (NULs included).
template <std::uint16_t N> CBoundedString<N> Bytes(std::string_view bytes)
{
    CBoundedString<N> s;
    s.Append(bytes.data(), bytes.size());
    return s;
}

// Shows control bytes so that a failing comparison of blanks and NULs reads.
inline std::string Visible(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 126 || c == '\\') {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Random texts for the parsers: mostly the characters a parser's grammar is
// made of, with any byte mixed in, of every length up to maxLength.
class CRandomText {
public:
    explicit CRandomText(std::uint32_t seed)
        : m_random(seed)
    {
    }

    std::string Next(std::string_view alphabet, std::size_t maxLength)
    {
        const std::size_t length = m_random() % (maxLength + 1);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            if (m_random() % 8 == 0)
                text += static_cast<char>(m_random() & 0xFF);
            else
                text += alphabet[m_random() % alphabet.size()];
        }
        return text;
    }

    std::uint32_t Word() { return static_cast<std::uint32_t>(m_random()); }

private:
    std::mt19937 m_random;
};
