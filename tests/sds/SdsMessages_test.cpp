// Payloads of the SDS messages: the bytes the library sends and what it takes
// from the bytes it receives, including truncated, oversized and random ones.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "core/Address.h"
#include "sds/SdsMessages.h"
#include "tests/sds/SdsPayload.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The expected payload: the named fields, every other byte zero.
Bytes Expected(std::size_t size, const std::map<std::size_t, Bytes>& fields)
{
    // Starts all zero and then copies each field over it at its offset in ascending offset order,
    // because the map iterates that way; a later field that overlaps an earlier one overwrites it.
    Bytes b(size, 0);
    for (const auto& [offset, bytes] : fields)
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    return b;
}

// The own network the builders and parsers are handed: that of the own TSI
// 0x0ABCDE in MCC 262, MNC 1001.
constexpr OwnNetwork kOwn { 262, 1001 };

// The builders and parsers are pure: they read no state of the library.
class SdsMessagesTest : public ::testing::Test { };

// Each case builds into a 400-byte buffer filled with 0xCC and must return exactly the expected
// size, match it byte for byte, and leave the first byte after the message still 0xCC.
TEST_F(SdsMessagesTest, OutgoingPayloadsHaveTheirFieldsAtTheirOffsets)
{
    // MakeTsiAddress takes SSI, MNC and MCC in that order, so here the MNC is 0x0102 and the MCC
    // is 0x0304.
    const TetraAddress tsi = MakeTsiAddress(0x123456, 0x0102, 0x0304);
    // A dialled destination goes out under the own network handed in as kOwn: MCC 262 (0x0106)
    // becomes 06 01 and MNC 1001 (0x03E9) becomes E9 03 at the start of the payload.
    const TetraAddress dialled = MakeDialledAddress("*31#");
    // More bytes than the bit lengths use: only (bits + 7) / 8 may go out.
    std::array<std::uint8_t, 255> data {};
    // Bytes past the ones a bit length uses hold 0xEE rather than zero, so any byte copied beyond
    // (bits + 7) / 8 would show up against the zeros of Expected. For example, 20 bits takes 3
    // bytes and byte 43 must stay zero.
    data.fill(0xEE);
    data[0] = 0x11;
    data[1] = 0x22;
    data[2] = 0x33;
    // The TSI on the wire: the MCC as a little-endian u16 (04 03), then the MNC (02 01), then the
    // SSI as a u32 (56 34 12 00).
    const Bytes tsiPart = { 0x04, 0x03, 0x02, 0x01, 0x56, 0x34, 0x12, 0x00 };
    struct Case {
        const char* name;
        // Receives the whole output span and returns the number of bytes it wrote, or 0 when it
        // refuses.
        std::function<std::size_t(std::span<std::uint8_t>)> build;
        Bytes expected;
    };
    // Sizes are fixed per message (40, 296, 344 and 44 bytes) whatever the bit length. In the
    // SDS-TL payload the u32 at 40 carries the report requests (3 for both, 2 for consumed only, 0
    // for none) and the u32 at 44 is 1 only when neither is requested.
    const Case cases[] = {
        { "status to a TSI", [&](auto out) { return BuildStatusSdsPayload(out, kOwn, tsi, 0x8001); },
            Expected(40, { { 0, tsiPart }, { 36, { 0x01, 0x80 } } }) },
        { "status to a dialled number", [&](auto out) { return BuildStatusSdsPayload(out, kOwn, dialled, 7); },
            Expected(
                40, { { 0, { 0x06, 0x01, 0xE9, 0x03, 0xE0, 0xFF, 0xFF, 0x00, 4, 0xA3, 0x1B } }, { 36, { 7, 0 } } }) },
        { "SDS of 20 bits", [&](auto out) { return BuildSdsPayload(out, kOwn, tsi, 12, 20, data.data()); },
            Expected(296, { { 0, tsiPart }, { 36, { 12 } }, { 38, { 20, 0 } }, { 40, { 0x11, 0x22, 0x33 } } }) },
        { "SDS of 0 bits", [&](auto out) { return BuildSdsPayload(out, kOwn, tsi, 12, 0, nullptr); },
            Expected(296, { { 0, tsiPart }, { 36, { 12 } } }) },
        { "SDS-TL with both reports",
            [&](auto out) { return BuildSdsTlPayload(out, kOwn, tsi, true, true, 77, 200, 17, data.data()); },
            Expected(344,
                { { 0, tsiPart }, { 36, { 200 } }, { 40, { 3, 0, 0, 0, 1, 0, 0, 0 } }, { 84, { 77 } },
                    { 86, { 17, 0 } }, { 88, { 0x11, 0x22, 0x33 } } }) },
        { "SDS-TL with a consumed report only",
            [&](auto out) { return BuildSdsTlPayload(out, kOwn, tsi, false, true, 255, 130, 8, data.data()); },
            Expected(344,
                { { 0, tsiPart }, { 36, { 130 } }, { 40, { 2, 0, 0, 0, 1, 0, 0, 0 } }, { 84, { 255 } },
                    { 86, { 8, 0 } }, { 88, { 0x11 } } }) },
        { "full SDS-TL user data",
            [&](auto out) { return BuildSdsTlPayload(out, kOwn, tsi, false, false, 1, 130, 2040, data.data()); },
            [&] {
                // 2040 bits is 0x07F8 (F8 07) and (2040 + 7) / 8 = 255 bytes, which fills the
                // whole data area from 88, so all of data, 0xEE filler included, must go out.
                Bytes b = Expected(
                    344, { { 0, tsiPart }, { 36, { 130 } }, { 44, { 1 } }, { 84, { 1 } }, { 86, { 0xF8, 0x07 } } });
                std::copy(data.begin(), data.end(), b.begin() + 88);
                return b;
            }() },
        { "SDS-TL report", [&](auto out) { return BuildSdsTlReportPayload(out, kOwn, tsi, 9, 130, 82); },
            Expected(344, { { 0, tsiPart }, { 36, { 130 } }, { 72, { 9 } }, { 80, { 82, 0, 0, 0 } } }) },
        { "report acknowledgement", [&](auto out) { return BuildSdsReportAckPayload(out, kOwn, tsi, 9, 130, 0); },
            Expected(44, { { 0, tsiPart }, { 36, { 130, 9 } } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(400, 0xCC);
        ASSERT_EQ(c.build(out), c.expected.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected);
        // Every expected size here is at most 344, so this index stays inside the 400-byte buffer.
        EXPECT_EQ(out[c.expected.size()], 0xCC) << "nothing written past the message";
    }
}

// A refusal returns 0. Here it covers bit lengths over 2040, a non-zero bit length with no data,
// and an output span one byte shorter than the message (39 against 40, 43 against 44).
TEST_F(SdsMessagesTest, BuildersRefuseWhatDoesNotFit)
{
    const TetraAddress tsi = MakeTsiAddress(1, 0, 0);
    std::array<std::uint8_t, 255> data {};
    Bytes out(400);
    EXPECT_EQ(BuildSdsPayload(out, kOwn, tsi, 1, 2041, data.data()), 0u);
    EXPECT_EQ(BuildSdsTlPayload(out, kOwn, tsi, false, false, 0, 130, 2041, data.data()), 0u);
    // Unlike the "SDS of 0 bits" case, 8 bits with a null data pointer is refused.
    EXPECT_EQ(BuildSdsPayload(out, kOwn, tsi, 1, 8, nullptr), 0u);
    EXPECT_EQ(BuildStatusSdsPayload(std::span(out).first(39), kOwn, tsi, 1), 0u);
    EXPECT_EQ(BuildSdsReportAckPayload(std::span(out).first(43), kOwn, tsi, 1, 1, 0), 0u);
}

// A received message written field by field (every TSI with its network).
using CPayload = sdstest::CPayloadFor<0, 0>;

TEST_F(SdsMessagesTest, IncomingPayloadsBecomeInboxItems)
{
    // The same IncomingSds is reused across every parse below, so each check also shows that the
    // parse set that field itself.
    IncomingSds in;
    {
        // Received status layout: source TSI at 0, status as a u16 at 24, destination TSI at 28,
        // 36 bytes in all.
        const CPayload p = CPayload(36).Tsi(0, 500, 1001, 262).U16(24, 0x8003).Tsi(28, 0x0ABCDE, 1001, 262);
        ASSERT_TRUE(ParseStatusSdsPayload(p.bytes, in));
        EXPECT_EQ(in.item.kind, SDS_KIND_STATUS);
        EXPECT_EQ(in.item.protocolOrStatus, 0x8003);
        const TetraAddress source = MakeTsiAddress(500, 1001, 262);
        EXPECT_TRUE(CompareTetraAddress(&in.item.source, &source));
        EXPECT_EQ(in.item.destination.u.tsi.ssi, 0x0ABCDEu);
        EXPECT_EQ(in.item.bitLength, 0);
    }
    {
        // Received SDS layout: protocol u8 at 24, bit length u16 at 36, data from 38. 17 bits
        // needs (17 + 7) / 8 = 3 bytes, so the frame is 41 bytes, and userData past those 3 bytes
        // reads zero.
        const CPayload p = CPayload(38 + 3).Tsi(0, 501, 0, 0).U8(24, 12).Tsi(28, 9, 1, 2).U16(36, 17).Fill(38, 3, 0x5A);
        ASSERT_TRUE(ParseSdsPayload(p.bytes, in));
        EXPECT_EQ(in.item.kind, SDS_KIND_SDS);
        EXPECT_EQ(in.item.protocolOrStatus, 12);
        EXPECT_EQ(in.item.bitLength, 17);
        EXPECT_EQ(in.item.userData[2], 0x5A);
        EXPECT_EQ(in.item.userData[3], 0);
        EXPECT_EQ(in.item.destination.u.tsi.mcc, 2);
    }
    struct TlCase {
        std::uint32_t request;
        bool alternativeSource;
        std::uint8_t delivery, consumed;
    };
    for (const TlCase& c : { TlCase { 0, false, 0, 0 }, TlCase { 1, true, 1, 0 }, TlCase { 2, false, 0, 1 },
             TlCase { 3, false, 1, 1 }, TlCase { 4, true, 0, 0 } }) {
        SCOPED_TRACE(c.request);
        // Received SDS-TL layout: protocol at 24, the report request u32 at 28, an alternative
        // source flag u32 at 36 with its TSI at 44, reference at 68, destination at 72, bit length
        // at 80, data from 82. The test uses the full 2040 bits and 255 bytes.
        CPayload p = CPayload(82 + 255).Tsi(0, 600, 0, 0).U8(24, 130).U32(28, c.request).Tsi(44, 601, 0, 0);
        p.U32(36, c.alternativeSource ? 5 : 0).U8(68, 42).Tsi(72, 0x0ABCDE, 1001, 262).U16(80, 2040).Fill(82, 255, 7);
        ASSERT_TRUE(ParseSdsTlPayload(p.bytes, in));
        EXPECT_EQ(in.item.kind, SDS_KIND_SDS_TL);
        // With 5 at offset 36 the source is the TSI at 44 (SSI 601); with 0 it is the TSI at 0
        // (600). Request 4 yields neither report.
        EXPECT_EQ(in.item.source.u.tsi.ssi, c.alternativeSource ? 601u : 600u);
        EXPECT_EQ(in.item.deliveryReport, c.delivery);
        EXPECT_EQ(in.item.consumedReport, c.consumed);
        EXPECT_EQ(in.consumedReportWanted, c.consumed == 1);
        EXPECT_EQ(in.reference, 42);
        EXPECT_EQ(in.item.userData[254], 7);
    }
    IncomingSdsReport report;
    const CPayload r
        = CPayload(69).Tsi(0, 700, 0, 0).U8(24, 131).U32(28, 1).Tsi(36, 701, 3, 4).U8(60, 8).U32(64, 1).U8(68, 2);
    ASSERT_TRUE(ParseSdsTlReportPayload(r.bytes, report));
    EXPECT_EQ(report.party.u.tsi.ssi, 701u);
    EXPECT_EQ(report.party.u.tsi.mnc, 3);
    EXPECT_EQ(report.protocol, 131);
    EXPECT_EQ(report.reference, 8);
    EXPECT_TRUE(report.acknowledge);
    EXPECT_EQ(report.deliveryStatus, 2);

    IncomingNetworkAck ack;
    // Network acknowledgement: type as a u32 at 24, reference as a u8 at 28, 29 bytes.
    ASSERT_TRUE(ParseNetworkAckPayload(CPayload(29).U32(24, 1).U8(28, 200).bytes, ack));
    EXPECT_EQ(ack.type, 1u);
    EXPECT_EQ(ack.reference, 200);
    std::uint8_t status = 0xFF;
    // Types 0 to 3 map to statuses 80, 82, 0 and 2; type 4 is refused.
    for (auto [type, expected] : { std::pair { 0u, 80 }, { 1u, 82 }, { 2u, 0 }, { 3u, 2 } }) {
        ASSERT_TRUE(NetworkAckStatus(type, status));
        EXPECT_EQ(status, expected);
    }
    EXPECT_FALSE(NetworkAckStatus(4, status));
}

using Parser = std::function<bool(std::span<const std::uint8_t>)>;

struct ParserCase {
    const char* name;
    Parser parse;
    // The smallest frame the parser accepts, here all zeros.
    std::size_t fixed;
};

// Gives every parser the common Parser signature by parsing into a local output that is then
// discarded.
template <class Out, bool (*Parse)(std::span<const std::uint8_t>, Out&)>
bool ParseInto(std::span<const std::uint8_t> payload)
{
    Out out;
    return Parse(payload, out);
}

std::vector<ParserCase> Parsers()
{
    return {
        { "status", &ParseInto<IncomingSds, &ParseStatusSdsPayload>, 36 },
        { "SDS", &ParseInto<IncomingSds, &ParseSdsPayload>, 38 },
        { "SDS-TL", &ParseInto<IncomingSds, &ParseSdsTlPayload>, 82 },
        { "report", &ParseInto<IncomingSdsReport, &ParseSdsTlReportPayload>, 69 },
        { "acknowledgement", &ParseInto<IncomingNetworkAck, &ParseNetworkAckPayload>, 29 },
    };
}

TEST_F(SdsMessagesTest, ShortFramesAreDropped)
{
    for (const ParserCase& c : Parsers()) {
        SCOPED_TRACE(c.name);
        for (std::size_t size = 0; size < c.fixed; ++size) {
            // Exactly the bytes of the frame, so the sanitizer sees any read past them.
            Bytes frame(size, 0);
            // Each size from 0 up to one below fixed is refused.
            EXPECT_FALSE(c.parse(frame)) << size;
        }
        Bytes frame(c.fixed, 0);
        // An all-zero frame of exactly the fixed size is accepted: a zero bit length needs no data
        // bytes.
        EXPECT_TRUE(c.parse(frame));
    }
}

TEST_F(SdsMessagesTest, BitLengthsBeyondTheFieldOrThePayloadAreDropped)
{
    struct Case {
        const char* name;
        std::size_t bitsAt;
        std::size_t dataAt;
        bool (*parse)(std::span<const std::uint8_t>, IncomingSds&);
    };
    for (const Case& c : { Case { "SDS", 36, 38, &ParseSdsPayload }, Case { "SDS-TL", 80, 82, &ParseSdsTlPayload } }) {
        SCOPED_TRACE(c.name);
        struct Length {
            std::uint16_t bits;
            std::size_t dataBytes;
            bool accepted;
        };
        // The frame holds exactly dataAt + dataBytes bytes. 2041 is refused even with the 256
        // bytes it would need, so the 255-byte field caps the length. 9 bits needs 2 bytes, so 1
        // byte is refused, and 1 bit with no byte is refused too.
        for (const Length& l : { Length { 2040, 255, true }, Length { 2041, 256, false }, Length { 8191, 1024, false },
                 Length { 0xFFFF, 255, false }, Length { 9, 2, true }, Length { 9, 1, false }, Length { 1, 0, false },
                 Length { 0, 0, true } }) {
            SCOPED_TRACE(l.bits);
            CPayload p(c.dataAt + l.dataBytes);
            p.U16(c.bitsAt, l.bits);
            IncomingSds in;
            EXPECT_EQ(c.parse(p.bytes, in), l.accepted) << l.dataBytes << " bytes of data";
        }
    }
}

TEST_F(SdsMessagesTest, RandomFramesNeverReadOutsideThemselves)
{
    // A fixed seed makes every run see the same 20000 frames, of 0 to 399 bytes.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        Bytes frame(random() % 400);
        for (auto& b : frame)
            b = static_cast<std::uint8_t>(random());
        // A plausible bit length now and then, so accepted frames occur too.
        if (frame.size() > 82 && random() % 2) {
            // A bit length of 0 to 15 at 80..81 needs at most 2 data bytes, so some of these
            // frames pass the SDS-TL checks.
            frame[80] = static_cast<std::uint8_t>(random() % 16);
            frame[81] = 0;
        }
        IncomingSds in;
        if (ParseSdsTlPayload(frame, in)) {
            EXPECT_LE(in.item.bitLength, 2040);
            // Acceptance already implies at least 82 bytes, so this subtraction cannot wrap; the
            // same holds with 38 for the SDS check below.
            EXPECT_LE((in.item.bitLength + 7u) / 8u, frame.size() - 82);
        }
        if (ParseSdsPayload(frame, in)) {
            EXPECT_LE((in.item.bitLength + 7u) / 8u, frame.size() - 38);
        }
        for (const ParserCase& c : Parsers())
            c.parse(frame);
    }
}

} // namespace
