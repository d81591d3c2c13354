// A text that a peer supplied (the gateway, an application, a window) as a
// page prints it. A byte below 0x20 or 0x7F would break the page's framing
// (a CR or LF inside a line) or reach the operator's screen as a control code
// (an escape sequence), so each prints as a blank and the text keeps its
// length; every other byte is printed as stored.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

template <std::uint16_t N> CBoundedString<N> OmPeerText(const CBoundedString<N>& text)
{
    CBoundedString<N> shown;
    for (const char c : text.View()) {
        const auto byte = static_cast<unsigned char>(c);
        shown.AppendChar(byte < 0x20 || byte == 0x7F ? ' ' : c);
    }
    return shown;
}
