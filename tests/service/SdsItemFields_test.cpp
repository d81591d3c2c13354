// What the service takes out of an inbox item: the kind of row, the sender
// and the message text.
#include <gtest/gtest.h>

#include <random>

#include "service/SdsItemFields.h"
#include "tests/service/FakeInbox.h"

namespace {

// Every byte of the literal, zero bytes included.
template <std::size_t N> std::vector<std::uint8_t> Bytes(const char (&text)[N])
{
    // N - 1 drops only the literal's terminating zero, so zero bytes written inside the literal
    // stay in the vector.
    return { text, text + N - 1 };
}

// The first byte of the user data is the coding byte and never appears in the text. Blanks and
// some controls are trimmed from both ends, the text is cut at 250 characters, and Latin-1 becomes
// UTF-8, as each case shows.
TEST(MessageText, TakenAfterTheCodingByteTrimmedCutAndEncoded)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> userData;
        std::string expected;
    };
    std::vector<std::uint8_t> hello = Bytes("\x01Hello");
    // The padding fills the rest of 255 bytes with zeros, and trailing zeros are trimmed, so only
    // "Hello" remains.
    hello.resize(255, 0);
    std::vector<std::uint8_t> long254 = Bytes("\x01");
    // One coding byte plus 254 'a' bytes; the expected text keeps 250 of them, which shows the
    // cut.
    long254.resize(255, 'a');
    std::vector<std::uint8_t> cutAtSpace = Bytes("\x01");
    cutAtSpace.resize(250, 'b');
    // Bytes 1 to 249 are 'b', byte 250 becomes a space, and bytes 251 to 254 are 'c'. The cut
    // keeps 249 'b' and the space, then trimming drops the space, leaving 249 'b'.
    cutAtSpace.resize(255, 'c'); // bytes 251 to 254 lie beyond the cut
    cutAtSpace[250] = ' ';
    // The "controls and spaces" case shows that \x1f and \x7f inside the text are kept, while the
    // leading blanks and the trailing space and zero go. In the last case, \xA0 is not trimmed and
    // becomes C2 A0.
    const Case cases[] = {
        { "zero padding", hello, "Hello" },
        { "apostrophe kept", Bytes("\x01It's 'quoted'"), "It's 'quoted'" },
        { "controls and spaces at both ends", Bytes("\x01 \t\r\nAB C\x1f\x7f \x00"), "AB C\x1f\x7f" },
        { "coding byte never text", Bytes("XY"), "Y" },
        { "only blanks", Bytes("\x01   \x00\x00"), "" },
        { "no user data", {}, "" },
        { "250 of 254 characters", long254, std::string(250, 'a') },
        { "cut, then trimmed", cutAtSpace, std::string(249, 'b') },
        { "Latin-1 to UTF-8",
            Bytes("\x01Gr\xFC\xDF"
                  "e \xE9t\xE9 \xA3\xFF"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xC3\xA9t\xC3\xA9 \xC2\xA3\xC3\xBF" },
        { "trim before encoding keeps a non-breaking space", Bytes("\x01\xA0x\xA0 "), "\xC2\xA0x\xC2\xA0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractMessageText(c.userData), c.expected) << c.name;
}

// A TSI source is written as its SSI in decimal; 0xFFFFFF gives 16777215, the largest 24-bit
// value. A dialled source gives its characters up to the count, and a count of 30 over 25
// characters still yields only the first 24.
TEST(SourceText, TsiInDecimalDialledAsItsCharacters)
{
    struct Case {
        const char* name;
        CItemBuilder item;
        std::string expected;
    };
    const Case cases[] = {
        { "TSI", CItemBuilder().FromTsi(2001, 12, 262), "2001" },
        { "largest SSI", CItemBuilder().FromTsi(0xFFFFFF), "16777215" },
        { "dialled", CItemBuilder().FromDialled("*31#", 4), "*31#" },
        { "dialled, count beyond the characters", CItemBuilder().FromDialled("0123456789012345678901234", 30),
            "012345678901234567890123" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceText(c.item.Bytes()), c.expected) << c.name;
}

// Only kinds 4 and 5 are stored, with protocol 130 as text and 131 as location. Kind 6, kind 0,
// other protocols and a 16-bit value with its high byte set (386) are all DeleteOnly.
TEST(InboxItem, ProtocolIdentifierCountsOnlyForSdsAndSdsTl)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t value;
        InboxItemAction expected;
    };
    const Case cases[] = {
        { "SDS text", 4, 130, InboxItemAction::StoreText },
        { "SDS-TL text", 5, 130, InboxItemAction::StoreText },
        { "SDS location", 4, 131, InboxItemAction::StoreLocation },
        { "SDS-TL location", 5, 131, InboxItemAction::StoreLocation },
        { "status 130", 6, 130, InboxItemAction::DeleteOnly },
        { "status 131", 6, 131, InboxItemAction::DeleteOnly },
        { "other protocol", 4, 3, InboxItemAction::DeleteOnly },
        { "SDS-TL other protocol", 5, 132, InboxItemAction::DeleteOnly },
        { "high byte set", 4, 130 + 256, InboxItemAction::DeleteOnly },
        { "unknown kind", 0, 130, InboxItemAction::DeleteOnly },
    };
    for (const Case& c : cases) {
        const InboxEntry entry = ParseInboxItem(9, CItemBuilder().Kind(c.kind).Protocol(c.value).FromTsi(5).Bytes());
        EXPECT_EQ(entry.action, c.expected) << c.name;
        // The item number passed in, 9, must come back unchanged whatever the action.
        EXPECT_EQ(entry.number, 9);
    }
}

// The identity of an item is the same however the library hands it out: with
// the own network in its addresses (before the link is up) or without it,
// and before or after a report; anything received makes another one.
TEST(InboxItem, IdentityIgnoresWhatTheLibraryChangesAfterReception)
{
    // Builds the same text from TSI 2001 with the given network codes, so a case can strip the
    // source network by passing zeros.
    auto item = [](std::uint16_t mnc, std::uint16_t mcc) {
        CItemBuilder builder = CItemBuilder().Text("same").FromTsi(2001, mnc, mcc);
        return builder.Bytes();
    };
    const SdsItemBytes asReceived = item(1, 262);
    const InboxItemIdentity identity = IdentityOfInboxItem(7, asReceived);
    struct Case {
        const char* name;
        SdsItemBytes bytes;
        bool same;
    };
    // Copies the received bytes and overwrites one byte. Going by the case names, offset 72 holds
    // the destination network, 12 the report stamp, 24 the report status, 4 the reception second,
    // 128 the kind, 132 the protocol and 134 the length.
    auto changed = [&](std::size_t offset, std::uint8_t value) {
        SdsItemBytes bytes = asReceived;
        bytes[offset] = value;
        return bytes;
    };
    SdsItemBytes dialledWithNetwork = CItemBuilder().Text("same").FromDialled("112", 3).Bytes();
    SdsItemBytes dialledOther = dialledWithNetwork;
    // The two dialled items differ only at byte 40, so their identities must still differ there.
    dialledOther[40] = '9'; // a digit place where a TSI holds its network
    const Case cases[] = {
        { "source network stripped", item(0, 0), true },
        { "destination network stripped", changed(72, 1), true },
        { "report stamp", changed(12, 5), true },
        { "report status", changed(24, 2), true },
        { "another sender", CItemBuilder().Text("same").FromTsi(2002, 1, 262).Bytes(), false },
        { "another text", CItemBuilder().Text("Same").FromTsi(2001, 1, 262).Bytes(), false },
        { "another reception second", changed(4, 9), false },
        { "another kind", changed(128, 5), false },
        { "another protocol", changed(132, 131), false },
        { "another length", changed(134, 16), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityOfInboxItem(7, c.bytes) == identity, c.same) << c.name;
    // The first argument is part of the identity too: the same bytes under 8 in place of 7 make
    // another identity.
    EXPECT_FALSE(IdentityOfInboxItem(8, asReceived) == identity) << "another place";
    EXPECT_FALSE(IdentityOfInboxItem(1, dialledOther) == IdentityOfInboxItem(1, dialledWithNetwork))
        << "a dialled address keeps every character";
}

TEST(InboxItem, RandomItemsNeverReadPastTheRecord)
{
    // The fixed seed 11 makes every run see the same 2000 random records.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        SdsItemBytes bytes;
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        // Half of them look like the two stored kinds, so both decoders run.
        if (round % 2 == 0) {
            // For even rounds, round % 4 / 2 alternates 0 and 1. Round 0 gives kind 4 with
            // protocol 130 (text), round 2 gives kind 5 with protocol 131 (location). Zeroing byte
            // 133 clears the protocol's high byte, so these are not discarded the way 386 is.
            bytes[128] = 4 + round % 4 / 2;
            bytes[132] = 130 + round % 4 / 2;
            bytes[133] = 0;
        }
        const InboxEntry entry = ParseInboxItem(1, bytes);
        // Each Latin-1 byte can grow to two UTF-8 bytes, hence the bound of twice
        // kMaxMessageChars; the sender stays within the 24 characters of the dialled cap.
        EXPECT_LE(entry.text.size(), 2 * kMaxMessageChars);
        EXPECT_LE(entry.fromwho.size(), 24u);
    }
}

} // namespace
