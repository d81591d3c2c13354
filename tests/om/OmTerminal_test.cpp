// The terminal engine on a fake transport: login, line assembly, dispatch,
// reply framing, closing, keep-alive and the login limits.
#include "om/OmTerminal.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/Log.h"
#include "core/Scheduler.h"
#include "om/OmGroups.h"
#include "tests/om/FakeTransport.h"
#include "tests/om/OmObjects.h"
#include "tests/om/TestSupport.h"

namespace {

// Connect logs in by feeding "1234\r" and expecting the welcome reply, so this value and that line
// must stay equal.
constexpr std::uint32_t kPin = 1234;

// Members are initialized in declaration order, so objects and fake exist before terminal is built
// from objects.context and fake; moving terminal above them would hand it unconstructed members.
class OmTerminalTest : public ::testing::Test {
protected:
    // Each fixture test needs a listening server before fake.Connect; if Open(0) fails,
    // ASSERT_TRUE stops the test here rather than letting later polls fail in confusing ways.
    void SetUp() override { ASSERT_TRUE(terminal.Server().Open(0)); }

    // A client accepted and greeted; with login, its PIN already accepted.
    TcpServerSocket Connect(bool login = true, std::uint32_t address = 0x7F000001)
    {
        // The first Poll accepts the queued connection and sends the greeting; TakeSent discards
        // it so later checks see only the replies to lines they feed.
        const TcpServerSocket socket = fake.Connect(address);
        terminal.Poll();
        fake.TakeSent(socket);
        if (login) {
            // The login line ends in CR alone, which is enough to complete a line; one more Poll
            // is needed to process it.
            fake.Feed(socket, "1234\r");
            terminal.Poll();
            EXPECT_EQ(fake.TakeSent(socket), "Welcome to Korvalden API DLL!\r\n");
        }
        return socket;
    }

    // Feeds the bytes, runs one Poll and returns everything sent to that socket since the last
    // TakeSent, so the result is the reply to these bytes only.
    std::string Run(TcpServerSocket socket, const std::string& bytes)
    {
        fake.Feed(socket, bytes);
        terminal.Poll();
        return fake.TakeSent(socket);
    }

    // The reply Dispatch leaves for a line of the slot, login done.
    std::string Dispatched(const std::string& line, std::uint32_t slot = 0)
    {
        // Skips the transport and login: the slot is marked logged in and selected, the line is
        // set, and the reply is read straight after Dispatch, before TerminateReply frames it,
        // which is why most expected replies here carry no CR LF.
        terminal.Slot(slot).pinAccepted = true;
        terminal.SetCurrentSlot(slot);
        terminal.SetCommandLine(OmLine(line.c_str()));
        terminal.Dispatch();
        return Str(terminal.Reply());
    }

