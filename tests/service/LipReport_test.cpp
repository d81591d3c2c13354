// The LIP short location report decoder against bit patterns that put a 1 in
// each field's lowest and highest bit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "service/LipReport.h"

namespace {

// Tests index LipValues with these names, so their order must match the order of the decoded
// values.
enum Field { PduType, TimeElapsed, Longtitude, Latitude, PositionError, Velocity, Direction, Additional, Reason, User };

// A single bit at byte and mask must decode to value in field and leave every other field zero.
struct BitCase {
    const char* name;
    std::size_t byte;
    std::uint8_t mask;
    Field field;
    std::uint32_t value;
};

const BitCase kBitCases[] = {
    { "PDU_type low", 0, 0x40, PduType, 1 },
    { "PDU_type high", 0, 0x80, PduType, 2 },
    { "time_elapsed low", 0, 0x10, TimeElapsed, 1 },
    { "time_elapsed high", 0, 0x20, TimeElapsed, 2 },
    { "longtitude low", 3, 0x08, Longtitude, 1 },
    { "longtitude high", 0, 0x08, Longtitude, 1u << 24 },
    { "latitude low", 6, 0x08, Latitude, 1 },
    { "latitude high", 3, 0x04, Latitude, 1u << 23 },
    { "position_error low", 6, 0x01, PositionError, 1 },
    { "position_error high", 6, 0x04, PositionError, 4 },
    { "horizontal_velocity low", 7, 0x02, Velocity, 1 },
    { "horizontal_velocity high", 7, 0x80, Velocity, 64 },
    { "direction_travel low", 8, 0x20, Direction, 1 },
    { "direction_travel high", 7, 0x01, Direction, 8 },
    { "additional_data", 8, 0x10, Additional, 1 },
    { "reason_sending low", 9, 0x10, Reason, 1 },
    { "reason_sending high", 8, 0x08, Reason, 128 },
    { "user_defined_data low", 10, 0x10, User, 1 },
    { "user_defined_data high", 9, 0x08, User, 128 },
};

TEST(LipShortReport, OneBitLandsInExactlyItsField)
{
    for (const BitCase& c : kBitCases) {
        for (const bool marked : { false, true }) {
            // The 255 bytes are zero apart from the tested bit, so any stray value in another
            // field breaks the comparison of the whole array.
            std::vector<std::uint8_t> data(255, 0);
            // With the leading 1 the same report follows one byte later.
            const std::size_t shift = marked ? 1 : 0;
            data[0] = marked ? 1 : 0;
            data[c.byte + shift] = c.mask;
            LipValues expected {};
            expected[c.field] = c.value;
            EXPECT_EQ(DecodeLipShortReport(data), expected) << c.name << (marked ? " after a leading 1" : "");
        }
    }
}

// Each field must reach (1 << width) - 1: a width of 3 reads 7, and a width of 1 reads 1.
TEST(LipShortReport, AllOnesFillsEveryFieldToItsWidth)
{
    const std::vector<std::uint8_t> data(255, 0xFF);
    const LipValues values = DecodeLipShortReport(data);
    for (std::size_t i = 0; i < kLipFields.size(); ++i)
        EXPECT_EQ(values[i], (1u << kLipFields[i].width) - 1) << kLipFields[i].column;
}

TEST(LipShortReport, ExampleValuesAndLeadingOne)
{
    std::vector<std::uint8_t> plain(255, 0);
    // 0x40 is PDU_type's low bit. 0x01 lies three bits below longtitude's top bit at 0x08, so
    // longtitude reads 1 << 21.
    plain[0] = 0x41;
    LipValues values = DecodeLipShortReport(plain);
    EXPECT_EQ(values[PduType], 1u);
    EXPECT_EQ(values[TimeElapsed], 0u);
    EXPECT_EQ(values[Longtitude], 1u << 21);

    // A report behind a leading 1 decodes as the same report without it.
    const std::vector<std::uint8_t> report = { 0x41, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56 };
    std::vector<std::uint8_t> bare(255, 0), marked(255, 0);
    std::copy(report.begin(), report.end(), bare.begin());
    marked[0] = 1;
    std::copy(report.begin(), report.end(), marked.begin() + 1);
    EXPECT_EQ(DecodeLipShortReport(marked), DecodeLipShortReport(bare));
    values = DecodeLipShortReport(bare);
    // 0x41 0x23 0x45 0x67 ... read field by field.
    EXPECT_EQ(values[Longtitude], 0x0234567u >> 3 | (0x1u << 21));
    EXPECT_EQ(values[Reason], 0x23u);
}

TEST(LipShortReport, TruncatedAndRandomInputDecodesWithinFieldWidths)
{
    // The fixed seed makes a failing round repeat. Lengths from 0 to 299 cover input both shorter
    // and longer than 255 bytes, and every field must stay below its width.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> data(random() % 300);
        for (auto& byte : data)
            byte = static_cast<std::uint8_t>(random());
        const LipValues values = DecodeLipShortReport(data);
        for (std::size_t i = 0; i < kLipFields.size(); ++i)
            ASSERT_LT(values[i], 1ull << kLipFields[i].width) << kLipFields[i].column;
    }
    // Empty input decodes to all zeros.
    EXPECT_EQ(DecodeLipShortReport({}), LipValues {});
}

} // namespace
