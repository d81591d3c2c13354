/*
 * Exercises the TETRA address helpers on both kinds of address: validation at the field bounds,
 * including how unused character places are cleared; comparison limited to what each kind uses;
 * writing into the gateway layout of an 8-byte TSI part (MCC, MNC, SSI, little-endian) and a
 * 16-byte digits part (count, then nibbles high first); reading that layout back from well-formed,
 * random and truncated bytes; dial-digit packing; and filling in or stripping the own network.
 * Small helpers build the addresses, and OwnNetworkTest derives the own network from the TSI
 * 1234/77/262 that the put and completion tests use.
 */
#include "core/Address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

namespace {

TetraAddress Tsi(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    return MakeTsiAddress(ssi, mnc, mcc);
}

// kind is overwritten after the build, so a test can give other kinds the same character places.
TetraAddress Dialled(const char* characters, std::uint8_t kind = TETRA_ADDRESS_DIALLED)
{
    TetraAddress address = MakeDialledAddress(characters);
    address.kind = kind;
    return address;
}

// Fills every character place with '5', so only the count decides the outcome, and the count may
// exceed the 24 places.
TetraAddress WithCount(std::uint8_t count)
{
    TetraAddress address = Dialled("");
    address.u.dialled.count = count;
    std::memset(address.u.dialled.digits, '5', sizeof(address.u.dialled.digits));
    return address;
}

// The characters up to the count, as a string, for comparing against expected text.
std::string Characters(const TetraAddress& address)
{
    return std::string(address.u.dialled.digits, address.u.dialled.count);
}

// The own TSI gives the own network.
class OwnNetworkTest : public ::testing::Test {
protected:
    const TetraAddress own = Tsi(1234, 77, 262);
    const OwnNetwork ownNetwork = GetOwnNetwork(own);
};

// The bounds shown are 24 bits of SSI (0xFFFFFF), 14 bits of MNC (16383), 10 bits of MCC (1023)
// and 1 to 24 characters. An SSI of 0 or a count of 0 is Empty unless another field is out of
// range, and any kind that is not a TSI is checked as digits.
TEST(ValidateTetraAddress, ResultsAtTheBounds)
{
    struct Case {
        const char* name;
        TetraAddress address;
        AddressCheck result;
    };
    const Case cases[] = {
        { "largest SSI", Tsi(0xFFFFFF, 0, 0), AddressCheck::Valid },
        { "SSI one over", Tsi(0x1000000, 0, 0), AddressCheck::Invalid },
        { "SSI 0 is empty", Tsi(0, 5, 5), AddressCheck::Empty },
        { "SSI 0 with an MNC over is invalid", Tsi(0, 16384, 0), AddressCheck::Invalid },
        { "largest MNC", Tsi(1, 16383, 0), AddressCheck::Valid },
        { "MNC one over", Tsi(1, 16384, 0), AddressCheck::Invalid },
        { "largest MCC", Tsi(1, 0, 1023), AddressCheck::Valid },
        { "MCC one over", Tsi(1, 0, 1024), AddressCheck::Invalid },
        { "count 0 is empty", WithCount(0), AddressCheck::Empty },
        { "count 1", WithCount(1), AddressCheck::Valid },
        { "count 24", WithCount(24), AddressCheck::Valid },
        { "count 25", WithCount(25), AddressCheck::Invalid },
        { "count 255", WithCount(255), AddressCheck::Invalid },
        { "every dialled character", Dialled("0123456789*#+"), AddressCheck::Valid },
        { "a letter", Dialled("12A"), AddressCheck::Invalid },
        { "a blank", Dialled("1 2"), AddressCheck::Invalid },
        { "the placeholder is checked as digits", Dialled("", TETRA_ADDRESS_UNKNOWN), AddressCheck::Empty },
        { "kind 99 with digits", Dialled("112", TETRA_ADDRESS_UNKNOWN), AddressCheck::Valid },
        { "kind 7 with a bad digit", Dialled("1D", 7), AddressCheck::Invalid },
    };
    // A copy is checked, because the validation may write into the address.
    for (const Case& test : cases) {
        TetraAddress address = test.address;
        EXPECT_EQ(ValidateTetraAddress(&address), test.result) << test.name;
    }
}

// A valid dialled address gets its places behind the count zeroed, but its reserved bytes are left
// alone; an invalid one is left exactly as it was.
TEST(ValidateTetraAddress, ZeroesThePlacesBehindTheCount)
{
    TetraAddress address = WithCount(3);
    std::memcpy(address.u.dialled.digits, "112", 3);
    std::memset(address.u.dialled.reserved, 0xAB, sizeof(address.u.dialled.reserved));
    ASSERT_EQ(ValidateTetraAddress(&address), AddressCheck::Valid);
    for (int i = 3; i < 24; ++i)
        EXPECT_EQ(address.u.dialled.digits[i], 0) << "place " << i + 1;
    EXPECT_EQ(Characters(address), "112");
    EXPECT_EQ(address.u.dialled.reserved[0], 0xAB) << "only the 24 character places are cleared";

    TetraAddress invalid = Dialled("1A");
    invalid.u.dialled.digits[5] = '9';
    ASSERT_EQ(ValidateTetraAddress(&invalid), AddressCheck::Invalid);
    EXPECT_EQ(invalid.u.dialled.digits[5], '9') << "an invalid address is left as it was";
}

// Garbage in reserved bytes or behind the count must not count; each case is checked in both
// orders, so the comparison is symmetric.
TEST(CompareTetraAddress, LooksOnlyAtWhatTheKindCounts)
{
    TetraAddress tsiWithGarbage = Tsi(100, 1, 2);
    tsiWithGarbage.u.tsi.reserved[3] = 0x55;
    tsiWithGarbage.reserved1[0] = 0x66;
    TetraAddress dialledWithGarbage = Dialled("112");
    dialledWithGarbage.u.dialled.digits[10] = '7';
    // A count of 200 is over the 24 places, yet comparing the address with itself must read no
    // further than the character places.
    TetraAddress oversizedCount = WithCount(200);
    struct Case {
        const char* name;
        TetraAddress a;
        TetraAddress b;
        bool equal;
    };
    const Case cases[] = {
        { "same TSI", Tsi(100, 1, 2), Tsi(100, 1, 2), true },
        { "TSIs differing behind the MCC", Tsi(100, 1, 2), tsiWithGarbage, true },
        { "other SSI", Tsi(100, 1, 2), Tsi(101, 1, 2), false },
        { "other MNC", Tsi(100, 1, 2), Tsi(100, 3, 2), false },
        { "other MCC", Tsi(100, 1, 2), Tsi(100, 1, 3), false },
        { "same digits, garbage behind the count", Dialled("112"), dialledWithGarbage, true },
        { "other digit", Dialled("112"), Dialled("113"), false },
        { "prefix", Dialled("112"), Dialled("1121"), false },
        { "kinds differ", Dialled("112"), Dialled("112", TETRA_ADDRESS_UNKNOWN), false },
        { "TSI against digits", Tsi(0, 0, 0), Dialled(""), false },
        { "oversized counts read only the characters", oversizedCount, oversizedCount, true },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(CompareTetraAddress(&test.a, &test.b), test.equal) << test.name;
        EXPECT_EQ(CompareTetraAddress(&test.b, &test.a), test.equal) << test.name << " (reversed)";
    }
}

// A dialled address takes the own MCC 262 and MNC 77 in its TSI part and the SSI 0xFFFFE0. It
// fills exactly the whole MessageAddress, with four digits packed two to a byte, high nibble first
// (* is A, # is B).
TEST_F(OwnNetworkTest, PutOfDialledDigitsCarriesTheOwnNetwork)
{
    std::array<std::uint8_t, sizeof(MessageAddress)> bytes {};
    CByteCursor cursor(bytes.data(), bytes.size());
    ASSERT_TRUE(PutAddressIntoMessage(Dialled("*31#"), ownNetwork, cursor));
    EXPECT_EQ(cursor.Remaining(), 0u);
    const std::array<std::uint8_t, sizeof(MessageAddress)> expected {
        0x06, 0x01,             // own MCC 262
        77, 0,                  // own MNC
        0xE0, 0xFF, 0xFF, 0x00, // SSI 0xFFFFE0
        4, 0xA3, 0x1B,          // four digits: * 3, 1 #
    };
    EXPECT_EQ(bytes, expected);
}

// A TSI writes only its 8-byte part: MCC 0x3FF becomes FF 03, MNC 0x3FFF becomes FF 3F and SSI
// 0x123456 becomes 56 34 12 00, while the 0xEE bytes behind it show the digits part untouched.
TEST_F(OwnNetworkTest, PutOfATsiLeavesTheDigitsPart)
{
    std::array<std::uint8_t, sizeof(MessageAddress)> bytes;
    bytes.fill(0xEE);
    CByteCursor cursor(bytes.data(), bytes.size());
    ASSERT_TRUE(PutAddressIntoMessage(Tsi(0x123456, 0x3FFF, 0x3FF), ownNetwork, cursor));
    const std::uint8_t tsiPart[] = { 0xFF, 0x03, 0xFF, 0x3F, 0x56, 0x34, 0x12, 0x00 };
    EXPECT_EQ(std::memcmp(bytes.data(), tsiPart, sizeof(tsiPart)), 0);
    for (std::size_t i = kMessageAddressTsiPartSize; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0xEE) << "digits byte " << i;
}

TEST_F(OwnNetworkTest, PartsApartAndPartsThatDoNotFit)
{
    // The digits part before the TSI part, as some messages keep a party.
    std::array<std::uint8_t, 24> bytes {};
    // The two cursors split one buffer: the digits part takes bytes 0 to 15 and the TSI part bytes
    // 16 to 23, so byte 20 is the first SSI byte, 0xE0.
    CByteCursor digits(bytes.data(), 16);
    CByteCursor tsi(bytes.data() + 16, 8);
    ASSERT_TRUE(PutAddressIntoMessage(Dialled("9"), ownNetwork, tsi, digits));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0x90);
    EXPECT_EQ(bytes[20], 0xE0);