    COmObjects objects { kPin };
    CFakeTransport fake;
    COmTerminal terminal { objects.context, fake };
};

// Empty lines and lines starting with ';' get an empty reply; a line must start with two digits,
// so a single digit, a letter or a leading space is invalid; two digits of an unbuilt group give
// "Unimplemented command" whatever follows; "A411-" closes only when written exactly, on slots 0
// to 4, and slots 5 and 6 get "Invalid command".
TEST_F(OmTerminalTest, GenericRepliesOfTheDispatcher)
{
    struct Case {
        const char* line;
        std::uint32_t slot;
        const char* reply;
    };
    const Case cases[] = {
        { "", 0, "" },
        { ";comment", 0, "" },
        { ";", 0, "" },
        { "7", 0, "Invalid command" },
        { "AB", 0, "Invalid command" },
        { "7A", 0, "Invalid command" },
        { "A7", 0, "Invalid command" },
        { " 70", 0, "Invalid command" },
        { "99", 0, "Unimplemented command" },
        { "04", 0, "Unimplemented command" },
        { "73", 0, "Unimplemented command" },
        { "12/anything", 0, "Unimplemented command" },
        { "A411-", 0, "Connection closed!!!\r" },
        { "A411-", 4, "Connection closed!!!\r" },
        { "A411-", 5, "Invalid command" },
        { "A411-", 6, "Invalid command" },
        { "A411- ", 0, "Invalid command" },
        { ";A411-", 0, "" },
    };
    // The stream message names the line and slot, so a failing row of the table can be found.
    for (const Case& c : cases)
        EXPECT_EQ(Dispatched(c.line, c.slot), c.reply) << "line '" << c.line << "' on slot " << c.slot;
}

// Covers every group from 0 to 100: OmFindGroupHandler must return the listed function for the
// fifteen built groups and OmReplyUnimplemented for all others, so adding a handler means adding
// it here; group 73 is not built, which is why other tests use "73" as a line that passes login
// and gets "Unimplemented command".
TEST_F(OmTerminalTest, EveryUnbuiltGroupIsUnimplemented)
{
    const std::map<std::uint32_t, OmGroupFunction> built {
        { 0, &OmCmd00System },
        { 1, &OmCmd01Gateways },
        { 9, &OmCmd09AddressTest },
        { 20, &OmCmd20Register },
        { 21, &OmCmd21Profiles },
        { 22, &OmCmd22Ssis },
        { 23, &OmCmd23UserNumbers },
        { 24, &OmCmd24IpAddresses },
        { 26, &OmCmd26Organizations },
        { 30, &OmCmd30ApiCommands },
        { 51, &OmCmd51GatewayCommand },
        { 66, &OmCmd66Performance },
        { 70, &OmCmd70ConfigFile },
        { 71, &OmCmd71CommonConfig },
        { 72, &OmCmd72Gateways },
    };
    for (std::uint32_t group = 0; group <= 100; ++group) {
        const auto found = built.find(group);
        // find gives end() for an unbuilt group, so the expected handler becomes
        // &OmReplyUnimplemented; handlers are compared as function pointers.
        EXPECT_EQ(OmFindGroupHandler(group), found != built.end() ? found->second : &OmReplyUnimplemented) << group;
    }
}

// On a slot not logged in, Dispatch treats every line as a PIN attempt, comments included. Only
// the first ten characters are read, and all of them must be digits: "00000012345" reads
// "0000001234", which is 1234, while "00000001234" reads 123. "1234 " fails on its space and
// "42abcdefgh" fails on its letters. 4294967296 does not fit in 32 bits and is refused rather than
// wrapped.
TEST_F(OmTerminalTest, PinAttempts)
{
    struct Case {
        std::uint32_t omPin;
        const char* line;
        bool accepted;
    };
    const Case cases[] = {
        { 1234, "1234", true },
        { 1234, "0000001234", true },   // leading zeros up to ten characters
        { 1234, "00000012345", true },  // the digit after the tenth is ignored
        { 1234, "00000001234", false }, // the first ten read 123
        { 1234, "12345", false },
        { 1234, "1234 ", false },
        { 1234, "+1234", false },
        { 1234, ";a", false }, // a comment is a PIN attempt too
        { 1234, "A411-", false },
        { 4294967295u, "4294967295", true },
        { 1234, "4294967296", false }, // overflow
        { 42, "42abcdefgh", false },
    };
    for (const Case& c : cases) {
        // Each case sets the configured PIN and logs slot 0 out again, so no case depends on the
        // result of the one before.
        objects.config.SetOmPin(c.omPin);
        terminal.Slot(0).pinAccepted = false;
        terminal.SetCurrentSlot(0);
        terminal.SetCommandLine(OmLine(c.line));
        terminal.Dispatch();
        EXPECT_EQ(terminal.Slot(0).pinAccepted, c.accepted) << c.line;
        EXPECT_EQ(Str(terminal.Reply()),
            c.accepted ? "Welcome to Korvalden API DLL!\r\n" : "Wrong PIN Code, please re-enter:\r\n")
            << c.line;
    }
}

// The greeting is CR LF, the banner and CR LF, followed by the PIN prompt only while a PIN is set;
// with the PIN set to 0 the greeting ends after the banner and commands run at once.
TEST_F(OmTerminalTest, WelcomeAsksForThePinOnlyWhenOneIsSet)
{
    const TcpServerSocket withPin = fake.Connect();
    terminal.Poll();
    const std::string welcome = "\r\n" + Str(OmBuildBanner(objects.context)) + "\r\n";
    EXPECT_EQ(fake.TakeSent(withPin), welcome + "Please enter PIN Code:\r\n");
    // Empty lines before login are no attempts and get no answer.
    EXPECT_EQ(Run(withPin, "\r\r\n"), "");
    // The first accepted client takes record and slot 0.
    EXPECT_FALSE(terminal.Slot(0).pinAccepted);

    objects.config.SetOmPin(0);
    const TcpServerSocket open = fake.Connect();
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(open), welcome);
    // Group 73 is unbuilt, so its reply shows the line reached the dispatcher instead of being
    // taken as a PIN.
    EXPECT_EQ(Run(open, "73\r"), "Unimplemented command\r\n");
    // A changed PIN leaves logged-in clients logged in.
    objects.config.SetOmPin(77);
    EXPECT_EQ(Run(open, "73\r"), "Unimplemented command\r\n");
}

