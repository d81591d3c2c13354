// Voice packets as the socket reads and writes them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/VoicePacket.h"

namespace {

// A datagram with the header's flags and size bytes in all; byte i of the
// body is i, so a test sees where a part was taken from.
std::vector<std::uint8_t> Datagram(std::uint8_t flags, std::size_t size, std::uint8_t channel = 3)
{
    // Every byte starts as its index cut to 8 bits, so in a 2000-byte datagram byte 300 reads 44;
    // datagrams under 8 bytes get no header.
    std::vector<std::uint8_t> d(size);
    for (std::size_t i = 0; i < size; ++i)
        d[i] = static_cast<std::uint8_t>(i);
    if (size >= 8) {
        // Header: four zero bytes, the channel, a zero byte, 0x85, and the flag byte at offset 7.
        d[0] = d[1] = d[2] = d[3] = 0;
        d[4] = channel;
        d[5] = 0;
        d[6] = 0x85;
        d[7] = flags;
    }
    return d;
}

struct ParseCase {
    const char* name;
    std::uint8_t flags;
    std::size_t size;
    VoicePacketError error;
    // Because byte i holds i, a frame's first byte equals its offset; the offsets here stay below
    // 256, so this holds.
    int frame1At; // offset of frame 1 in the datagram, -1 when absent
    int frame2At;
};

// Sizes follow an 8-byte header plus 18 per frame and 16 per block, flagged 0x80, 0x40, 0x20,
// 0x10: 0xF0 needs 8 + 36 + 32 = 76, so 75 is short; 2000 bytes are accepted and 2001 are
// oversized.
const ParseCase kParseCases[] = {
    { "no_parts", 0x00, 8, VoicePacketError::None, -1, -1 },
    { "second_frame_only", 0x40, 26, VoicePacketError::None, -1, 8 },
    { "first_frame_only", 0x80, 26, VoicePacketError::None, 8, -1 },
    { "both_frames", 0xC0, 44, VoicePacketError::None, 8, 26 },
    { "both_frames_and_blocks", 0xF0, 76, VoicePacketError::None, 8, 26 },
    { "second_block_only", 0x10, 24, VoicePacketError::None, -1, -1 },
    { "longer_than_its_parts", 0xC0, 2000, VoicePacketError::None, 8, 26 },
    { "reserved_flag", 0x81, 26, VoicePacketError::ReservedFlags, -1, -1 },
    { "reserved_flag_alone", 0x04, 8, VoicePacketError::ReservedFlags, -1, -1 },
    { "block_cut_by_one", 0xF0, 75, VoicePacketError::Short, -1, -1 },
    { "frame_cut_by_one", 0x80, 25, VoicePacketError::Short, -1, -1 },
    { "second_frame_missing", 0xC0, 26, VoicePacketError::Short, -1, -1 },
    { "header_cut", 0x00, 7, VoicePacketError::Short, -1, -1 },
    { "empty", 0x00, 0, VoicePacketError::Short, -1, -1 },
    { "over_the_read_size", 0x00, 2001, VoicePacketError::Oversized, -1, -1 },
};

class VoicePacketParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(VoicePacketParse, TakesOnlyWhatTheDatagramHolds)
{
    const ParseCase& c = GetParam();
    const std::vector<std::uint8_t> d = Datagram(c.flags, c.size);
    VoicePacket p;
    // Parsing must return the case's error; on any error the packet's contents are not checked.
    ASSERT_EQ(ParseVoicePacket(d.data(), d.size(), p), c.error) << VoicePacketErrorName(c.error);
    if (c.error != VoicePacketError::None)
        return;
    EXPECT_EQ(p.channel, 3);
    // A part counts as present exactly when the case gives it an offset.
    EXPECT_EQ(p.hasFrame1, c.frame1At >= 0);
    EXPECT_EQ(p.hasFrame2, c.frame2At >= 0);
    if (c.frame1At >= 0) {
        EXPECT_EQ(p.frame1[0], c.frame1At);
    }
    if (c.frame2At >= 0) {
        EXPECT_EQ(p.frame2[0], c.frame2At);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VoicePacketParse, ::testing::ValuesIn(kParseCases),
    [](const auto& info) { return std::string(info.param.name); });

// Each part combination is built with sequence 0x05 and with 0x85; both must yield 0x85 in byte 6.
TEST(VoicePacketBuild, SizesFlagsAndTheSequenceMark)
{
    struct Case {
        bool f1, f2, b1, b2;
        std::size_t size;
        std::uint8_t flags;
    };
    const Case cases[] = {
        { false, false, false, false, 8, 0x00 },
        { true, false, false, false, 26, 0x80 },
        { false, true, false, false, 26, 0x40 },
        { true, true, false, false, 44, 0xC0 },
        { true, true, true, true, 76, 0xF0 },
        { false, false, false, true, 24, 0x10 },
    };
    for (const Case& c : cases) {
        for (const std::uint8_t sequence : { 0x05, 0x85 }) {
            VoicePacket p;
            p.channel = 31;
            p.sequence = sequence;
            p.hasFrame1 = c.f1;
            p.hasFrame2 = c.f2;
            p.hasBlock1 = c.b1;
            p.hasBlock2 = c.b2;
            p.frame1.fill(0x11);
            p.frame2.fill(0x22);
            p.block1.fill(0x33);
            p.block2.fill(0x44);
            std::array<std::uint8_t, kVoicePacketMaxBytes> out {};
            const std::size_t size = BuildVoicePacket(p, out);
            ASSERT_EQ(size, c.size);
            EXPECT_EQ(out[0] | out[1] | out[2] | out[3] | out[5], 0);
            EXPECT_EQ(out[4], 31);
            EXPECT_EQ(out[6], 0x85) << "bit 7 is always set";
            EXPECT_EQ(out[7], c.flags);
            // The parts follow each other in their order, without gaps.
            std::size_t at = 8;
            // Parts are walked in the order frame1, frame2, block1, block2 with sizes 18, 18, 16,
            // 16; checking each part's first and last byte at the running offset catches a gap or
            // overlap, e.g. frame2 alone at 8 to 25.
            for (const auto& [present, fill, bytes] : { std::tuple { c.f1, 0x11, 18 }, std::tuple { c.f2, 0x22, 18 },
                     std::tuple { c.b1, 0x33, 16 }, std::tuple { c.b2, 0x44, 16 } }) {
                if (!present)
                    continue;
                EXPECT_EQ(out[at], fill);
                EXPECT_EQ(out[at + bytes - 1], fill);
                at += bytes;
            }
            VoicePacket back;
            // The built bytes must parse back; an absent frame comes back zero-filled, and a
            // present one equals what was built.
            ASSERT_EQ(ParseVoicePacket(out.data(), size, back), VoicePacketError::None);
            EXPECT_EQ(back.frame1, c.f1 ? p.frame1 : VoiceFrame {});
            EXPECT_EQ(back.frame2, c.f2 ? p.frame2 : VoiceFrame {});
        }
    }
}

TEST(VoicePacketParse, RandomDatagramsAreReadOrRefusedWithinTheirBytes)
{
    std::mt19937 random(35);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        // One round in 100 draws 1900 to 2099 bytes to straddle the 2000-byte limit; the rest draw
        // 0 to 89, enough for the 76-byte full packet.
        const std::size_t size = round % 100 == 0 ? 1900 + random() % 200 : random() % 90;
        // Exactly as many bytes as claimed: the sanitizer build catches a
        // read past them.
        std::vector<std::uint8_t> d(size);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(byte(random));
        // Half the rounds clear the low four flag bits, so that reserved flags do not refuse most
        // datagrams and the size checks get exercised.
        if (size > 7 && round % 2 == 0)
            d[7] &= 0xF0;
        VoicePacket p;
        const VoicePacketError e = ParseVoicePacket(d.data(), d.size(), p);
        if (e != VoicePacketError::None)
            continue;
        // An accepted datagram must hold at least its announced parts, e.g. 8 + 18 + 16 = 42 bytes
        // for one frame and one block, and no more than the maximum.
        const std::size_t needed = 8 + 18 * (p.hasFrame1 + p.hasFrame2) + 16 * (p.hasBlock1 + p.hasBlock2);
        ASSERT_GE(size, needed);
        ASSERT_LE(size, kVoiceDatagramMaxBytes);
        ASSERT_EQ(d[7] & 0x07, 0);
    }
}

} // namespace
