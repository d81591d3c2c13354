// Message table, PIN answer and the payload parsers fed damaged input.
#include <random>
#include <set>

#include "tests/link/LinkTestSupport.h"

namespace {

TEST(GatewayMessageTable, HoldsEveryTypeOnceWithItsName)
{
    // Every wire type the table must hold, and no more.
    const std::set<std::uint16_t> expected { 1, 2, 3, 4, 6, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
        30, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46, 48, 49, 61, 62, 63, 65, 66, 73, 74, 77, 78, 79, 80, 81, 82, 83, 84,
        85, 89, 91, 92 };
    std::set<std::uint16_t> types;
    std::set<std::string> names;
    // Looking up each descriptor's wire type must return that same descriptor, so no type can
    // resolve to a second entry.
    for (const auto& d : GatewayMessageTable()) {
        types.insert(ToWire(d.type));
        names.insert(d.name);
        EXPECT_EQ(FindGatewayMessage(ToWire(d.type)), &d);
    }
    EXPECT_EQ(types, expected);
    // As many distinct names as types means that no two types share a name.
    EXPECT_EQ(names.size(), expected.size());
    // 5 falls in a gap of the list and 0xFFFF beyond its end; neither is found.
    EXPECT_EQ(FindGatewayMessage(5), nullptr);
    EXPECT_EQ(FindGatewayMessage(0xFFFF), nullptr);
    EXPECT_STREQ(GatewayMessageName(82), "OwnUserInformation");
    // A type missing from the table gets the name "unknown" rather than null.
    EXPECT_STREQ(GatewayMessageName(7), "unknown");
}

// A message is decoded only whole: a payload one byte short of the fixed part
// gives nothing; at its length every field reads back what was encoded.
TEST(GatewayCatalogue, DecodesOnlyWholeMessagesAndRoundTripsFields)
{
    using namespace GatewayMessage;
    CallConnected sent;
    sent.callId = 0x1234;
    sent.grant = 3;
    sent.priority = 7;
    sent.voiceReference = 0xA1B2C3D4;
    std::array<std::uint8_t, CallConnected::kLength> bytes {};
    ASSERT_TRUE(Encode(CByteCursor(bytes.data(), bytes.size()), sent));
    // A cursor one byte short makes the whole encode fail.
    EXPECT_FALSE(Encode(CByteCursor(bytes.data(), bytes.size() - 1), sent)) << "no room: nothing written";
    EXPECT_FALSE(Decode<CallConnected>(GatewayPayload(bytes.data(), bytes.size() - 1)).has_value());
    const std::optional<CallConnected> got = Decode<CallConnected>(GatewayPayload(bytes));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->callId, 0x1234);
    EXPECT_EQ(got->grant, 3u);
    EXPECT_EQ(got->priority, 7);
    EXPECT_EQ(got->voiceReference, 0xA1B2C3D4u);
    // FieldValue reads a single field by its index straight from the raw payload, without decoding
    // the message.
    EXPECT_EQ(FieldValue(GatewayPayload(bytes), CallConnected::VoiceReference), 0xA1B2C3D4u);
    EXPECT_EQ(bytes[CallConnected::kFields[CallConnected::Priority].offset], 7) << "a u8 field is one byte";
    for (const auto& d : GatewayMessageTable()) {
        // Across the whole table, outgoing messages use the exact length rule and incoming ones
        // never do.
        EXPECT_EQ(d.direction == GatewayDirection::Out, d.rule == GatewayLengthRule::Exact) << d.name;
        // Every field lies inside its message's fixed length.
        for (const GatewayField& f : d.fields)
            EXPECT_LE(f.offset + f.width, d.length) << d.name << "." << f.name;
    }
}

// A handler that ignores its frame, for rows whose effect does not matter here.
void IgnoreFrame(void*, GatewayPayload) { }

TEST(GatewayRouter, RefusesASecondRowAndRowsOfTypesNotReceived)
{
    const GatewayRoute first[] = { { GatewayMessageType::PinChallenge, IgnoreFrame } };
    const GatewayRoute second[] = {
        { GatewayMessageType::PinChallenge, IgnoreFrame },
        { GatewayMessageType::PinResponse, IgnoreFrame },
        { GatewayMessageType::OwnUserInformation, nullptr },
    };
    // The second list repeats PinChallenge, routes type 11, which the library sends during
    // registration, and gives 82 no handler; all three of its rows are refused.
    const CGatewayRouter router { first, second };
    EXPECT_EQ(router.RefusedRows(), 3u);
    EXPECT_TRUE(router.Routes(6));
    EXPECT_FALSE(router.Routes(11));
    EXPECT_FALSE(router.Routes(82));
}

// A bound row reaches the object it was bound to, with the decoded message.
struct ChallengeCounter {
    int seen = 0;
    std::uint8_t lastFirstByte = 0;
    void On(const GatewayMessage::PinChallenge& m)
    {
        ++seen;
        lastFirstByte = m.challenge[0];
    }
};