    CByteReader digitsIn(bytes.data(), 16);
    CByteReader tsiIn(bytes.data() + 16, 8);
    EXPECT_EQ(Characters(GetAddressFromMessage(tsiIn, digitsIn)), "9");

    // 23 bytes is one short of the 24 that both parts need, so the put fails and writes nothing at
    // all.
    std::array<std::uint8_t, 23> shortBuffer {};
    CByteCursor tooShort(shortBuffer.data(), shortBuffer.size());
    EXPECT_FALSE(PutAddressIntoMessage(Dialled("1"), ownNetwork, tooShort));
    EXPECT_TRUE(tooShort.Failed());
    for (std::uint8_t b : shortBuffer)
        EXPECT_EQ(b, 0) << "a part that does not fit is not written";
}

// A count, then 15 packed bytes, for 30 nibbles.
struct Digits {
    std::uint8_t count;
    std::array<std::uint8_t, 15> packed;
};

// Lays out MCC, MNC, SSI, count and packed digits through the cursor, then parses them, so the
// cases state fields rather than bytes.
TetraAddress FromMessage(std::uint16_t mcc, std::uint16_t mnc, std::uint32_t ssi, const Digits& digits)
{
    std::array<std::uint8_t, 24> bytes {};
    CByteCursor out(bytes.data(), bytes.size());
    out.PutU16(mcc);
    out.PutU16(mnc);
    out.PutU32(ssi);
    out.PutU8(digits.count);
    out.PutBytes(digits.packed.data(), digits.packed.size());
    CByteReader in(bytes.data(), bytes.size());
    return GetAddressFromMessage(in);
}