// CR ends a line, so CR LF ends it once; LF is dropped wherever it appears, so LF alone ends
// nothing. Bytes from separate receives join into one line, and in "7\r73\r\n" the "7" is answered
// as invalid before 73 runs. After the closing line, the rest of the received bytes are discarded.
// Each case uses a new connection; the clients are then closed and the listener reopened, so the
// next case again lands in slot 0.
TEST_F(OmTerminalTest, LineAssembly)
{
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        std::string sent;
    };
    const Case cases[] = {
        { "split over segments", { "7", "3", "\r" }, "Unimplemented command\r\n" },
        { "CR LF", { "73\r\n" }, "Unimplemented command\r\n" },
        { "CR alone", { "73\r" }, "Unimplemented command\r\n" },
        { "LF alone ends nothing", { "73\n" }, "" },
        { "LF inside a line is dropped", { "7\n3\r" }, "Unimplemented command\r\n" },
        { "two lines in one segment", { "7\r73\r\n" }, "Invalid command\r\nUnimplemented command\r\n" },
        { "empty lines answer nothing", { "\r\r\n\r" }, "" },
        { "a comment answers nothing", { ";73\r" }, "" },
        { "nothing after the closing line runs", { "73\rA411-\r73\r" },
            "Unimplemented command\r\nConnection closed!!!\r\n" },
    };
    for (const Case& c : cases) {
        const TcpServerSocket socket = Connect();
        std::string sent;
        for (const std::string& segment : c.segments)
            sent += Run(socket, segment);
        // Both sides go through Visible, so they are compared in the same form.
        EXPECT_EQ(Visible(sent), Visible(c.sent)) << c.name;
        terminal.Server().CloseAll();
        // After CloseAll the test opens the listener again and asserts that it succeeds, because
        // the next Connect needs it.
        ASSERT_TRUE(terminal.Server().Open(0));
    }
}

// Both feeds arrive before a single Poll. The closing line's reply goes out, then the socket is
// closed and record 0 freed; the lines queued after it never run, not even on a later Poll.
TEST_F(OmTerminalTest, ClosingLineClosesAfterItsReply)
{
    const TcpServerSocket socket = Connect();
    fake.Feed(socket, "A411-\r73\r");
    fake.Feed(socket, "73\r");
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(socket), "Connection closed!!!\r\n");
    EXPECT_TRUE(fake[socket].closed);
    EXPECT_FALSE(terminal.Server().Client(0).IsConnected());
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(socket), "");
}

// The line is 2 + 198 = 200 characters plus CR. The first Poll receives 128 bytes with no CR, so
// the buffer is full at 128 and nothing is answered. The second Poll receives the other 73 bytes:
// characters past 128 are dropped and the CR dispatches the first 128, which begin with "73".
TEST_F(OmTerminalTest, LongLineIsCutAt128)
{
    const TcpServerSocket socket = Connect();
    const std::string line = "73" + std::string(198, 'x');
    // Two receives of at most 128 bytes carry the line.
    fake.Feed(socket, line + "\r");
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(socket), "");
    EXPECT_EQ(terminal.Slot(0).line.Length(), 128);
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(socket), "Unimplemented command\r\n");
    EXPECT_EQ(Str(terminal.CommandLine()), line.substr(0, 128));
}

