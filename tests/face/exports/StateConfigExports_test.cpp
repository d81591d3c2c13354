// The state, connection and configuration exports through libKorvaldenApi.so,
// before any start-up: result codes, and the records' bytes at their offsets.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/PublicRecords.h"

namespace {

using namespace publicrecords;

// Copies size bytes of the record into a vector, so whole records compare with EXPECT_EQ and a
// failure prints every byte.
std::vector<std::uint8_t> Bytes(const void* record, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

// Each test leaves the library's configuration at its defaults.
class ExportsTest : public ::testing::Test {
protected:
    // The gateway values set here are the same as those of an entry never set (ipv4 0, port 42380,
    // empty description), as GatewayParameterBytes checks for index 4; the user is reset to no
    // digits, prompt flag 0 and PIN 0.
    void TearDown() override
    {
        ASSERT_EQ(ConfigSetUserParameters(User(Digits(""), 0, 0)), 0);
        // All ten gateway indexes, 0 to 9; index 10 is out of range.
        for (std::uint32_t i = 0; i < 10; ++i)
            ASSERT_EQ(ConfigSetGatewayParameters(i, Gateway(0, 42380, "")), 0);
    }
};

// Small callers, so that each case of the result table is one line.
std::int32_t ConnectionStatus(bool nullNode, bool nullDescription)
{
    // Only the node and description pointers are ever made null; bsc, ipv4 and port always point
    // at locals.
    std::uint16_t node = 0, port = 0;
    std::uint8_t bsc = 0;
    std::uint32_t ipv4 = 0;
    const char* description = nullptr;
    return KorvaldenApiGetConnectionStatus(
        nullNode ? nullptr : &node, &bsc, &ipv4, &port, nullDescription ? nullptr : &description);
}

std::int32_t GatewayInformation(std::uint32_t index)
{
    // The record stays uninitialised; only the result code is returned.
    KorvaldenApiGatewayInformation record;
    return KorvaldenApiGetGatewayInformation(index, &record);
}

std::int32_t GatewayParameters(std::uint32_t index)
{
    ConfigGatewayParameters record;
    return ConfigGetGatewayParameters(index, &record);
}

std::int32_t SetUser(const TetraAddress& identity, std::uint32_t prompt, std::uint32_t pin)
{
    return ConfigSetUserParameters(User(identity, prompt, pin));
}

// The PIN is configured first because entry depends on it: in the table a configured 0 lets a PIN
// be entered, while any other configured value, 0xFFFFFFFF included, gives -2 before the entered
// PIN's range is checked.
std::int32_t EnterPin(std::uint32_t configured, std::uint32_t pin)
{
    SetUser(Digits("1"), 0, configured);
    return KorvaldenApiEnterPinCode(pin);
}

// The prompt flag is configured first: with 0, entry gives -2 whatever the identity, even an
// invalid one; with 1, the identity is checked against the same bounds as in SetUser.
std::int32_t EnterIdentity(std::uint32_t prompt, const TetraAddress& identity)
{
    SetUser(Digits("1"), prompt, 0);
    return KorvaldenApiEnterUserIdentity(identity);
}

// Instantiated with a record type and an export taking a pointer to it, it becomes an
// argument-less function for the table; the record is left uninitialised since only the result is
// compared.
template <typename Record, std::int32_t (*Export)(Record*)> std::int32_t Fill()
{
    Record record;
    return Export(&record);
}

// TearDown runs only after the whole table, so the cases run in order on one configuration; each
// Enter case sets the user parameters it needs first, so earlier cases do not change its result.
TEST_F(ExportsTest, ResultTable)
{
    // The table shows the order of checks: a null pointer gives -1 even with index 10, and an
    // index of 10 gives -2 even when the description is also bad.
    struct Case {
        const char* name;
        // A plain function pointer: the table's lambdas capture nothing and so convert to it, as
        // does each Fill instantiation.
        std::int32_t (*call)();
        // Besides nulls and indexes, the table holds these bounds: a description record must have
        // capacity 24 and a length up to 24, a TSI up to SSI 0xFFFFFF, MNC 16383 and MCC 1023, at
        // most seven digits 0 to 9, no kind 2 or 99, a prompt flag of 0 or 1, and a PIN up to
        // 999999999 or 0xFFFFFFFF.
        std::int32_t result;
    };
    // clang-format off
    const Case cases[] = {
        // Null pointers come before every other check.
        {"connection status, null node", [] { return ConnectionStatus(true, false); }, -1},
        {"connection status, null description", [] { return ConnectionStatus(false, true); }, -1},
        {"connection record null", [] { return KorvaldenApiGetConnectionStatus2(nullptr); }, -1},
        {"gateway information null, index 10", [] { return KorvaldenApiGetGatewayInformation(10, nullptr); }, -1},
        {"user information null", [] { return KorvaldenApiGetUserInformation(nullptr); }, -1},
        {"user TSI null", [] { return ConfigGetUserTsi(nullptr); }, -1},
        {"long number null", [] { return ConfigGetUserNumberLong(nullptr); }, -1},
        {"short number null", [] { return ConfigGetUserNumberShort(nullptr); }, -1},
        {"description null", [] { return ConfigGetUserDescription(nullptr); }, -1},
        {"description record null", [] { return ConfigGetUserDescription2(nullptr); }, -1},
        {"gateway parameters null, index 10", [] { return ConfigGetGatewayParameters(10, nullptr); }, -1},
        {"user parameters null", [] { return ConfigGetUserParameters(nullptr); }, -1},
        // Indexes.
        {"gateway information 9", [] { return GatewayInformation(9); }, 0},
        {"gateway information 10", [] { return GatewayInformation(10); }, -2},
        {"gateway parameters 9", [] { return GatewayParameters(9); }, 0},
        {"gateway parameters 10", [] { return GatewayParameters(10); }, -2},
        {"set gateway 9", [] { return ConfigSetGatewayParameters(9, Gateway(1, 2, "x")); }, 0},
        {"set gateway 10", [] { return ConfigSetGatewayParameters(10, Gateway(1, 2, "x")); }, -2},
        {"set gateway 10, bad description", [] { return ConfigSetGatewayParameters(10, Gateway(1, 2, "", 32)); }, -2},
        // Description records.
        {"description capacity 32", [] { return ConfigSetGatewayParameters(0, Gateway(1, 2, "x", 32)); }, -1},
        {"description capacity 23", [] { return ConfigSetGatewayParameters(0, Gateway(1, 2, "x", 23)); }, -1},
        {"description length 25", [] { return ConfigSetGatewayParameters(0, Gateway(1, 2, "1234567890123456789012345")); }, -1},
        {"description length 24", [] { return ConfigSetGatewayParameters(0, Gateway(1, 2, "123456789012345678901234")); }, 0},
        {"address 0 is accepted", [] { return ConfigSetGatewayParameters(0, Gateway(0, 0, "")); }, 0},
        // Identity, prompt flag and PIN of the user parameters.
        {"TSI at its bounds", [] { return SetUser(Tsi(0xFFFFFF, 16383, 1023), 0, 1); }, 0},
        {"SSI 0x1000000", [] { return SetUser(Tsi(0x1000000, 0, 0), 0, 1); }, -1},
        {"MNC 16384", [] { return SetUser(Tsi(1, 16384, 0), 0, 1); }, -1},
        {"MCC 1024", [] { return SetUser(Tsi(1, 0, 1024), 0, 1); }, -1},
        {"seven digits", [] { return SetUser(Digits("9999999"), 0, 1); }, 0},
        {"eight digits", [] { return SetUser(Digits("12345678"), 0, 1); }, -1},
        {"a star", [] { return SetUser(Digits("12*"), 0, 1); }, -1},
        {"no digits", [] { return SetUser(Digits(""), 0, 1); }, 0},
        {"kind 2", [] { return SetUser(Digits("1", 2), 0, 1); }, -1},
        {"kind 99", [] { return SetUser(Digits("1", 99), 0, 1); }, -1},
        {"prompt flag 1", [] { return SetUser(Digits("1"), 1, 1); }, 0},
        {"prompt flag 2", [] { return SetUser(Digits("1"), 2, 1); }, -1},
        {"PIN 999999999", [] { return SetUser(Digits("1"), 0, 999999999); }, 0},
        {"PIN 1000000000", [] { return SetUser(Digits("1"), 0, 1000000000); }, -1},
        {"PIN none", [] { return SetUser(Digits("1"), 0, 0xFFFFFFFF); }, 0},
        {"PIN 0xFFFFFFFE", [] { return SetUser(Digits("1"), 0, 0xFFFFFFFE); }, -1},
        // PIN entry against the configuration's PIN.
        {"enter PIN, none configured", [] { return EnterPin(0xFFFFFFFF, 5); }, -2},
        {"enter PIN, one configured", [] { return EnterPin(1, 5); }, -2},
        {"enter PIN, configured one checked first", [] { return EnterPin(7, 1000000000); }, -2},
        {"enter PIN at run time", [] { return EnterPin(0, 999999999); }, 0},
        {"enter PIN over the range", [] { return EnterPin(0, 1000000000); }, -1},
        {"enter PIN none", [] { return EnterPin(0, 0xFFFFFFFF); }, 0},
        // Identity entry against the prompt flag.
        {"enter identity, prompting off", [] { return EnterIdentity(0, Tsi(1, 0, 0)); }, -2},
        {"enter invalid identity, prompting off", [] { return EnterIdentity(0, Digits("A")); }, -2},
        {"enter TSI at its bounds", [] { return EnterIdentity(1, Tsi(0xFFFFFF, 16383, 1023)); }, 0},
        {"enter MCC 1024", [] { return EnterIdentity(1, Tsi(1, 0, 1024)); }, -1},
        {"enter eight digits", [] { return EnterIdentity(1, Digits("12345678")); }, -1},
        {"enter a hash", [] { return EnterIdentity(1, Digits("1#")); }, -1},
        {"enter kind 99", [] { return EnterIdentity(1, Digits("", 99)); }, -1},
        // What a library that never connected knows.
        {"connection status, not connected", [] { return ConnectionStatus(false, false); }, 0},
        {"connection record, not connected", Fill<KorvaldenApiConnectionRecord, KorvaldenApiGetConnectionStatus2>, 0},
        {"own TSI not known", Fill<TetraAddress, ConfigGetUserTsi>, -2},
        {"long number not known", Fill<TetraAddress, ConfigGetUserNumberLong>, -2},
        {"short number not known", Fill<TetraAddress, ConfigGetUserNumberShort>, -2},
        {"user information without identity", Fill<KorvaldenApiUserInformation, KorvaldenApiGetUserInformation>, -2},
        {"description", Fill<const char*, ConfigGetUserDescription>, 0},
        {"description record", Fill<KorvaldenText24, ConfigGetUserDescription2>, 0},
        {"configuration window", [] { return ConfigOpenGuiWindow(); }, 0},
    };
    // clang-format on
    for (const Case& test : cases)
        EXPECT_EQ(test.call(), test.result) << test.name;
}

TEST_F(ExportsTest, GatewayParameterBytes)
{
    // Stored at index 3, then read back over a record filled with 0xEE so that unwritten bytes
    // show.
    ASSERT_EQ(ConfigSetGatewayParameters(3, Gateway(0xC0A80001, 42380, "Main")), 0);
    ConfigGatewayParameters record;
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(ConfigGetGatewayParameters(3, &record), 0);
    // Address and port come back low byte first (0xC0A80001 as 01 00 A8 C0, 42380 as 8C A5); bytes
    // 6 and 7 keep the fill, so the getter does not write them; then come the description's
    // capacity 24 and length 4 in two bytes each, and its text.
    std::vector<std::uint8_t> expected { 0x01, 0x00, 0xA8, 0xC0, 0x8C, 0xA5, 0xEE, 0xEE, 24, 0, 4, 0, 'M', 'a', 'i',
        'n' };
    // Every byte after the text must be zero, overwriting the fill.
    expected.resize(sizeof(record), 0);
    EXPECT_EQ(Bytes(&record, sizeof(record)), expected);

    // Index 4 was never set, so it reads as the defaults.
    ASSERT_EQ(ConfigGetGatewayParameters(4, &record), 0);
    EXPECT_EQ(record.ipv4, 0u) << "an entry never set";
    EXPECT_EQ(record.port, 42380);
    EXPECT_EQ(record.description.length, 0);

    // The stored description goes into a CR-terminated line of Config.txt.
    ASSERT_EQ(ConfigSetGatewayParameters(3, Gateway(1, 2, "a\rb\nc\x01")), 0);
    ASSERT_EQ(ConfigGetGatewayParameters(3, &record), 0);
    // CR, LF and the byte 0x01 each come back as a space, and the length stays 6.
    EXPECT_EQ(std::string(record.description.text, record.description.length), "a b c ");

    // A shorter description leaves nothing of the longer one behind its length.
    ASSERT_EQ(ConfigSetGatewayParameters(3, Gateway(1, 2, "Xy")), 0);
    ASSERT_EQ(ConfigGetGatewayParameters(3, &record), 0);
    // Bytes 2 to 23, the rest of the 24-byte text, are all zero after "Xy" is stored over "a b c
    // ".
    EXPECT_EQ(Bytes(record.description.text + 2, 22), std::vector<std::uint8_t>(22, 0));
}

TEST_F(ExportsTest, UserParameterBytes)
{
    ConfigUserParameters record;
    ASSERT_EQ(ConfigSetUserParameters(User(Digits("4711"), 1, 0xFFFFFFFF)), 0);
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(ConfigGetUserParameters(&record), 0);
    // Kind 1 in four bytes, digit count 4, the digit characters, zeros up to byte 32, then prompt
    // flag 1 and PIN 0xFFFFFFFF as four-byte values, low byte first.
    std::vector<std::uint8_t> expected { 1, 0, 0, 0, 4, '4', '7', '1', '1' };
    expected.resize(32, 0);
    for (std::uint8_t b : { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF })
        expected.push_back(b);
    EXPECT_EQ(Bytes(&record, sizeof(record)), expected);

    // The digits "000" are stored as a number with no digits, so the count reads 0.
    ASSERT_EQ(ConfigSetUserParameters(User(Digits("000"), 0, 12)), 0);
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(ConfigGetUserParameters(&record), 0);
    EXPECT_EQ(record.identity.kind, 1);
    EXPECT_EQ(record.identity.u.dialled.count, 0) << "user number 0 has no digits";
    EXPECT_EQ(record.pin, 12u);

    // A TSI identity: the bytes behind the MCC are zero whatever the caller had there.
    ASSERT_EQ(ConfigSetUserParameters(User(Tsi(0x123456, 0x3FFF, 0x3FF), 0, 0)), 0);
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(ConfigGetUserParameters(&record), 0);
    // Kind 0, SSI 0x123456 in four bytes low first, MNC 0x3FFF and MCC 0x3FF in two bytes each,
    // zeros up to byte 32, then prompt flag 0 and PIN 0.
    expected = { 0, 0, 0, 0, 0x56, 0x34, 0x12, 0x00, 0xFF, 0x3F, 0xFF, 0x03 };
    expected.resize(32, 0);
    for (int i = 0; i < 8; ++i)
        expected.push_back(0);
    EXPECT_EQ(Bytes(&record, sizeof(record)), expected);
}

TEST_F(ExportsTest, StatusAndDescriptionBytes)
{
    KorvaldenApiGatewayInformation info;
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(KorvaldenApiGetGatewayInformation(0, &info), 0);
    // Gateway 0 of a library never started: four zero bytes, then a text of capacity 32 and length
    // 15 holding "not scanned yet", with zeros after it.
    std::vector<std::uint8_t> expected { 0, 0, 0, 0, 32, 0, 15, 0 };
    for (char c : std::string("not scanned yet"))
        expected.push_back(static_cast<std::uint8_t>(c));
    expected.resize(sizeof(info), 0);
    EXPECT_EQ(Bytes(&info, sizeof(info)), expected);

    KorvaldenText24 text;
    std::memset(&text, 0xEE, sizeof(text));
    ASSERT_EQ(ConfigGetUserDescription2(&text), 0);
    // The user description record has capacity 24 and length 19.
    expected = { 24, 0, 19, 0 };
    for (char c : std::string("Description n/a yet"))
        expected.push_back(static_cast<std::uint8_t>(c));
    expected.resize(sizeof(text), 0);
    EXPECT_EQ(Bytes(&text, sizeof(text)), expected);

    const char* description = nullptr;
    // The char-pointer form gives the same text, NUL-terminated.
    ASSERT_EQ(ConfigGetUserDescription(&description), 0);
    EXPECT_STREQ(description, "Description n/a yet");

    KorvaldenApiConnectionRecord connection;
    std::memset(&connection, 0xEE, sizeof(connection));
    ASSERT_EQ(KorvaldenApiGetConnectionStatus2(&connection), 0);
    // The connection record's first four bytes are zero, the next four keep the 0xEE fill, then
    // comes an empty text of capacity 32 with zeros after it.
    expected = { 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 32, 0, 0, 0 };
    expected.resize(sizeof(connection), 0);
    EXPECT_EQ(Bytes(&connection, sizeof(connection)), expected);
}

} // namespace