TEST(GatewayRouter, HandsEachFrameToTheObjectItsRowIsBoundTo)
{
    ChallengeCounter a;
    ChallengeCounter b;
    // RouteTo binds the row to a alone; b is never bound, which shows that the frame reaches only
    // the bound object.
    const GatewayRoute rows[] = { RouteTo<GatewayMessage::PinChallenge, &ChallengeCounter::On>(a) };
    const CGatewayRouter router { rows };
    // A payload of exactly the message length, with its first byte marked so the handler's copy
    // can be checked.
    std::vector<std::uint8_t> payload(GatewayMessage::PinChallenge::kLength, 0);
    payload[0] = 0x5A;
    router.Dispatch(ToWire(GatewayMessageType::PinChallenge), payload);
    EXPECT_EQ(a.seen, 1);
    EXPECT_EQ(a.lastFirstByte, 0x5A);
    EXPECT_EQ(b.seen, 0);
    // Shorter than the row asks: dropped before the object sees it.
    payload.pop_back();
    router.Dispatch(ToWire(GatewayMessageType::PinChallenge), payload);
    EXPECT_EQ(a.seen, 1);
}

struct PinCase {
    std::uint32_t pin;
    std::array<std::uint8_t, 10> challenge;
    std::uint32_t answer; // digest bytes 0-3 of an independent MD5
};

TEST(PinAnswer, IsTheMd5OfPinXorChallengeReadMostSignificantFirst)
{
    // The library's and the simulator's computations are both held to the same fixed answers, so
    // an error shared by both still fails.
    const PinCase cases[] = {
        { 1234, {}, 0xEDEA23D8 },
        { 1234, { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA }, 0x49301641 },
        { 0xFFFFFFFF, {}, 0x4698ED2F },
    };
    for (const PinCase& c : cases) {
        EXPECT_EQ(ComputePinAnswer(c.pin, c.challenge.data()), c.answer) << c.pin;
        EXPECT_EQ(gwsim::ExpectedPinAnswer(c.pin, c.challenge), c.answer) << "simulator, " << c.pin;
    }
}

// The link's own handlers, reached through a router of the link's rows.
class Handlers : public ::testing::Test {
protected:
    void Dispatch(std::uint16_t type, GatewayPayload payload) { world->router.Dispatch(type, payload); }
    ApiStateValues State() { return world->state.Snapshot(); }
    // A fresh link per test; loops below replace it for each case.
    std::unique_ptr<LinkUnderTest> world = std::make_unique<LinkUnderTest>();
};

struct UserInformationCase {
    const char* name;
    std::uint32_t prefix;
    std::uint32_t longNumber;
    const char* longText;
    const char* shortText;
};

TEST_F(Handlers, UserInformationForms)
{
    // The short number is the long number's digits after the prefix's: prefix 4711 has four
    // digits, so 47110815 gives "0815"; a prefix of 0 keeps the whole number; a prefix with as
    // many digits as the number, or more, leaves it empty.
    const UserInformationCase cases[] = {
        { "prefixOfFourDigits", 4711, 47110815, "47110815", "0815" },
        { "noPrefix", 0, 123, "123", "123" },
        { "noUserNumber", 0, 0, "", "" },
        { "prefixLongerThanNumber", 12345, 99, "99", "" },
        { "prefixAsLongAsNumber", 12, 99, "99", "" },
    };
    for (const auto& c : cases) {
        gwsim::NodeInformation node;
        node.shortNumberPrefix = c.prefix;
        node.longUserNumber = c.longNumber;
        node.userDescription = "after";
        node.networkBaseAddress = 0x0A000000;
        const auto p = gwsim::NodeInformationPayload(node);
        // A new link for each case, so no value from an earlier case is read back.
        world = std::make_unique<LinkUnderTest>();
        Dispatch(82, p);
        const ApiStateValues s = State();
        // The long number is of the dialled kind even when it is 0, and its text is then empty.
        EXPECT_EQ(s.longUserNumber.kind, TETRA_ADDRESS_DIALLED) << c.name;
        EXPECT_EQ(DialledText(s.longUserNumber), c.longText) << c.name;
        EXPECT_EQ(DialledText(s.shortUserNumber), c.shortText) << c.name;
        // The steps after the short number run in every case.
        EXPECT_EQ(std::string(s.userDescription.Data(), s.userDescription.Length()), "after") << c.name;
        EXPECT_EQ(s.networkBaseAddress, 0x0A000000u) << c.name;
    }
}