// TerminateReply appends CR LF when the reply ends in neither CR nor LF, appends only LF after a
// trailing CR, and leaves a trailing LF alone. Text is cut to 4094 characters before the CR LF, so
// 4095 'a' become 4094 'a' plus CR LF, 4096 bytes. With 4095 'a' plus CR, the CR is cut along with
// the last 'a'; with 4095 'a' plus LF, the reply is kept whole.
TEST_F(OmTerminalTest, ReplyFraming)
{
    struct Case {
        std::string reply;
        std::string framed;
    };
    // Builds 100 lines of 49 'p' and a CR, 50 bytes each, 5000 in all; the cut at 4094 = 81 × 50 +
    // 44 falls 44 characters into a line, and the CRs inside the page stay bare.
    const std::string page5000 = [] {
        std::string page;
        while (page.size() < 5000)
            page += std::string(49, 'p') + "\r";
        return page;
    }();
    const Case cases[] = {
        { "text", "text\r\n" },
        { "line\r", "line\r\n" },
        { "line\r\n", "line\r\n" },
        { "line\n", "line\n" },
        { std::string(4094, 'a'), std::string(4094, 'a') + "\r\n" },
        { std::string(4095, 'a'), std::string(4094, 'a') + "\r\n" },
        { std::string(4094, 'a') + "\r", std::string(4094, 'a') + "\r\n" },
        { std::string(4095, 'a') + "\r", std::string(4094, 'a') + "\r\n" },
        { std::string(4095, 'a') + "\n", std::string(4095, 'a') + "\n" },
        { std::string(4096, 'a'), std::string(4094, 'a') + "\r\n" },
        { page5000, page5000.substr(0, 4094) + "\r\n" },
    };
    for (const Case& c : cases) {
        OmReply reply(c.reply.c_str());
        COmTerminal::TerminateReply(reply);
        EXPECT_EQ(Str(reply), c.framed) << "reply of " << c.reply.size();
    }
}

// Once kOmClientCount clients are connected, the next one is told that all connections are in use
// and is closed, and every earlier client keeps its record and still gets answers.
TEST_F(OmTerminalTest, SixthConnectionIsRefused)
{
    std::vector<TcpServerSocket> sockets;
    for (std::size_t i = 0; i < kOmClientCount; ++i)
        sockets.push_back(Connect());
    const TcpServerSocket sixth = fake.Connect();
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(sixth), "Error: All BSC connections in use\r\n");
    EXPECT_TRUE(fake[sixth].closed);
    for (std::size_t i = 0; i < kOmClientCount; ++i) {
        EXPECT_TRUE(terminal.Server().Client(i).IsConnected());
        EXPECT_EQ(Run(sockets[i], "73\r"), "Unimplemented command\r\n");
    }
}

// A receive error and a peer close on the same Poll both close the socket and free the record, so
// the next connection is placed in record 0 again.
TEST_F(OmTerminalTest, ReceiveFailureAndPeerCloseFreeTheRecord)
{
    const TcpServerSocket failing = Connect();
    const TcpServerSocket closing = Connect();
    fake[failing].receiveFails = true;
    fake[closing].peerClosed = true;
    terminal.Poll();
    EXPECT_FALSE(terminal.Server().Client(0).IsConnected());
    EXPECT_FALSE(terminal.Server().Client(1).IsConnected());
    EXPECT_TRUE(fake[failing].closed);
    EXPECT_TRUE(fake[closing].closed);
    // The freed record takes the next connection.
    const TcpServerSocket next = fake.Connect();
    terminal.Poll();
    EXPECT_EQ(terminal.Server().Client(0).Socket(), next);
}

// A client is sent "@\r\n" when more than kOmKeepAliveIdleMs have passed since its last activity.
// Received bytes count as activity even without a CR, as "x" shows, and so does a ping. Trace:
// busy is active at 5000; at kOmKeepAliveIdleMs, idle has been silent for exactly the limit and
// gets nothing; one ms later it is pinged and its activity is reset. A further kOmKeepAliveIdleMs
// later, busy is due but idle is not.
TEST_F(OmTerminalTest, KeepAlive)
{
    const TcpServerSocket idle = Connect(false);
    const TcpServerSocket busy = Connect(false);
    // Pins the starting activity to the current tick, the base from which every later
    // AdvanceMsTick is counted.
    ASSERT_EQ(terminal.Server().Client(0).LastActivity(), GetMsTick());
    AdvanceMsTick(5000);
    Run(busy, "x");
    AdvanceMsTick(kOmKeepAliveIdleMs - 5000);
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(idle), "") << "10,000 ms is not yet idle";
    AdvanceMsTick(1);
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(idle), "@\r\n");
    EXPECT_EQ(fake.TakeSent(busy), "") << "a client that sent something is not pinged";
    // Each further 10 s of silence brings one more ping.
    AdvanceMsTick(kOmKeepAliveIdleMs);
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(idle), "");
    EXPECT_EQ(fake.TakeSent(busy), "@\r\n");
    AdvanceMsTick(1);
    terminal.Poll();
    EXPECT_EQ(fake.TakeSent(idle), "@\r\n");

    // A full socket still counts as pinged; a failed ping closes the client.
    fake[idle].sendWouldBlock = true;
    // Each step moves past the idle limit, so a ping is due on that Poll; while sends would block,
    // the client stays connected.
    AdvanceMsTick(kOmKeepAliveIdleMs + 1);
    terminal.Poll();
    EXPECT_TRUE(terminal.Server().Client(0).IsConnected());
    fake[idle].sendWouldBlock = false;
    fake[idle].sendFails = true;
    AdvanceMsTick(kOmKeepAliveIdleMs + 1);
    terminal.Poll();
    EXPECT_FALSE(terminal.Server().Client(0).IsConnected());
}

