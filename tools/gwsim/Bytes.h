// Little-endian fields of the payloads the simulator reads and builds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gwsim {

inline void PutU16(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v)
{
    p[at] = static_cast<std::uint8_t>(v);
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t GetU16(const std::vector<std::uint8_t>& p, std::size_t at)
{
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

inline std::uint32_t GetU32(const std::vector<std::uint8_t>& p, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
    return v;
}

inline bool ZeroBetween(const std::vector<std::uint8_t>& p, std::size_t from, std::size_t to)
{
    return std::all_of(p.begin() + static_cast<std::ptrdiff_t>(from), p.begin() + static_cast<std::ptrdiff_t>(to),
        [](std::uint8_t b) { return b == 0; });
}

// Bytes the library leaves zero: the first non-zero byte of p outside the
// used [from, to) ranges, as "byte N = V, not zero"; empty when there is none.
inline std::string UnusedBytesProblem(
    const std::vector<std::uint8_t>& p, std::initializer_list<std::pair<std::size_t, std::size_t>> used)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        const bool inUse
            = std::any_of(used.begin(), used.end(), [i](const auto& u) { return i >= u.first && i < u.second; });
        if (!inUse && p[i] != 0)
            return "byte " + std::to_string(i) + " = " + std::to_string(p[i]) + ", not zero";
    }
    return "";
}

// A party as the library writes it: the TSI part at tsiAt, the digit part at
// digitsAt. Empty when it is well formed.
inline std::string AddressProblem(const std::vector<std::uint8_t>& p, std::size_t tsiAt, std::size_t digitsAt)
{
    const std::uint32_t ssi = GetU32(p, tsiAt + 4);
    const std::uint8_t count = p[digitsAt];
    if (ssi > 0xFFFFFF)
        return "SSI above 24 bits";
    if (ssi != 0xFFFFE0)
        return ZeroBetween(p, digitsAt, digitsAt + 16) ? "" : "digit part of a TSI not empty";
    if (count == 0 || count > 30)
        return "dialled address with " + std::to_string(count) + " digits";
    for (std::size_t i = count; i < 30; ++i) {
        const std::uint8_t b = p[digitsAt + 1 + i / 2];
        if (((i % 2 == 0) ? (b >> 4) : (b & 0x0F)) != 0)
            return "digit nibbles beyond the count";
    }
    return "";
}

} // namespace gwsim
