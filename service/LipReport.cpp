#include "service/LipReport.h"

#include <algorithm>

namespace {

// MSB-first read of `width` bits from bit `first`; bits past the data read 0.
std::uint32_t ReadBits(std::span<const std::uint8_t> data, unsigned first, unsigned width)
{
    std::uint32_t value = 0;
    for (unsigned bit = first; bit < first + width; ++bit) {
        const std::size_t byte = bit / 8;
        const unsigned set = byte < data.size() ? (data[byte] >> (7 - bit % 8)) & 1u : 0u;
        value = (value << 1) | set;
    }
    return value;
}

} // namespace

LipValues DecodeLipShortReport(std::span<const std::uint8_t> userData)
{
    std::array<std::uint8_t, kLipUserDataSize> data {};
    std::copy_n(userData.begin(), std::min(userData.size(), data.size()), data.begin());
    // A leading 1 is the protocol's own marker byte in front of the report:
    // shift it out, keeping the last byte as it was.
    if (data[0] == 1)
        std::copy(data.begin() + 1, data.end(), data.begin());

    LipValues values {};
    for (std::size_t i = 0; i < kLipFields.size(); ++i)
        values[i] = ReadBits(data, kLipFields[i].firstBit, kLipFields[i].width);
    return values;
}