// kOmConnectionWrongPinLimit wrong PINs on one connection close it. The loop spends one fewer, and
// each is answered with the connection left open; the last segment holds the final wrong PIN and
// then the right one, and the right one is never checked, so no welcome appears.
TEST_F(OmTerminalTest, ConnectionClosedAfterFiveWrongPins)
{
    const TcpServerSocket socket = Connect(false);
    for (std::uint32_t attempt = 1; attempt < kOmConnectionWrongPinLimit; ++attempt) {
        EXPECT_EQ(Run(socket, "1\r"), "Wrong PIN Code, please re-enter:\r\n");
        EXPECT_FALSE(fake[socket].closed);
    }
    // The last reply goes out, then the client is closed and nothing more runs.
    EXPECT_EQ(Run(socket, "1\r1234\r"), "Wrong PIN Code, please re-enter:\r\n");
    EXPECT_TRUE(fake[socket].closed);
    EXPECT_FALSE(terminal.Server().Client(0).IsConnected());
}

// Two connections from one address each spend the per-connection limit, one second apart. From the
// tick of the last failure the address is refused with nothing sent for kOmAddressBlockMs, so it
// is still refused at one ms less and admitted at exactly that time, where the correct PIN then
// logs in. Another address is greeted in the meantime.
TEST_F(OmTerminalTest, AddressRefusedAfterTenWrongPinsInTenMinutes)
{
    constexpr std::uint32_t attacker = 0x0A000001;
    constexpr std::uint32_t other = 0x0A000002;
    for (int connection = 0; connection < 2; ++connection) {
        const TcpServerSocket socket = Connect(false, attacker);
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt) {
            AdvanceMsTick(1000);
            Run(socket, "9\r");
        }
        EXPECT_TRUE(fake[socket].closed);
    }
    const TcpServerSocket refused = fake.Connect(attacker);
    terminal.Poll();
    EXPECT_TRUE(fake[refused].closed);
    EXPECT_EQ(fake.TakeSent(refused), "");
    // A refused connection is never given a record, so record 0, freed by the earlier closes,
    // stays unused.
    EXPECT_FALSE(terminal.Server().Client(0).IsConnected());

    // Other addresses are let in.
    const TcpServerSocket welcome = fake.Connect(other);
    terminal.Poll();
    EXPECT_FALSE(fake[welcome].closed);
    EXPECT_NE(fake.TakeSent(welcome), "");

    AdvanceMsTick(kOmAddressBlockMs - 1);
    const TcpServerSocket stillRefused = fake.Connect(attacker);
    terminal.Poll();
    EXPECT_TRUE(fake[stillRefused].closed);
    AdvanceMsTick(1);
    const TcpServerSocket again = fake.Connect(attacker);
    terminal.Poll();
    EXPECT_FALSE(fake[again].closed);
    fake.TakeSent(again);
    EXPECT_EQ(Run(again, "1234\r"), "Welcome to Korvalden API DLL!\r\n");
}