TEST(GetAddressFromMessage, DigitsAndTsis)
{
    const std::array<std::uint8_t, 15> thirtyDigits { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xC0, 0x12, 0x34, 0x56, 0x78,
        0x9A, 0xBC, 0x01, 0x23 };
    struct Case {
        const char* name;
        Digits digits;
        std::uint8_t kind;
        std::string characters;
    };
    // In the second case, the nibbles 1 D E 2 F 3 give "123". In the fourth, the count 255 is read
    // as 30, the ten F nibbles are skipped and twenty digits remain. In the third, a nonzero count
    // still gives kind 1 even though no character survives.
    const Case cases[] = {
        { "30 digits keep the first 24", { 30, thirtyDigits }, 1, "0123456789*#+0123456789*" },
        { "values 13 to 15 are skipped", { 6, { 0x1D, 0xE2, 0xF3 } }, 1, "123" },
        { "only 13 to 15 leave no character", { 3, { 0xDE, 0xF0 } }, 1, "" },
        { "a count over 30 reads 30",
            { 255, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90 } }, 1,
            "12345678901234567890" },
        { "an odd count stops in the middle of a byte", { 3, { 0x12, 0x34 } }, 1, "123" },
    };
    for (const Case& test : cases) {
        const TetraAddress address = FromMessage(262, 1, 0xFFFFE0, test.digits);
        EXPECT_EQ(address.kind, test.kind) << test.name;
        EXPECT_EQ(Characters(address), test.characters) << test.name;
        for (std::size_t i = address.u.dialled.count; i < sizeof(address.u.dialled.digits); ++i)
            ASSERT_EQ(address.u.dialled.digits[i], 0) << test.name;
    }
    // A count of 25 is also cut back to the 24 character places.
    EXPECT_EQ(Characters(FromMessage(0, 0, 0, { 25, thirtyDigits })).size(), 24u);

    // A count of 0 gives a TSI, with the digit byte 0x12 ignored; the memcmp shows that no stray
    // byte is left set.
    const TetraAddress tsi = FromMessage(1023, 16383, 0xFFFFFF, { 0, { 0x12 } });
    EXPECT_EQ(tsi.kind, TETRA_ADDRESS_TSI);
    EXPECT_EQ(tsi.u.tsi.ssi, 0xFFFFFFu);
    EXPECT_EQ(tsi.u.tsi.mnc, 16383);
    EXPECT_EQ(tsi.u.tsi.mcc, 1023);
    const TetraAddress clean = Tsi(0xFFFFFF, 16383, 1023);
    EXPECT_EQ(std::memcmp(&tsi, &clean, sizeof(tsi)), 0) << "every other byte is zero";
}