TEST_F(Handlers, TextsAreReadOnlyInsideTheirFields)
{
    // 88 bytes, the length a type 82 payload takes, all 'x' except the zeroed spots, so the text
    // fields hold no terminating zero.
    std::vector<std::uint8_t> p(88, 'x');
    for (std::size_t i : { 0, 1, 2, 36, 37, 38, 39, 52, 53, 54, 55 })
        p[i] = 0;
    for (std::size_t i = 80; i < 88; ++i)
        p[i] = 0;
    Dispatch(82, p);
    const ApiStateValues s = State();
    // The descriptions stop at 32 and 24 characters instead of running on into the bytes that
    // follow.
    EXPECT_EQ(std::string(s.nodeDescription.Data(), s.nodeDescription.Length()), std::string(32, 'x'));
    EXPECT_EQ(std::string(s.userDescription.Data(), s.userDescription.Length()), std::string(24, 'x'));
}

TEST_F(Handlers, ShortFrameNeverReachesItsHandler)
{
    gwsim::NodeInformation node;
    node.nodeNumber = 5;
    auto p = gwsim::NodeInformationPayload(node);
    // At 87 bytes, one short, the frame is dropped and the node number stays 0.
    p.resize(87);
    Dispatch(82, p);
    EXPECT_EQ(State().nodeNumber, 0);
    // Growing back to 88 restores the last byte as zero, and the frame now reaches its handler.
    p.resize(88);
    Dispatch(82, p);
    EXPECT_EQ(State().nodeNumber, 5);
}

TEST(FrameAssembler, RandomStreamNeverYieldsAnOversizedOrMisframedFrame)
{
    // A fixed seed, so every run feeds the same stream.
    std::mt19937 random(7);
    CGatewayFrameAssembler a;
    int frames = 0;
    int errors = 0;
    for (int i = 0; i < 200000; ++i) {
        // Never more than the assembler still misses, so each write stays within the buffer that
        // NextBuffer gave.
        const std::size_t want = std::min<std::size_t>(a.Missing(), 1 + random() % 64);
        std::uint8_t* at = a.NextBuffer();
        for (std::size_t k = 0; k < want; ++k)
            at[k] = (random() % 4 == 0) ? 3 : static_cast<std::uint8_t>(random() % 8);
        switch (a.Commit(want)) {
        case CGatewayFrameAssembler::Result::Complete:
            ASSERT_LE(a.Length(), kGatewayMaxPayload);
            ++frames;
            // After a complete frame the assembler is reset before the next one starts.
            a.Reset();
            break;
        case CGatewayFrameAssembler::Result::BadMarker:
        case CGatewayFrameAssembler::Result::Oversized:
            ++errors;
            // After an error the assembler is reset and the next bytes are read as a new header.
            a.Reset();
            break;
        case CGatewayFrameAssembler::Result::Incomplete:
            ASSERT_GT(a.Missing(), 0u);
            break;
        }
    }
    // The stream must have reached both the complete and the error results.
    EXPECT_GT(frames, 0);
    EXPECT_GT(errors, 0);
}

TEST(FrameAssembler, AsksOnlyForWhatTheFrameMisses)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        CGatewayFrameAssembler::Result result;
        std::size_t missing;
    };
    using R = CGatewayFrameAssembler::Result;
    // The header is five bytes: {3, 1} leaves three missing; a length of 0 completes at the
    // header; length bytes 0x10, 0x27 read little-endian as 10000, so all 10000 payload bytes are
    // missing; 0x2711 is one over; a first byte of 2 is no marker.
    const Case cases[] = {
        { "partOfHeader", { 3, 1 }, R::Incomplete, 3 },
        { "headerOfEmptyFrame", { 3, 77, 0, 0, 0 }, R::Complete, 0 },
        { "headerWaitingForPayload", { 3, 77, 0, 2, 0 }, R::Incomplete, 2 },
        { "maximum", { 3, 1, 0, 0x10, 0x27 }, R::Incomplete, 10000 },
        { "oneOverMaximum", { 3, 1, 0, 0x11, 0x27 }, R::Oversized, 0 },
        { "badMarker", { 2, 1, 0, 0, 0 }, R::BadMarker, 0 },
    };
    for (const Case& c : cases) {
        CGatewayFrameAssembler a;
        std::memcpy(a.NextBuffer(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(a.Commit(c.bytes.size()), c.result) << c.name;
        // Missing is checked only for results that are not errors.
        if (c.result == R::Incomplete || c.result == R::Complete) {
            EXPECT_EQ(a.Missing(), c.missing) << c.name;
        }
    }
}

TEST(SimulatorParser, RefusesDamagedStreams)
{
    std::mt19937 random(11);
    for (int i = 0; i < 500; ++i) {
        gwsim::CFrameParser parser;
        // From 0 to 63 random bytes.
        std::vector<std::uint8_t> bytes(random() % 64);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        parser.Feed(bytes.data(), bytes.size());
        gwsim::Frame f;
        std::string error;
        // Frames are read until the parser stops yielding; each frame it does yield must stay
        // within kMaxPayload.
        while (parser.Next(f, error) == gwsim::CFrameParser::Result::Frame)
            ASSERT_LE(f.payload.size(), gwsim::kMaxPayload);
    }
}

} // namespace