// RecordWrongPin returns whether the address is blocked after the failure is recorded. Ten
// failures younger than kOmAddressWindowMs block it, while a failure exactly one window old no
// longer counts: nine at 0 and one at the window's length leave only one in the window. In the
// sliding case, the failure at 0 expires when the tenth arrives at the window's length, leaving
// nine; the eleventh makes ten again.
TEST(OmLoginGuardTest, CountsWithinTheWindowOnly)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> gapsMs; // before each wrong PIN
        bool blocked;
    };
    const Case cases[] = {
        { "ten at once", std::vector<std::uint32_t>(10, 0), true },
        { "nine", std::vector<std::uint32_t>(9, 0), false },
        { "ten spread just inside the window", std::vector<std::uint32_t>(10, kOmAddressWindowMs / 10 - 1), true },
        { "ten with a window expiring in between", { 0, 0, 0, 0, 0, 0, 0, 0, 0, kOmAddressWindowMs }, false },
        // The window slides over the last ten failures.
        { "the first of ten has expired", { 0, kOmAddressWindowMs / 2, 0, 0, 0, 0, 0, 0, 0, kOmAddressWindowMs / 2 },
            false },
        { "one more and the last ten are within the window",
            { 0, kOmAddressWindowMs / 2, 0, 0, 0, 0, 0, 0, 0, kOmAddressWindowMs / 2, 0 }, true },
    };
    for (const Case& c : cases) {
        COmLoginGuard guard;
        std::uint32_t now = 0xFFFF0000u; // across the tick's wrap
        bool blocked = false;
        for (const std::uint32_t gap : c.gapsMs) {
            now += gap;
            blocked = guard.RecordWrongPin(7, now);
        }
        EXPECT_EQ(blocked, c.blocked) << c.name;
        EXPECT_EQ(guard.IsBlocked(7, now), c.blocked) << c.name;
        // Address 8 never failed, so the block belongs to address 7 only.
        EXPECT_FALSE(guard.IsBlocked(8, now)) << c.name;
    }
}

// Nine failures, then a login, then one more: had the login not cleared the count, this would be
// the tenth failure and would block. Many later addresses filling the table cannot evict a blocked
// entry.
TEST(OmLoginGuardTest, LoginForgetsFailuresAndFullTableKeepsBlocks)
{
    COmLoginGuard guard;
    for (int i = 0; i < 9; ++i)
        guard.RecordWrongPin(1, 0);
    guard.RecordLogin(1, 0);
    EXPECT_FALSE(guard.RecordWrongPin(1, 0));

    for (int i = 0; i < 10; ++i)
        guard.RecordWrongPin(2, 0);
    ASSERT_TRUE(guard.IsBlocked(2, 0));
    // Many other addresses do not push the blocked one out.
    for (std::uint32_t address = 100; address < 100 + 4 * kOmTrackedAddresses; ++address)
        guard.RecordWrongPin(address, 5);
    EXPECT_TRUE(guard.IsBlocked(2, 5));
}

// A connection opened before its address was blocked: the failures are put straight into the
// server's guard at the current tick. Its next line, although it is the right PIN, is answered as
// wrong, the connection is closed, and the slot stays logged out.
TEST_F(OmTerminalTest, AConnectionOfABlockedAddressIsAnsweredWrongWithoutComparing)
{
    constexpr std::uint32_t attacker = 0x0A000001;
    const TcpServerSocket earlier = Connect(false, attacker);
    // Blocked by wrong PINs on other connections since this one opened.
    for (std::uint32_t i = 0; i < kOmAddressWrongPinLimit; ++i)
        terminal.Server().LoginGuard().RecordWrongPin(attacker, GetMsTick());
    EXPECT_EQ(Run(earlier, "1234\r"), "Wrong PIN Code, please re-enter:\r\n");
    EXPECT_TRUE(fake[earlier].closed);
    EXPECT_FALSE(terminal.Slot(0).pinAccepted);
}

// Across all addresses, kOmAllWrongPinLimit compared wrong PINs inside the window reach the
// ceiling; attempts recorded with false are not counted. The failures come at one-second steps, so
// the ceiling holds until the first of them is one full window old: a window less 99 s less one ms
// after the last it still holds, and one ms later it is gone.
TEST(OmLoginGuardTest, TheCeilingCountsComparedWrongPinsOfAllAddressesInTheWindow)
{
    struct Case {
        const char* name;
        std::uint32_t compared;   // wrong PINs spread over ten addresses, 1 s apart
        std::uint32_t uncompared; // then these, answered without a comparison
        std::uint32_t laterMs;    // then the clock moves on by this
        bool reached;
    };
    const Case cases[] = {
        { "one short", kOmAllWrongPinLimit - 1, 0, 0, false },
        { "at the ceiling", kOmAllWrongPinLimit, 0, 0, true },
        { "attempts past it are not counted", kOmAllWrongPinLimit - 1, 50, 0, false },
        // The first of the hundred came 99 s before the last.
        { "until the first ages out", kOmAllWrongPinLimit, 0, kOmAddressWindowMs - 99 * 1000 - 1, true },
        { "the window moved on", kOmAllWrongPinLimit, 0, kOmAddressWindowMs - 99 * 1000, false },
    };
    for (const Case& c : cases) {
        COmLoginGuard guard;
        std::uint32_t now = 0xFFFF0000u;
        for (std::uint32_t i = 0; i < c.compared; ++i) {
            now += 1000;
            guard.RecordWrongPin(100 + i % 10, now);
        }
        for (std::uint32_t i = 0; i < c.uncompared; ++i)
            guard.RecordWrongPin(200 + i % 20, now, false);
        now += c.laterMs;
        EXPECT_EQ(guard.CeilingReached(now), c.reached) << c.name;
    }
}

