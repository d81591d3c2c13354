// Group 51: pass-through into the OM command queue, the full queue, the
// last-command page, and the masking of PIN codes and key material in the
// queue's copy of the last line.
#include <gtest/gtest.h>

#include "core/ApiState.h"
#include "core/CommandSecrets.h"
#include "platform/Clock.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "textlib/DateTime.h"

namespace {

// A SECSET line with three key fields of 20, 32 and 32 characters after the subcommand E; each
// field must be masked on every page.
const std::string kKeys
    = "SECSET/E/0123456789ABCDEF0123/0123456789abcdef0123456789ABCDEF/FEDCBA9876543210FEDCBA9876543210";

class GatewayCommandTest : public PagesTest {
protected:
    // Fixes the platform clock at a known local time so the last-command page's time can be
    // checked. TearDown detaches the clock before the shared state is reset.
    void SetUp() override
    {
        PagesTest::SetUp();
        const PlatformLocalTime now { .year = 2026, .month = 12, .day = 15, .hour = 21, .minute = 30, .second = 5 };
        clock.SetLocalTime(now);
        SetPlatformClock(&clock);
    }
    void TearDown() override
    {
        SetPlatformClock(nullptr);
        PagesTest::TearDown();
    }

    // Takes the oldest line from the command queue, or "(none)" when the queue is empty.
    std::string TakeQueued()
    {
        CBoundedString<128> line;
        return g_library.reg.Download().Commands().Get(line) ? Str(line) : "(none)";
    }

