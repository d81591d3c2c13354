// A gateway message payload written field by field at its wire offsets
// (little-endian), for the SDS tests. A TSI field without its network takes
// the test's own network, given as the template arguments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sdstest {

template <std::uint16_t OwnMnc, std::uint16_t OwnMcc> struct CPayloadFor {
    std::vector<std::uint8_t> bytes;
    explicit CPayloadFor(std::size_t size)
        : bytes(size, 0)
    {
    }
    CPayloadFor& U8(std::size_t at, std::uint8_t v)
    {
        bytes.at(at) = v;
        return *this;
    }
    CPayloadFor& U16(std::size_t at, std::uint16_t v) { return U8(at, v & 0xFF).U8(at + 1, v >> 8); }
    CPayloadFor& U32(std::size_t at, std::uint32_t v) { return U16(at, v & 0xFFFF).U16(at + 2, v >> 16); }
    CPayloadFor& Tsi(std::size_t at, std::uint32_t ssi, std::uint16_t mnc = OwnMnc, std::uint16_t mcc = OwnMcc)
    {
        return U16(at, mcc).U16(at + 2, mnc).U32(at + 4, ssi);
    }
    CPayloadFor& Text(std::size_t at, const char* text)
    {
        const std::size_t n = std::strlen(text);
        std::copy_n(text, n, bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    CPayloadFor& Fill(std::size_t at, std::size_t n, std::uint8_t v)
    {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, v);
        return *this;
    }
};

} // namespace sdstest