// With every tracked entry holding a failure at 1000, a new address is refused, and a wrong PIN
// from an untracked address is reported as blocked. Address 7 already has one failure; eight more
// and then the tenth return true. The log gets one line for this whole full spell.
TEST(OmLoginGuardTest, ATableFullOfRecentFailuresRefusesNewAddressesAndForgetsNone)
{
    std::vector<std::string> log;
    SetLogObserver(
        [](void* context, const CBoundedString<128>& line) {
            static_cast<std::vector<std::string>*>(context)->push_back(Str(line));
        },
        &log);
    COmLoginGuard guard;
    for (std::uint32_t address = 1; address <= kOmTrackedAddresses; ++address)
        guard.RecordWrongPin(address, 1000);
    // This Admit is refused and, with the wrong PIN for 1001 below, adds no further log line, as
    // the check on log.size() shows.
    EXPECT_FALSE(guard.Admit(1000, 2000));
    EXPECT_TRUE(guard.RecordWrongPin(1001, 2000)) << "an address that cannot be tracked is treated as blocked";
    // The tracked ones keep their failures: nine more block each.
    for (int i = 0; i < 8; ++i)
        guard.RecordWrongPin(7, 3000);
    EXPECT_TRUE(guard.RecordWrongPin(7, 3000));
    EXPECT_EQ(log.size(), 1u) << "logged once while full";

    // Once their failures have aged, the entries make room, but the blocked
    // one; an address let in holds its place until its login times out.
    const std::uint32_t later = 1000 + kOmAddressWindowMs;
    for (std::uint32_t address = 2000; address < 2000 + kOmTrackedAddresses - 1; ++address)
        EXPECT_TRUE(guard.Admit(address, later)) << address;
    EXPECT_FALSE(guard.Admit(4000, later + 1));
    EXPECT_TRUE(guard.IsBlocked(7, later + 1));
    EXPECT_TRUE(guard.Admit(4000, later + kOmLoginTimeoutMs));
    // The observer is cleared before the local vector it points to goes out of scope.
    SetLogObserver(nullptr, nullptr);
    EXPECT_EQ(log.size(), 2u);
}

// Each Admit holds a place for one connection and each Release gives one back; an address with no
// failure leaves the table when its last connection is released, and a release for an address no
// longer tracked is accepted. One wrong PIN keeps the entry after release.
TEST(OmLoginGuardTest, AConnectionThatGoesWithoutAWrongPinLeavesNoEntry)
{
    COmLoginGuard guard;
    ASSERT_TRUE(guard.Admit(1, 0));
    ASSERT_TRUE(guard.Admit(1, 0));
    guard.Release(1, 5);
    EXPECT_EQ(guard.TrackedAddresses(), 1u) << "the second connection still holds the place";
    guard.Release(1, 6);
    EXPECT_EQ(guard.TrackedAddresses(), 0u);
    guard.Release(1, 7);

    ASSERT_TRUE(guard.Admit(2, 10));
    guard.RecordWrongPin(2, 11);
    guard.Release(2, 12);
    EXPECT_EQ(guard.TrackedAddresses(), 1u) << "a wrong PIN is remembered for the window";
}

