// The local checks of register changes along the own chain and on the
// target, every refusal text, and the checks the detail and include-table
// forms run before their pages; the flag mask texts.
#include <gtest/gtest.h>

#include "om/OmGroups.h"
#include "om/pages/RegisterPrint.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

namespace {

using namespace pagesreg;

// Each test starts from the base PagesTest setup with the pages register downloaded on top, so the
// SSIs and profiles named below (kApplication on profile 6, kMobile on profile 5) exist before any
// check runs.
class RegisterChecksTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        DownloadPagesRegister();
    }

    // The refusal text of a check, or "" when it lets the line go on.
    template <typename Check> std::string Refusal(Check check)
    {
        // Every check runs for slot 0 with the reply emptied first, so the text read back holds
        // only what this one check wrote.
        terminal.SetCurrentSlot(0);
        terminal.Reply().Clear();
        COmSession session = terminal.Session();
        const bool refused = check(session);
        const std::string text = Str(terminal.Reply());
        // Ties the result to the text: a check that refuses must leave a reason, and one that lets
        // the line go on must leave nothing. A mismatch fails the test even when the returned text
        // is the expected one.
        EXPECT_EQ(refused, !text.empty());
        return text;
    }
    std::string Permitted()
    {
        return Refusal([](COmSession& session) { return OmCheckChangesPermitted(session); });
    }
    std::string OwnProfile(std::uint32_t profile)
    {
        return Refusal([profile](COmSession& session) { return OmCheckOwnOrganizationProfile(session, profile); });
    }
    std::string OwnSsi(std::uint32_t ssi)
    {
        return Refusal([ssi](COmSession& session) { return OmCheckOwnOrganizationSsi(session, ssi); });
    }
    std::string Configured(std::uint32_t profile)
    {
        return Refusal([profile](COmSession& session) { return OmCheckProfileConfigured(session, profile); });
    }
};

// The application SSI 5001 (profile 6, organization 2) may change the
// register; the mobile 3003 (profile 5, organization 1) may not.
TEST_F(RegisterChecksTest, ChangesPermittedFollowsTheOwnSubscriber)
{
    struct Case {
        std::uint32_t own;
        const char* refusal;
    };
    // 9999 and kMaxSsi + 1 give different own refusals: 9999 is a number in range with no record
    // ("Invalid Own Subscriber!"), while kMaxSsi + 1 lies outside the SSI range ("Invalid Own
    // SSI!").
    const Case cases[] = {
        { kApplication, "" },
        { kMobile, "Subscriber Register changes not permitted!" },
        { 0, "Invalid Own Subscriber!" }, // no TSI as own identity
        { 9999, "Invalid Own Subscriber!" },
        { kMaxSsi + 1, "Invalid Own SSI!" },
    };
    for (const Case& c : cases) {
        // Only the own SSI changes between cases; the register stays as SetUp loaded it.
        regtest::SetOwnSsi(c.own);
        EXPECT_EQ(Permitted(), c.refusal) << c.own;
    }
}

