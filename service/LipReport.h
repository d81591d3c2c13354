// The LIP short location report as the locations table stores it: ten
// unsigned fields taken MSB first from fixed bit places, unscaled.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct LipField {
    const char* column; // the locations column the field fills
    unsigned firstBit;  // bit 0 is the most significant bit of byte 0
    unsigned width;
};

// The last field is the 8 bits after reason_sending, beyond the 76 bits of a
// short report; the table keeps them under user_defined_data.
inline constexpr std::array<LipField, 10> kLipFields = { {
    { "PDU_type", 0, 2 },
    { "time_elapsed", 2, 2 },
    { "longtitude", 4, 25 },
    { "latitude", 29, 24 },
    { "position_error", 53, 3 },
    { "horizontal_velocity", 56, 7 },
    { "direction_travel", 63, 4 },
    { "additional_data", 67, 1 },
    { "reason_sending", 68, 8 },
    { "user_defined_data", 76, 8 },
} };

using LipValues = std::array<std::uint32_t, kLipFields.size()>;

inline constexpr std::size_t kLipUserDataSize = 255;

// Decodes the report from the item's user data. A report whose first byte is
// 1 is read from its second byte on.
LipValues DecodeLipShortReport(std::span<const std::uint8_t> userData);