    CManualClock clock;
};

TEST(CommandSecrets, MaskedFormsAndTheFormsLeftAlone)
{
    // PINCODE followed by digits becomes eight stars whatever the number's length or the keyword's
    // case. A non-digit or empty value is left as it is. SECSET masks each field after a
    // single-letter E or U, masks a joined field such as X0123 as one, and leaves R and C alone.
    // Keywords count only in their place, so a DESCR value of PINCODE stays.
    const std::pair<std::string, std::string> cases[] = {
        { "22/00001234/PINCODE/123456789", "22/00001234/PINCODE/********" },
        { "22/00001234/PINCODE/1", "22/00001234/PINCODE/********" },
        { "22/00001234/pincode/4711", "22/00001234/pincode/********" },
        { "22/00001234/PINCODE/B", "22/00001234/PINCODE/B" },
        { "22/00001234/PINCODE/-", "22/00001234/PINCODE/-" },
        { "22/00001234/PINCODE/", "22/00001234/PINCODE/" },
        { "22/00001234/" + kKeys, "22/00001234/SECSET/E/********/********/********" },
        { "22/00001234/SECSET/U/12/34", "22/00001234/SECSET/U/********/********" },
        { "22/00001234/SECSET/X0123", "22/00001234/SECSET/********" },
        { "22/00001234/SECSET/R", "22/00001234/SECSET/R" },
        { "22/00001234/SECSET/C", "22/00001234/SECSET/C" },
        { "22/00001234/DESCR/Ops room", "22/00001234/DESCR/Ops room" },
        { "21/0005/DESCR/PINCODE", "21/0005/DESCR/PINCODE" },
        { "", "" },
    };
    for (const auto& [line, masked] : cases)
        EXPECT_EQ(Str(MaskCommandSecrets(CBoundedString<128>(line.c_str()))), masked) << line;
}

TEST_F(GatewayCommandTest, PassThroughAndTheLastCommandPage)
{
    EXPECT_EQ(Run("51"), "Application Gateway Subscriber commands\r\n");
    EXPECT_EQ(Run("51/"), "Invalid parameter\r\n");
    // Any text after 51/ is queued unchanged and acknowledged, without being checked as a command.
    EXPECT_EQ(Run("51/anything the gateway decides on"), "Command sent to Gateway\r\n");
    EXPECT_EQ(TakeQueued(), "anything the gateway decides on");
    ExpectGolden("last-command.txt", Run("51/D"));

    // 51/ plus 128 characters: the terminal keeps only the first 125 of them. The trailing cut is
    // therefore missing both from the queue and from the page.
    const std::string longest(125, 'x');
    EXPECT_EQ(Run("51/" + longest + "cut"), "Command sent to Gateway\r\n");
    EXPECT_NE(Run("51/D").find("API command:  " + longest + "\r"), std::string::npos) << "the page shows it whole";
    EXPECT_EQ(TakeQueued(), longest);
}

TEST_F(GatewayCommandTest, PinsAndKeysReachTheGatewayButNoPage)
{
    // The queue carries the line as typed, while its LastLine copy and the 51/D page show the
    // masked form.
    Run("51/22/00001234/PINCODE/4711");
    EXPECT_EQ(TakeQueued(), "22/00001234/PINCODE/4711");
    EXPECT_EQ(Str(g_library.reg.Download().Commands().LastLine()), "22/00001234/PINCODE/********");
    EXPECT_NE(Run("51/D").find("API command:  22/00001234/PINCODE/********\r"), std::string::npos);

    Run("51/22/00001234/" + kKeys);
    EXPECT_EQ(TakeQueued(), "22/00001234/" + kKeys);
    EXPECT_NE(Run("51/D").find("API command:  22/00001234/SECSET/E/********/********/********\r"), std::string::npos);

    // Any producer: the application's command export too.
    g_library.state.SetRegisterDownloaded(true);
    // The export takes a length-counted text of up to 128 characters; the register is marked as
    // downloaded before it is called.
    SubscriberCommandText command {};
    command.capacity = 128;
    const std::string line = "22/00005001/PINCODE/999999999";
    command.length = static_cast<std::uint16_t>(line.size());
    std::memcpy(command.text, line.data(), line.size());
    ASSERT_EQ(SubscriberSendCommand(command), 0);
    EXPECT_NE(Run("51/D").find("API command:  22/00005001/PINCODE/********\r"), std::string::npos);
    EXPECT_EQ(TakeQueued(), line);

    // A line of the export's full 128 characters shows whole on the page.
    const std::string full = "21/0005/DESCR/" + std::string(128 - 14, 'd');
    command.length = static_cast<std::uint16_t>(full.size());
    std::memcpy(command.text, full.data(), full.size());
    ASSERT_EQ(SubscriberSendCommand(command), 0);
    EXPECT_NE(Run("51/D").find("API command:  " + full + "\r"), std::string::npos);
    EXPECT_EQ(TakeQueued(), full);
}

TEST_F(GatewayCommandTest, FullQueueRefusesAndKeepsThePreviousLine)
{
    Run("51/21/0005/DESCR/Last accepted");
    // Run put one line and the loop puts kSlots - 2 more, making the 255 lines at which the queue
    // refuses the next put.
    for (std::uint32_t i = 1; i < COmCommandQueue::kSlots - 1; ++i)
        ASSERT_TRUE(g_library.reg.Download().Commands().Put("21/0005/DESCR/Filler"));
    ASSERT_EQ(g_library.reg.Download().Commands().Waiting(), 255u);
    // The clock is zeroed so that a refused line which stamped a time would show as a changed date
    // on the page.
    clock.SetLocalTime(PlatformLocalTime {});
    EXPECT_EQ(Run("51/21/0005/DESCR/Refused"), "Error: Output Queue full!\r\n");
    const std::string page = Run("51/D");
    // The page still shows the last line put, the filler, with the time of the earlier puts.
    EXPECT_NE(page.find("API command:  21/0005/DESCR/Filler\r"), std::string::npos) << Visible(page);
    EXPECT_NE(page.find("Date/Time..:  2026-12-15 21:30:05\r"), std::string::npos) << Visible(page);
    // Lines leave the queue oldest first, so the first accepted line is still at its head.
    EXPECT_EQ(TakeQueued(), "21/0005/DESCR/Last accepted");
}

} // namespace
