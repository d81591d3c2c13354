// Helpers shared by the terminal's tests.
#pragma once

#include <string>

#include "api/ApiConfig.h"
#include "om/OmTerminal.h"

inline void SetOmPin(std::uint32_t pin) { TheApiConfig().SetOmPin(pin); }

// CR and LF made visible, for failure messages.
inline std::string Visible(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>\n";
        else
            out += c;
    }
    return out;
}

template <std::uint16_t N>
std::string Str(const CBoundedString<N>& text)
{
    return std::string(text.View());
}
