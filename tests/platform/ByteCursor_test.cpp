/*
 * Tests a cursor that writes little-endian values into a caller's buffer and a reader that reads
 * them back. Every access first checks that it fits. One that does not is refused, leaves the
 * bytes and the position alone, and sets a failure flag that later accepted accesses do not clear.
 * Take cuts a bounded cursor at the current position, a null buffer counts as empty, and a seeded
 * random run checks reads against the bytes.
 */
#include "platform/ByteCursor.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

TEST(ByteCursor, WritesAndReadsLittleEndian)
{
    std::array<std::uint8_t, 11> bytes {};
    CByteCursor out(bytes.data(), bytes.size());
    EXPECT_TRUE(out.PutU8(0xA5));
    EXPECT_TRUE(out.PutU16(0x1234));
    EXPECT_TRUE(out.PutU32(0xDEADBEEF));
    EXPECT_TRUE(out.PutBytes("xy", 2));
    EXPECT_TRUE(out.PutZeros(2));
    EXPECT_EQ(out.Remaining(), 0u);
    EXPECT_FALSE(out.Failed());
    // Values are stored low byte first: 0x1234 as 0x34 0x12 and 0xDEADBEEF as EF BE AD DE. The
    // widths 1 + 2 + 4 + 2 + 2 fill all 11 bytes, so Remaining is 0.
    const std::array<std::uint8_t, 11> expected { 0xA5, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 'x', 'y', 0, 0 };
    EXPECT_EQ(bytes, expected);

    CByteReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.GetU8(), 0xA5);
    EXPECT_EQ(in.GetU16(), 0x1234);
    EXPECT_EQ(in.GetU32(), 0xDEADBEEFu);
    char text[2];
    EXPECT_TRUE(in.GetBytes(text, 2));
    EXPECT_EQ(text[1], 'y');
    EXPECT_TRUE(in.Skip(2));
    EXPECT_FALSE(in.Failed());
}

// Every access that does not fit is refused without touching the bytes or
// the position, and the failure stays.
TEST(ByteCursor, RefusesToRunPastItsEnd)
{
    // Each case seeks to start in a buffer of size bytes and runs one access that returns true
    // only if it was accepted; the read cases count a zero result with the flag set as refused.
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t start;
        bool (*access)(CByteCursor&);
    };
    // The huge count case skips SIZE_MAX from position 1, a count whose sum with the position
    // would wrap around.
    const Case cases[] = {
        { "u8 at the end", 4, 4, [](CByteCursor& c) { return c.PutU8(1); } },
        { "u16 one short", 4, 3, [](CByteCursor& c) { return c.PutU16(1); } },
        { "u32 three short", 4, 1, [](CByteCursor& c) { return c.PutU32(1); } },
        { "u32 in an empty buffer", 0, 0, [](CByteCursor& c) { return c.PutU32(1); } },
        { "bytes one too many", 4, 0, [](CByteCursor& c) { return c.PutBytes("abcde", 5); } },
        { "zeros one too many", 4, 2, [](CByteCursor& c) { return c.PutZeros(3); } },
        { "skip past the end", 4, 2, [](CByteCursor& c) { return c.Skip(3); } },
        { "seek past the end", 4, 0, [](CByteCursor& c) { return c.Seek(5); } },
        { "huge count", 4, 1, [](CByteCursor& c) { return c.Skip(SIZE_MAX); } },
        { "read u16 one short", 4, 3, [](CByteCursor& c) { return c.GetU16() != 0 || !c.Failed(); } },
        { "take one too many", 4, 1, [](CByteCursor& c) { return !c.Take(4).Failed(); } },
    };
    for (const Case& test : cases) {
        std::vector<std::uint8_t> bytes(test.size + 1, 0x77); // one guard byte behind the end
        CByteCursor cursor(bytes.data(), test.size);
        // Every start is at most size, so this Seek succeeds; the first case shows that seeking
        // exactly to the end is allowed.
        ASSERT_TRUE(cursor.Seek(test.start)) << test.name;
        EXPECT_FALSE(test.access(cursor)) << test.name;
        EXPECT_TRUE(cursor.Failed()) << test.name;
        EXPECT_EQ(cursor.Position(), test.start) << test.name;
        for (std::uint8_t b : bytes)
            EXPECT_EQ(b, 0x77) << test.name;
    }
}

TEST(ByteCursor, FailedReadsGiveZeroAndLaterFitsStillWork)
{
    const std::uint8_t bytes[] = { 0x01, 0x02, 0x03 };
    CByteReader in(bytes, sizeof(bytes));
    // Three bytes hold no u32, so it gives 0 and the position stays 0. The next GetU16 therefore
    // reads 0x01 | 0x02 << 8 = 0x0201.
    EXPECT_EQ(in.GetU32(), 0u);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.GetU16(), 0x0201) << "a refused access does not move the cursor";
    EXPECT_TRUE(in.Failed()) << "the failure is remembered";
}

TEST(ByteCursor, TakeGivesABoundedPartAndMovesOn)
{
    std::array<std::uint8_t, 8> bytes {};
    CByteCursor out(bytes.data(), bytes.size());
    out.Skip(1);
    // Take(4) after Skip(1) covers bytes 1 to 4 and moves out to 5. The part's u32 lands with 0x01
    // at byte 1 and 0x04 at byte 4, and byte 5 stays 0.
    CByteCursor part = out.Take(4);
    EXPECT_EQ(out.Position(), 5u);
    EXPECT_TRUE(part.PutU32(0x04030201));
    EXPECT_FALSE(part.PutU8(9)) << "the part ends where it was cut";
    EXPECT_FALSE(out.Failed()) << "a failure of the part is its own";
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[4], 4);
    EXPECT_EQ(bytes[5], 0);

    // A reader built from a cursor starts at that cursor's position.
    const CByteReader reader(out);
    EXPECT_EQ(reader.Position(), 5u);
}

TEST(ByteCursor, NullBufferIsEmpty)
{
    CByteReader in(nullptr, 100);
    EXPECT_EQ(in.Size(), 0u);
    EXPECT_EQ(in.GetU8(), 0);
    EXPECT_TRUE(in.Failed());
}

// Random reads of random widths never leave the buffer and always agree with
// the bytes that are there.
TEST(ByteCursor, RandomAccessesStayInside)
{
    std::mt19937 random(20090219);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 9);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        CByteReader in(bytes.data(), bytes.size());
        std::size_t position = 0;
        for (int step = 0; step < 6; ++step) {
            // Widths are 1, 2 or 4, and position follows only accepted reads: with 3 bytes at
            // position 0, a 4-byte read gives 0 and leaves position at 0.
            const unsigned width = 1u << (random() % 3);
            const std::uint32_t value = width == 1 ? in.GetU8() : width == 2 ? in.GetU16() : in.GetU32();
            if (position + width <= bytes.size()) {
                std::uint32_t expected = 0;
                for (unsigned i = 0; i < width; ++i)
                    expected |= std::uint32_t { bytes[position + i] } << (8 * i);
                ASSERT_EQ(value, expected);
                position += width;
            } else {
                ASSERT_EQ(value, 0u);
                ASSERT_TRUE(in.Failed());
            }
            ASSERT_EQ(in.Position(), position);
        }
    }
}

} // namespace