TEST_F(RegisterChecksTest, OwnOrganizationOfAProfileOrAnSsi)
{
    regtest::SetOwnSsi(kApplication);
    EXPECT_EQ(OwnProfile(6), "");
    // Profile 5 belongs to organization 1 while the own application SSI is at home in organization
    // 2, so the target is valid but foreign.
    EXPECT_EQ(OwnProfile(5), "NOT Own Home Organization!");
    EXPECT_EQ(OwnProfile(8), "Invalid Home Organization!") << "home organization 9 is not configured";
    // The numbers 100, 2000 and 0xFFFFFFFF all get the same refusal, while Configured(100) below
    // answers "Profile not configured!" for the same 100, so the two checks word an unusable
    // profile differently.
    EXPECT_EQ(OwnProfile(100), "Invalid Profile!");
    EXPECT_EQ(OwnProfile(2000), "Invalid Profile!");
    EXPECT_EQ(OwnProfile(0xFFFFFFFFu), "Invalid Profile!");
    EXPECT_EQ(OwnSsi(kGroup), "");
    EXPECT_EQ(OwnSsi(kMobile), "NOT Own Home Organization!");
    EXPECT_EQ(OwnSsi(kOrphan), "Invalid Home Organization!");
    // Neither target SSI has a record, but 9999 is in range ("Subscriber") and kMaxSsi + 1 is not
    // ("SSI").
    EXPECT_EQ(OwnSsi(9999), "Invalid Subscriber!");
    EXPECT_EQ(OwnSsi(kMaxSsi + 1), "Invalid SSI!");
    EXPECT_EQ(Configured(100), "Profile not configured!");
    EXPECT_EQ(Configured(6), "");

    // The own chain comes first, whatever the target.
    regtest::SetOwnSsi(kOrphan);
    // kOrphan's own home organization is invalid, so even profile 6, which passes for the
    // application SSI, and an out-of-range SSI are refused with the own-chain text.
    EXPECT_EQ(OwnProfile(6), "Invalid Own Home Organization!");
    EXPECT_EQ(OwnSsi(kMaxSsi + 1), "Invalid Own Home Organization!");
    regtest::SetOwnSsi(9999);
    EXPECT_EQ(OwnProfile(6), "Invalid Own Subscriber!");
    regtest::SetOwnSsi(kMaxSsi + 1);
    EXPECT_EQ(OwnSsi(kGroup), "Invalid Own SSI!");
}

TEST_F(RegisterChecksTest, AProfileDeletedUnderItsSsis)
{
    // A record marked free empties the profile's slot while SSIs still use it.
    regtest::CRecordBytes freed;
    // The record bytes are built by hand and sent as an update for profile 8.
    // ProcessQueuedMessages must run before the checks, or the register would still hold the old
    // profile.
    freed.U16(2, 8);
    regtest::UpdateRecord(regtest::PutMessage(SUBSCRIBER_RECORD_PROFILE, 8, freed));
    g_library.reg.ProcessQueuedMessages();
    regtest::SetOwnSsi(kOrphan);
    // With its profile gone, the own chain of kOrphan stops at the profile and never reaches the
    // organization.
    EXPECT_EQ(OwnProfile(6), "Invalid Own Profile!");
    regtest::SetOwnSsi(kApplication);
    // The same freed profile seen as a target gives the text without "Own".
    EXPECT_EQ(OwnSsi(kOrphan), "Invalid Profile!");
}

TEST_F(RegisterChecksTest, HomeOrganizationZeroCountsOnlyWhenConfigured)
{
    // Until an organization 0 record exists, the emergency SSI's home organization counts as
    // invalid.
    regtest::SetOwnSsi(kEmergency); // profile 7, at home in organization 0
    EXPECT_EQ(OwnProfile(7), "Invalid Own Home Organization!");
    // Once organization 0 is stored, profile 7 shares the own home organization and passes, while
    // profile 6 (organization 2) stays foreign.
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 0, OrganizationBytes(0, "All"));
    EXPECT_EQ(OwnProfile(7), "");
    EXPECT_EQ(OwnProfile(6), "NOT Own Home Organization!");
}