// Gateway payloads are outside input: random and truncated parts give an
// address that stays inside its limits, and a short part reads as zeros.
TEST(GetAddressFromMessage, RandomAndTruncatedInput)
{
    // The fixed seed makes the 5000 rounds the same on every run.
    std::mt19937 random(4711);
    for (int round = 0; round < 5000; ++round) {
        std::array<std::uint8_t, 24> bytes;
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        // The length runs from 0 to 25 and is capped at the 24 bytes, so the reader must fail
        // exactly when fewer than 24 bytes are there.
        const std::size_t length = random() % 26;
        CByteReader in(bytes.data(), std::min<std::size_t>(length, bytes.size()));
        TetraAddress address = GetAddressFromMessage(in);
        ASSERT_EQ(in.Failed(), length < 24);
        if (address.kind == TETRA_ADDRESS_DIALLED) {
            ASSERT_LE(address.u.dialled.count, 24);
            TetraAddress copy = address;
            ASSERT_NE(ValidateTetraAddress(&copy), AddressCheck::Invalid);
        } else {
            ASSERT_EQ(address.kind, TETRA_ADDRESS_TSI);
        }
    }
    // MCC 1, MNC 2 and SSI 3 with no digits part behind them.
    const std::uint8_t tsiOnly[8] = { 1, 0, 2, 0, 3, 0, 0, 0 };
    CByteReader truncated(tsiOnly, sizeof(tsiOnly));
    const TetraAddress address = GetAddressFromMessage(truncated);
    EXPECT_TRUE(truncated.Failed());
    EXPECT_EQ(address.kind, TETRA_ADDRESS_TSI) << "a missing digits part reads as count 0";
    EXPECT_EQ(address.u.tsi.ssi, 3u);
}