// The known list keeps the last kOmKnownAddresses addresses that logged in, and the oldest is
// dropped first: logging 2 in again makes 3 the oldest, so address 100 drops 3. Logins add no
// tracked entries, so after address 4 is blocked and pushed out of the known list it is the one
// tracked address, and its block holds.
TEST(OmLoginGuardTest, TheLastAddressesThatLoggedInAreKnownAndKeepTheirBlocks)
{
    COmLoginGuard guard;
    for (std::uint32_t address = 1; address <= kOmKnownAddresses + 1; ++address)
        guard.RecordLogin(address, 0);
    EXPECT_FALSE(guard.IsKnown(1));
    for (std::uint32_t address = 2; address <= kOmKnownAddresses + 1; ++address)
        EXPECT_TRUE(guard.IsKnown(address)) << address;
    guard.RecordLogin(2, 0);
    guard.RecordLogin(100, 0);
    EXPECT_TRUE(guard.IsKnown(2)) << "a new login keeps an address";
    EXPECT_FALSE(guard.IsKnown(3));

    for (std::uint32_t i = 0; i < kOmAddressWrongPinLimit; ++i)
        guard.RecordWrongPin(4, 0);
    ASSERT_TRUE(guard.IsBlocked(4, 0));
    for (std::uint32_t address = 200; address < 200 + kOmKnownAddresses; ++address)
        guard.RecordLogin(address, 1);
    EXPECT_FALSE(guard.IsKnown(4));
    EXPECT_TRUE(guard.IsBlocked(4, 1)) << "pushed out of the known addresses, the block stays";
    EXPECT_EQ(guard.TrackedAddresses(), 1u);
}

// Fifty connections, each from a new address so the per-address count of one round does not refuse
// the next, each get up to 20 segments of 0 to 299 random bytes, including NULs, from a fixed
// seed. Feeding stops once the wrong-PIN limit closes the connection. Closing record 0 frees slot
// 0 for the next round.
TEST_F(OmTerminalTest, RandomBytesNeverCrashOrLogIn)
{
    std::mt19937 random(20091);
    for (int round = 0; round < 50; ++round) {
        const TcpServerSocket socket = Connect(false, 0x0B000000u + static_cast<std::uint32_t>(round));
        for (int segment = 0; segment < 20 && !fake[socket].closed; ++segment) {
            std::string bytes(random() % 300, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random() % 256);
            // No digits, so no attempt can be the PIN.
            for (char& c : bytes)
                if (c >= '0' && c <= '9')
                    c = 'x';
            Run(socket, bytes);
        }
        EXPECT_FALSE(terminal.Slot(0).pinAccepted);
        terminal.Server().Client(0).Close();
    }
}

// Appends each logged line to the vector passed as context.
void CollectLog(void* context, const CBoundedString<128>& line)
{
    static_cast<std::vector<std::string>*>(context)->push_back(Str(line));
}

// For each step of opening the listener, a failure makes Open return false. Bind, type-of-service
// and listen failures log their error number and then the general line, while create and
// non-blocking failures log only the general line. Every case gets a new fake and terminal but
// shares the objects.
TEST(OmTerminalOpenTest, EachFailedStepLogsItsLine)
{
    struct Case {
        TcpListenStep step;
        std::uint32_t error;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        { TcpListenStep::Create, 10024, { "==>Error open socket for OM Tcp" } },
        { TcpListenStep::Bind, 10048, { "==>OM TCP Bind error:  10048", "==>Error open socket for OM Tcp" } },
        { TcpListenStep::NonBlocking, 10022, { "==>Error open socket for OM Tcp" } },
        { TcpListenStep::TypeOfService, 10022,
            { "==>OM TCP TOS field setup error:  10022", "==>Error open socket for OM Tcp" } },
        { TcpListenStep::Listen, 10055, { "==>OM TCP Listen error:  10055", "==>Error open socket for OM Tcp" } },
    };
    COmObjects objects;
    for (const Case& c : cases) {
        CFakeTransport fake;
        fake.listenFailsAt = c.step;
        fake.listenError = c.error;
        COmTerminal terminal(objects.context, fake);
        std::vector<std::string> log;
        SetLogObserver(&CollectLog, &log);
        EXPECT_FALSE(terminal.Open());
        SetLogObserver(nullptr, nullptr);
        EXPECT_EQ(log, c.log);
        // Without a listener a poll does nothing, and closing is harmless.
        terminal.Poll();
        terminal.Close();
        EXPECT_FALSE(terminal.Server().IsListening());
    }
}

// The run covers an unknown group, the PIN itself, group 71 and 72 lines, a line setting a new OM
// PIN and the closing line, and none of them may write anything to the log.
TEST_F(OmTerminalTest, NoLineAndNoPinReachesTheLog)
{
    std::vector<std::string> log;
    SetLogObserver(&CollectLog, &log);
    const TcpServerSocket socket = Connect(false);
    Run(socket, "999\r1234\r71\r72/0/010.000.000.001/x\r71/OMPIN/0000000042\rA411-\r");
    SetLogObserver(nullptr, nullptr);
    EXPECT_TRUE(log.empty()) << log.front();
}

} // namespace
