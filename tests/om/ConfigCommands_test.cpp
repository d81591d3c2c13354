// Groups 70, 71 and 72: every form, its range, its effect and its page.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/ApiConfig.h"
#include "platform/TcpServer.h"
#include "tests/om/FakeTransport.h"
#include "tests/om/OmObjects.h"
#include "tests/om/TestSupport.h"

namespace {

using Check = std::function<bool(const ApiConfigValues&)>;

// check may be null. It runs only for accepted lines.
struct Case {
    const char* line;
    bool accepted; // false: "Invalid parameter" and nothing changed
    Check check;
};

class ConfigCommandsTest : public ::testing::Test {
protected:
    // Slot 0 is marked as having passed its PIN and is selected before every line, so each line is
    // handled for an accepted terminal.
    std::string Dispatch(const std::string& line)
    {
        terminal.Slot(0).pinAccepted = true;
        terminal.SetCurrentSlot(0);
        terminal.SetCommandLine(OmLine(line.c_str()));
        terminal.Dispatch();
        return Str(terminal.Reply());
    }

    void RunCases(const std::vector<Case>& cases, const char* pageTitle)
    {
        for (const Case& c : cases) {
            ResetConfiguration(config);
            config.SetGateway(4, { 0x01020304, 4000, "old" });
            config.ClearSaveRequest();
            const std::string before = ConfigFingerprint(config);
            const std::string reply = Dispatch(c.line);
            const ApiConfigValues after = config.Values();
            if (c.accepted) {
                EXPECT_EQ(reply.rfind(pageTitle, 0), 0u) << c.line << ": " << Visible(reply);
                EXPECT_TRUE(config.IsSaveRequested()) << c.line;
                if (c.check) {
                    EXPECT_TRUE(c.check(after)) << c.line;
                }
            } else {
                EXPECT_EQ(reply, "Invalid parameter") << c.line;
                EXPECT_EQ(ConfigFingerprint(config), before) << c.line;
                EXPECT_FALSE(config.IsSaveRequested()) << c.line;
            }
        }
    }