// Writing adds the own network to the TSI part, but comparing dialled addresses looks only at kind
// and characters, so each address comes back equal to the original.
TEST_F(OwnNetworkTest, DialledAddressesSurviveTheRoundTrip)
{
    // The 24-character string is the longest count allowed.
    for (const char* characters : { "1", "0123456789*#+", "+4930123456789012345678*", "#" }) {
        std::array<std::uint8_t, 24> bytes {};
        CByteCursor out(bytes.data(), bytes.size());
        ASSERT_TRUE(PutAddressIntoMessage(Dialled(characters), ownNetwork, out));
        CByteReader in(bytes.data(), bytes.size());
        const TetraAddress back = GetAddressFromMessage(in);
        const TetraAddress original = Dialled(characters);
        EXPECT_TRUE(CompareTetraAddress(&back, &original)) << characters;
    }
}

// For a TSI, the record's pointer is still returned but the record is left alone. "123+#" packs as
// count 5, then 0x12, 0x3C, 0xB0: + is C, # is B and the odd last nibble is padded with 0.
TEST(TetraAddressToDialDigits, PacksDialledAddressesOnly)
{
    PackedDialDigits packed;
    std::memset(&packed, 0x77, sizeof(packed));
    EXPECT_EQ(TetraAddressToDialDigits(&packed, Tsi(5, 0, 0)), &packed);
    EXPECT_EQ(packed.count, 0x77) << "a TSI leaves the record as it was";

    TetraAddressToDialDigits(&packed, Dialled("123+#"));
    const std::uint8_t expected[16] = { 5, 0x12, 0x3C, 0xB0 };
    EXPECT_EQ(std::memcmp(&packed, expected, sizeof(expected)), 0);

    // A count of 200 packs as 24.
    TetraAddressToDialDigits(&packed, WithCount(200));
    EXPECT_EQ(packed.count, 24) << "an unchecked count never packs past the characters";
}

// Completion fills MNC and MCC only when both are 0, and stripping clears them only when both
// match the own 77 and 262; a half-given network and dialled digits stay as they are either way.
TEST_F(OwnNetworkTest, CompletionBeforeSendingAndStrippingWhenHandingOut)
{
    struct Case {
        const char* name;
        TetraAddress given;
        TetraAddress completed;
        TetraAddress stripped;
    };
    const Case cases[] = {
        { "own network", Tsi(9, 0, 0), Tsi(9, 77, 262), Tsi(9, 0, 0) },
        { "own network given in full", Tsi(9, 77, 262), Tsi(9, 77, 262), Tsi(9, 0, 0) },
        { "other network", Tsi(9, 78, 262), Tsi(9, 78, 262), Tsi(9, 78, 262) },
        { "only the MNC given", Tsi(9, 77, 0), Tsi(9, 77, 0), Tsi(9, 77, 0) },
        { "only the MCC given", Tsi(9, 0, 262), Tsi(9, 0, 262), Tsi(9, 0, 262) },
        { "dialled digits stay", Dialled("112"), Dialled("112"), Dialled("112") },
    };
    for (const Case& test : cases) {
        TetraAddress address = test.given;
        CompleteWithOwnNetwork(address, own);
        EXPECT_EQ(std::memcmp(&address, &test.completed, sizeof(address)), 0) << test.name;
        address = test.given;
        StripOwnNetwork(address, own);
        EXPECT_EQ(std::memcmp(&address, &test.stripped, sizeof(address)), 0) << test.name;
    }
}

// With an unknown own identity, completion leaves the zeros in place.
TEST(OwnNetwork, UnknownWhileTheOwnIdentityIsNotATsi)
{
    TetraAddress address = Tsi(9, 0, 0);
    CompleteWithOwnNetwork(address, MakeUnknownIdentity());
    EXPECT_EQ(address.u.tsi.mnc, 0);
    EXPECT_EQ(address.u.tsi.mcc, 0);
}

// Zero gives an empty dialled address, not "0", and the largest 32-bit value gives its ten digits.
TEST(UserNumberAddress, DecimalDigitsWithoutLeadingZeros)
{
    EXPECT_EQ(Characters(MakeUserNumberAddress(4711)), "4711");
    EXPECT_EQ(MakeUserNumberAddress(0).u.dialled.count, 0);
    EXPECT_EQ(MakeUserNumberAddress(0).kind, TETRA_ADDRESS_DIALLED);
    EXPECT_EQ(Characters(MakeUserNumberAddress(4294967295u)), "4294967295");
}

} // namespace