TEST_F(RegisterChecksTest, DetailAndIncludeTableFormsCheckBeforeTheirPage)
{
    struct Case {
        std::uint32_t own;
        const char* line;
        std::string head;
    };
    // Only the first line of each reply, up to its first carriage return, is compared, so each
    // case checks which page title or refusal comes first.
    const std::string assorg = "**** Associated Organizations ****";
    const std::string include = "*********** Group Include Table ************";
    // A profile number out of range (2000), a trailing slash after CELL or a letter other than M,
    // A or D after SERVPERM all fail as "Invalid parameter"; profile 100 is in range but
    // unconfigured. Include-table lines take eight-digit SSIs: 00003003 is a mobile and not a
    // group, 00009999 has no record and 00000000 is refused as a parameter. With own SSI 9999, the
    // own-chain refusal comes before the group page.
    const Case cases[] = {
        { kApplication, "21/0006/ASSORG", assorg },
        { kMobile, "21/0006/ASSORG", "NOT Own Home Organization!" },
        { kApplication, "21/0100/ASSORG", "Profile not configured!" },
        { kApplication, "21/2000/ASSORG", "Invalid parameter" },
        { kApplication, "21/0100/SERVRESTR", "Profile not configured!" },
        { kMobile, "21/0006/SERVRESTR", "******** Service Restrictions *********" },
        // The permission pages need no configured profile.
        { kApplication, "21/0100/SERVPERM/M", "************ Mobile SSI Service Permissions ************" },
        { kApplication, "21/0100/SERVPERM/A", "********* Application SSI Service Permissions **********" },
        { kApplication, "21/0100/SERVPERM/D", "*********** Dial-In SSI Service Permissions ************" },
        { kApplication, "21/2000/SERVPERM/D", "Invalid parameter" },
        { kApplication, "21/0100/SERVPERM/X", "Invalid parameter" },
        { kApplication, "21/0100/GROUPRESTR", "Profile not configured!" },
        { kApplication, "21/0100/CELL", "Profile not configured!" },
        { kApplication, "21/0006/CELL/", "Invalid parameter" },
        { kApplication, "22/00004001/GROUPINCL", include },
        { kMobile, "22/00004001/GROUPINCL", "NOT Own Home Organization!" },
        { kMobile, "22/00003003/GROUPINCL", "Command only available for Group SSI!" },
        { kApplication, "22/00009999/GROUPINCL", "SSI not setup!" },
        { kApplication, "22/00000000/GROUPINCL", "Invalid parameter" },
        { 9999, "22/00004001/GROUPINCL", "Invalid Own Subscriber!" },
        // No detail form asks for the register-change right.
        { kMobile, "21/0005/ASSORG", assorg },
    };
    for (const Case& c : cases) {
        regtest::SetOwnSsi(c.own);
        const std::string reply = Run(c.line);
        // find returns npos when a reply has no carriage return, and substr then keeps the whole
        // reply.
        EXPECT_EQ(reply.substr(0, reply.find('\r')), c.head) << c.own << " " << c.line;
    }
    // After every case has run, slot 0's cursors must still equal a value-initialized array of
    // zeros.
    EXPECT_EQ(terminal.Slot(0).cursors, (std::array<std::uint32_t, OmSlot::CursorCount> {}))
        << "detail and include-table views leave the cursors alone";
}

TEST(FlagMask16, ParseAndFormat)
{
    struct Case {
        const char* text;
        bool parses;
        std::uint16_t mask;
    };
    // The first character is bit 15 (0x8000) and the sixteenth is bit 0, with '+' for a set bit
    // and '-' for a clear one, so "+-+-+-+-+-+-+-+-" gives 0xAAAA. A space, any other letter or a
    // short text fails.
    const Case cases[] = {
        { "+---------------", true, 0x8000 }, { "----------------", true, 0 }, { "---------------+", true, 0x0001 },
        { "++++++++++++++++", true, 0xFFFF }, { "+-+-+-+-+-+-+-+-", true, 0xAAAA }, { "+-------------- ", false, 0 },
        { "+------X--------", false, 0 }, { "+--------------", false, 0 }, // only 15 characters
        { "----------------+", true, 0 },                                  // characters after the 16th are not read
    };
    for (const Case& c : cases) {
        // mask starts at 0x1234 so the test can see that a failed parse leaves it untouched.
        std::uint16_t mask = 0x1234;
        EXPECT_EQ(ParseFlagMask16(CBoundedString<128>(c.text), mask), c.parses) << c.text;
        EXPECT_EQ(mask, c.parses ? c.mask : 0x1234) << c.text;
        // Only the sixteen-character texts round-trip; the seventeen-character case parses to 0
        // but formats back without its extra character.
        if (c.parses && std::string(c.text).size() == 16) {
            EXPECT_EQ(Str(FormatFlagMask16(c.mask)), c.text);
        }
    }
}

} // namespace