    // Members are built in declaration order, so objects exists before config refers into it and
    // before terminal takes its context.
    COmObjects objects;
    CApiConfig& config = objects.config;
    CFakeTransport fake;
    COmTerminal terminal { objects.context, fake };
};

// USERNO takes exactly seven digits, from 0000001 upward. TSI takes fixed widths of four, five and
// eight digits with colons between them. MCC runs from 1 to 1023, MNC from 1 to 16383 and SSI from
// 1 to 16777215. PIN "+" stores 0, "-" stores 0xFFFFFFFF, and digits take one to nine places with
// a value of at least 1. Any trailing character, even a space, is refused.
TEST_F(ConfigCommandsTest, Group71Forms)
{
    // OMPORT needs five digits from 01024 to 65535. OMPIN reads at most ten digits and ignores the
    // rest. For example, "12345678901" gives 1234567890 and "0000000042xyz" gives 42.
    // "99999999999" is refused because its first ten digits exceed 4294967295, and "12a" is
    // refused because a letter comes before ten digits are read.
    const std::vector<Case> cases = {
        { "71/IDPROMPT/+", true, [](auto& v) { return v.identityPrompt; } },
        { "71/IDPROMPT/-", true, [](auto& v) { return !v.identityPrompt; } },
        { "71/IDPROMPT/x", false, nullptr },
        { "71/IDPROMPT/++", false, nullptr },
        { "71/USERNO/0012345", true, [](auto& v) { return !v.identityIsTsi && v.userNumber == 12345; } },
        { "71/USERNO/9999999", true, [](auto& v) { return v.userNumber == 9999999; } },
        { "71/USERNO/0000001", true, [](auto& v) { return v.userNumber == 1; } },
        { "71/USERNO/0000000", false, nullptr },
        { "71/USERNO/123", false, nullptr },
        { "71/USERNO/12345678", false, nullptr },
        { "71/USERNO/00a2345", false, nullptr },
        { "71/USERNO/+012345", false, nullptr },
        { "71/TSI/0262:00001:00001234", true,
            [](auto& v) { return v.identityIsTsi && v.mcc == 262 && v.mnc == 1 && v.ssi == 1234; } },
        { "71/TSI/1023:16383:16777215", true,
            [](auto& v) { return v.mcc == 1023 && v.mnc == 16383 && v.ssi == 16777215; } },
        { "71/TSI/1024:00001:00001234", false, nullptr },
        { "71/TSI/0262:16384:00001234", false, nullptr },
        { "71/TSI/0262:00001:16777216", false, nullptr },
        { "71/TSI/0000:00001:00000001", false, nullptr },
        { "71/TSI/0262:00000:00000001", false, nullptr },
        { "71/TSI/0262:00001:00000000", false, nullptr },
        { "71/TSI/0262-00001:00001234", false, nullptr },
        { "71/TSI/0262:00001-00001234", false, nullptr },
        { "71/TSI/262:00001:000001234", false, nullptr },
        { "71/PIN/+", true, [](auto& v) { return v.pin == 0; } },
        { "71/PIN/-", true, [](auto& v) { return v.pin == 0xFFFFFFFF; } },
        { "71/PIN/1", true, [](auto& v) { return v.pin == 1; } },
        { "71/PIN/999999999", true, [](auto& v) { return v.pin == 999999999; } },
        { "71/PIN/000000007", true, [](auto& v) { return v.pin == 7; } },
        { "71/PIN/0", false, nullptr },
        { "71/PIN/", false, nullptr },
        { "71/PIN/+ ", false, nullptr },
        { "71/PIN/-1", false, nullptr },
        { "71/PIN/1234567890", false, nullptr },
        { "71/OMPORT/08080", true, [](auto& v) { return v.omPort == 8080; } },
        { "71/OMPORT/01024", true, [](auto& v) { return v.omPort == 1024; } },
        { "71/OMPORT/65535", true, [](auto& v) { return v.omPort == 65535; } },
        { "71/OMPORT/01023", false, nullptr },
        { "71/OMPORT/65536", false, nullptr },
        { "71/OMPORT/8080", false, nullptr },
        { "71/OMPORT/080800", false, nullptr },
        { "71/OMPIN/0", true, [](auto& v) { return v.omPin == 0; } },
        { "71/OMPIN/0000004711", true, [](auto& v) { return v.omPin == 4711; } },
        { "71/OMPIN/12345678901", true, [](auto& v) { return v.omPin == 1234567890; } },
        { "71/OMPIN/4294967295", true, [](auto& v) { return v.omPin == 4294967295u; } },
        { "71/OMPIN/0000000042xyz", true, [](auto& v) { return v.omPin == 42; } },
        { "71/OMPIN/99999999999", false, nullptr },
        { "71/OMPIN/4294967296", false, nullptr },
        { "71/OMPIN/", false, nullptr },
        { "71/OMPIN/12a", false, nullptr },
        { "71/", false, nullptr },
        { "711", false, nullptr },
        { "71X", false, nullptr },
        { "71/UNKNOWN/1", false, nullptr },
    };
    RunCases(cases, "********* 71 Common Configuration *********\r");
}

TEST_F(ConfigCommandsTest, Group72Forms)
{
    // An address is four three-digit fields, and the slot is a single digit from 0 to 9.
    // Everything after the address's slash is the description, slashes and spaces included. It is
    // cut to 24 characters, so "a description of thirty chars" becomes "a description of thirty ".
    const std::vector<Case> cases = {
        { "72/0/010.000.000.001/GW-A", true,
            [](auto& v) { return v.gateways[0].ipv4 == 0x0A000001 && v.gateways[0].description == "GW-A"; } },
        { "72/4/192.168.001.010/", true,
            [](auto& v) {
                // The form carries no port, so the 4000 that RunCases gave the slot stays.
                return v.gateways[4].ipv4 == 0xC0A8010A && v.gateways[4].description.IsEmpty()
                    && v.gateways[4].port == 4000;
            } },
        { "72/9/255.255.255.255/a description of thirty chars", true,
            [](auto& v) { return v.gateways[9].description == "a description of thirty "; } },
        { "72/3/010.000.000.001/a/b c", true, [](auto& v) { return v.gateways[3].description == "a/b c"; } },
        { "72/4/-", true,
            [](auto& v) {
                // "-" zeroes the address and the description, but the port stays 4000.
                return v.gateways[4].ipv4 == 0 && v.gateways[4].description.IsEmpty() && v.gateways[4].port == 4000;
            } },
        { "72/5/000.000.000.000/kept", true,
            [](auto& v) { return v.gateways[5].ipv4 == 0 && v.gateways[5].description == "kept"; } },
        { "72/1/10.0.0.1/GW", false, nullptr },
        { "72/1/10.0.0.1", false, nullptr },
        { "72/1/256.000.000.001/x", false, nullptr },
        { "72/1/010.000.000.001-GW", false, nullptr },
        { "72/1/010.000.000.001", false, nullptr },
        { "72/1/010,000.000.001/x", false, nullptr },
        { "72/A/-", false, nullptr },
        { "72/10/-", false, nullptr },
        { "72/4/-x", false, nullptr },
        { "72/4/", false, nullptr },
        { "72/4", false, nullptr },
        { "72/", false, nullptr },
        { "72x4/-", false, nullptr },
    };
    RunCases(cases, "********* 72 Gateway Configuration **********\r");
}

TEST_F(ConfigCommandsTest, Group70Forms)
{
    // Only the exact uppercase "70/SAVE" raises the save request. Lower case, a trailing space or
    // a missing slash are refused, as the loop below shows.
    EXPECT_EQ(Dispatch("70/SAVE"), "Config.txt file save requested\r");
    EXPECT_TRUE(config.IsSaveRequested());
    config.ClearSaveRequest();
    for (const char* line : { "70/save", "70/", "70/SAVE ", "70S" }) {
        EXPECT_EQ(Dispatch(line), "Invalid parameter") << line;
        EXPECT_FALSE(config.IsSaveRequested()) << line;
    }
    // The bare group shows its page and raises nothing.
    for (const char* line : { "70", "71", "72" }) {
        EXPECT_NE(Dispatch(line), "Invalid parameter");
        EXPECT_FALSE(config.IsSaveRequested()) << line;
    }
}

// Two sets of values are rendered against golden pages. The second SetLastSave call, with 1 and no
// time, is expected to give the page named for an error.
TEST_F(ConfigCommandsTest, Pages)
{
    ApiConfigValues values;
    values.userNumber = 4711;
    values.pin = 123456;
    values.omPin = 99;
    values.gateways[0] = { 0x0A000001, 42380, "GW-A" };
    // This description is exactly 24 characters, the longest that group 72 keeps.
    values.gateways[7] = { 0xC0A8FE01, 42380, "twenty-four characters.." };
    config.SetValues(values);
    config.SetLastSave(0, "2026-12-15 20:41:07");
    ExpectGolden("page70.txt", Dispatch("70"));
    ExpectGolden("page71-user-number.txt", Dispatch("71"));
    ExpectGolden("page72.txt", Dispatch("72"));

    values.identityPrompt = true;
    values.identityIsTsi = true;
    values.mcc = 262;
    values.mnc = 1;
    values.ssi = 1234;
    // 0xFFFFFFFF is the value "71/PIN/-" stores, and the 0 set further down is what "+" stores.
    // That 0 shows as "User prompted".
    values.pin = 0xFFFFFFFF;
    values.omPin = 0;
    config.SetValues(values);
    config.SetLastSave(1, "");
    ExpectGolden("page70-error.txt", Dispatch("70"));
    ExpectGolden("page71-tsi.txt", Dispatch("71"));
    values.pin = 0;
    config.SetValues(values);
    EXPECT_NE(Dispatch("71").find("PIN Code............:  User prompted\r"), std::string::npos);
}

TEST_F(ConfigCommandsTest, PageNeverShowsAPin)
{
    for (const std::uint32_t pin : { 1u, 42u, 999999999u }) {
        ApiConfigValues values;
        values.pin = pin;
        values.omPin = pin;
        config.SetValues(values);
        const std::string page = Dispatch("71");
        // No PIN value may appear at a line end. Both PIN lines must show the same mask whatever
        // the value.
        EXPECT_EQ(page.find(std::to_string(pin) + "\r"), std::string::npos) << Visible(page);
        // The same text for every PIN.
        EXPECT_NE(page.find("PIN Code............:  ********\r"), std::string::npos);
        EXPECT_NE(page.find("OM PIN Code.........:  ********\r"), std::string::npos);
    }
}

// The fixed seed makes the 3000 lines repeat from run to run. The configuration is not reset
// between lines, so the fingerprint is taken before each one. Only refused lines are checked.
TEST_F(ConfigCommandsTest, RandomLinesNeverChangeTheConfigurationWhenRefused)
{
    std::mt19937 random(7172);
    const char* prefixes[] = { "70", "71/", "72/", "71/TSI/", "72/1/", "71/OMPIN/", "71/PIN/" };
    const char alphabet[] = "0123456789/:.-+ ;\r\nAZaz\x7f\x01\xff";
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string line = prefixes[random() % std::size(prefixes)];
        const std::size_t extra = random() % 40;
        for (std::size_t k = 0; k < extra; ++k)
            line += alphabet[random() % (sizeof(alphabet) - 1)];
        const std::string before = ConfigFingerprint(config);
        config.ClearSaveRequest();
        if (Dispatch(line) == "Invalid parameter") {
            ++refused;
            ASSERT_EQ(ConfigFingerprint(config), before) << Visible(line);
            ASSERT_FALSE(config.IsSaveRequested()) << Visible(line);
        }
    }
    // Requiring more than 300 refusals shows that the refusal path was actually exercised.
    EXPECT_GT(refused, 300);
}

} // namespace
