// The pages under the running library, as an operator reads them over TCP
// while the library talks to the simulated gateway with its own task threads.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/om/TestSupport.h"
#include "tests/support/FreePort.h"
#include "tests/support/LoopbackConnect.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/RegisterAnswer.h"
#include "tools/gwsim/RegisterScript.h"

namespace {

// Upper bound for each wait on the library or on a reply; WaitFor polls within it.
constexpr std::uint32_t kWaitMs = 20000;
// The link takes one register message per pass of its task.
constexpr std::uint32_t kDownloadWaitMs = 180000;
constexpr std::uint16_t kOmCommandType = 80;
// What the terminal sends after an idle minute; Command skips it before the real reply.
constexpr const char* kKeepAlive = "@\r\n";

// Polls the condition every 20 ms until it holds or the wait runs out, then evaluates it once
// more. A condition met at the deadline therefore still counts. Conditions here send commands or
// pump messages, so each call has effects.
template <typename Condition> bool WaitFor(Condition condition, std::uint32_t waitMs = kWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return condition();
}

// An operator's terminal program: one line out, the reply (up to its CR LF) in.
class COperator {
public:
    // Connects to the OM port over loopback. A failed connect fails the test but leaves m_fd
    // negative.
    explicit COperator(std::uint16_t port)
    {
        m_fd = ConnectLoopback(port);
        EXPECT_GE(m_fd, 0);
    }
    ~COperator() { ::close(m_fd); }

    // The welcome: CR LF, the banner, CR LF.
    std::string Welcome() { return ReceiveReply(true); }

    std::string Command(const std::string& line)
    {
        const std::string bytes = line + "\r";
        // The terminal ends a line at CR. MSG_NOSIGNAL keeps a peer that has closed from raising
        // SIGPIPE in the test process.
        EXPECT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        // A keep-alive of an idle minute is no reply.
        std::string reply = ReceiveReply(false);
        // Strips each keep-alive at the head of the reply; if nothing else had arrived, it reads
        // again for the real reply.
        while (reply.rfind(kKeepAlive, 0) == 0) {
            reply.erase(0, std::strlen(kKeepAlive));
            if (reply.empty())
                reply = ReceiveReply(false);
        }
        return reply;
    }

private:
    // Reads until the received bytes end in CR LF. The welcome starts with its own CR LF, so for
    // it a CR LF at position 0 alone does not end the read.
    std::string ReceiveReply(bool welcome)
    {
        return ReceiveUntil(m_fd, std::chrono::milliseconds(kWaitMs), [welcome](const std::string& received) {
            const std::size_t end = received.rfind("\r\n");
            return end != std::string::npos && end + 2 == received.size() && (!welcome || end > 0);
        });
    }

    int m_fd = -1;
};

class PagesOverTcp : public ::testing::Test {
protected:
    // Runs in a fresh folder as the current directory, so the library reads and writes its
    // Config.txt there. The simulator is started first so its port is known for AddGateway.
    void SetUp() override
    {
        char pattern[] = "/tmp/korvalden-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_EQ(sim.Start(), 0);
        simPort = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
        // A free port for the terminal, written as five digits into the OMPORT line below.
        omPort = FreePort();
        char port[8];
        std::snprintf(port, sizeof(port), "%05u", omPort);
        // The gateway selection outlives a shut-down within the process: the
        // file gives it back to the automatic choice that each test expects.
        std::ofstream("Config.txt", std::ios::binary)
            << "71/OMPORT/" << port << "\r71/OMPIN/0000000000\r71/TSI/0262:00007:00003003\r71/PIN/815\r01/A\r";
        // The simulator's PIN matches the 815 in Config.txt. Node 42 with BSC index 1 shows as
        // "042 [BSC2]" on the pages.
        sim.With([](gwsim::CGatewaySimulator& s) {
            s.GetScript().pin = 815;
            s.GetScript().node.nodeNumber = 42;
            s.GetScript().node.bscIndex = 1;
            s.GetScript().node.nodeDescription = "Harbour";
            return 0;
        });
    }
    void TearDown() override
    {
        // The library is shut down before the simulator is checked, so none of its tasks still
        // talks to the simulator. The earlier folder is then restored and the temporary one
        // removed.
        KorvaldenApiShutdown();
        sim.With([](gwsim::CGatewaySimulator& s) {
            EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
            return 0;
        });
        sim.Stop();
        ASSERT_EQ(chdir(previous), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Points gateway entry index at the simulator on 127.0.0.1. The description is copied without
    // its NUL and counted by length.
    void AddGateway(std::uint32_t index, const char* description)
    {
        ConfigGatewayParameters gateway {};
        gateway.ipv4 = 0x7F000001;
        gateway.port = simPort;
        gateway.description.capacity = 24;
        gateway.description.length = static_cast<std::uint16_t>(std::strlen(description));
        std::memcpy(gateway.description.text, description, gateway.description.length);
        ASSERT_EQ(ConfigSetGatewayParameters(index, gateway), 0);
    }

    // The number of connections the simulator has accepted; a rise tells a new link from the old
    // one still reported.
    std::uint32_t Accepted()
    {
        return sim.With([](gwsim::CGatewaySimulator& s) { return s.Accepted(); });
    }

    gwsim::CSimulatorThread sim;
    std::uint16_t simPort = 0;
    std::uint16_t omPort = 0;
    std::string folder;
    char previous[4096] = {};
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(PagesOverTcp, BannerAndGatewayPageFollowTheLinkReconnectAndForcedGateway)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    {
        // An operator connecting before any gateway is set sees "Not connected" and an empty
        // last-command page. The gateways are then added while the library runs.
        COperator early(omPort);
        const std::string welcome = early.Welcome();
        EXPECT_TRUE(Contains(welcome, "ID..........:  262:7:3003\rGateway Node:  Not connected!\rDLL Version.:  "))
            << welcome;
        EXPECT_TRUE(Contains(early.Command("01"), "State..........:  Searching"));
        EXPECT_EQ(early.Command("51/D"),
            "********** Last Command to Gateway **********\rAPI command:  \rDate/Time..:  2000-00-00 00:00:00\r\n")
            << "nothing put yet";
    }
    AddGateway(0, "GW-A");
    AddGateway(1, "GW-B");
    AddGateway(5, "GW-F");

    COperator op(omPort);
    op.Welcome();
    // Command runs anew on each poll, so the page is read again until the link reports Connected.
    ASSERT_TRUE(WaitFor([&] { return Contains(op.Command("01"), "State..........:  Connected"); }));
    const std::string page = op.Command("01");
    EXPECT_TRUE(Contains(page, "Gateway Number.:  0 ")) << page;
    const std::size_t since = page.find("Connected since:  ");
    ASSERT_NE(since, std::string::npos) << page;
    // The 27 characters after the label: a 19-character date and time, then 8 blanks of padding.
    const std::string time = page.substr(since + 18, 27);
    EXPECT_EQ(time.size(), 27u);
    // Picks the characters at 4, 7, 10, 13 and 16 and the last eight. For a value shaped like
    // YYYY-MM-DD hh:mm:ss plus padding, these give "-", "-", " ", ":", ":" and eight blanks.
    EXPECT_EQ(time.substr(4, 1) + time.substr(7, 1) + time.substr(10, 1) + time.substr(13, 1) + time.substr(16, 1)
            + time.substr(19),
        "-- ::        ")
        << "a local date and time, padded: " << page;
    EXPECT_TRUE(Contains(page, "Description....:  GW-A ")) << page;
    EXPECT_TRUE(Contains(page, "Node Number....:  042 [BSC2] ")) << page;
    EXPECT_TRUE(Contains(page, "Description....:  Harbour ")) << page;
    EXPECT_TRUE(Contains(page, "TSI............:  262:7:3003 ")) << page;
    // A new client's welcome carries the same node number and description as the page.
    EXPECT_TRUE(Contains(COperator(omPort).Welcome(), "Gateway Node:  042 [BSC2]\rNode Descr..:  Harbour\r"));
    EXPECT_TRUE(Contains(op.Command("01/L"), "0:  127.000.000.001  GW-A                      OK Connected"));

    // Automatic selection goes on with the entry after the current one.
    EXPECT_EQ(op.Command("01/+"), "Gateway reconnect requested!\r\n");
    // From gateway 0 the reconnect moves to 1. Requiring a second accepted connection keeps the
    // old link, still reported, from satisfying the wait.
    ASSERT_TRUE(WaitFor([&] {
        const std::string p = op.Command("01");
        return Accepted() == 2 && Contains(p, "State..........:  Connected") && Contains(p, "Gateway Number.:  1 ");
    }));

    EXPECT_EQ(op.Command("01/5"), "Gateway select:  5 Forced\r\n");
    // Forcing gateway 5 skips the entries in between; a third accepted connection marks the
    // switch.
    ASSERT_TRUE(WaitFor([&] {
        const std::string p = op.Command("01");
        return Accepted() == 3 && Contains(p, "State..........:  Connected") && Contains(p, "Gateway Number.:  5 ");
    }));
    const std::string forced = op.Command("01");
    EXPECT_TRUE(Contains(forced, "Gateway select.:  Forced ")) << forced;
    EXPECT_TRUE(Contains(forced, "Description....:  GW-F ")) << forced;
}

// The value of one column of a row of the CPU page.
std::string CpuValue(const std::string& page, const std::string& row, int column)
{
    // Values follow the row label in 10-character columns, column 0 first. A missing row gives a
    // text that no check accepts.
    const std::size_t at = page.find(row);
    if (at == std::string::npos)
        return "(no row)";
    return page.substr(at + row.size() + 10 * column, 10);
}

TEST_F(PagesOverTcp, LoadPageShowsStatisticsThatMove)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    COperator op(omPort);
    op.Welcome();
    // 66/T is read now and again after the wait; a different text shows that the tick count moves.
    const std::string firstTick = op.Command("66/T");
    // The averages change once per window of 200 high-priority runs (1 s);
    // the first window holds the first period, measured from nothing.
    std::string page;
    // Polls until a full window has replaced the first one measured from nothing, giving a delta
    // in a plausible range.
    ASSERT_TRUE(WaitFor([&] {
        page = op.Command("66");
        const double delta = std::atof(CpuValue(page, "HP Task delta [5ms]:", 1).c_str());
        return delta > 50.0 && delta < 200.0;
    })) << page;
    EXPECT_NE(op.Command("66/T"), firstTick);

    // 66/C clears column 3 of each row to 0.00%, while column 1 keeps its measured value.
    const std::string cleared = op.Command("66/C");
    for (const char* row :
        { "HP Task delta [5ms]:", "HP Task load [5ms].:", "MP Task load [5ms].:", "LP Task load [10ms]:" })
        EXPECT_EQ(CpuValue(cleared, row, 3), "     0.00%") << cleared;
    EXPECT_NE(CpuValue(cleared, "HP Task delta [5ms]:", 1), "     0.00%") << "only the peak hold is cleared";
}

TEST_F(PagesOverTcp, PassThroughLinesReachTheGatewayInOrderAndThePageMasksThePin)
{
    AddGateway(0, "GW-A");
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    COperator op(omPort);
    op.Welcome();
    ASSERT_TRUE(WaitFor([&] { return Contains(op.Command("01"), "State..........:  Connected"); }));

    const std::string lines[] = { "21/0005/DESCR/First", "21/0005/DESCR/Second", "22/00005001/PINCODE/4711" };
    // Each line is acknowledged by the terminal before the next one is sent, so the queue receives
    // them in this order.
    for (const std::string& line : lines)
        EXPECT_EQ(op.Command("51/" + line), "Command sent to Gateway\r\n");
    // Waits in the simulator's thread until three command frames have arrived, then checks that
    // there are exactly three, in order.
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(kOmCommandType) >= 3; }, kWaitMs));
    sim.With([&](gwsim::CGatewaySimulator& s) {
        const auto frames = s.ReceivedOfType(kOmCommandType);
        EXPECT_EQ(frames.size(), 3u);
        for (std::size_t i = 0; i < frames.size() && i < 3; ++i) {
            const auto& p = frames[i].payload;
            // The line's text starts at byte 4 of the frame's payload and carries the PIN
            // unmasked.
            EXPECT_EQ(std::string(p.begin() + 4, p.end()), lines[i]) << "the gateway receives the full line";
        }
        return 0;
    });
    const std::string page = op.Command("51/D");
    EXPECT_TRUE(Contains(page, "API command:  22/00005001/PINCODE/********\rDate/Time..:  ")) << page;
    // Only the page masks the PIN: 4711 appears nowhere on it.
    EXPECT_FALSE(Contains(page, "4711")) << page;
}

// The first line of a reply.
std::string Head(const std::string& reply)
{
    // The text up to the first CR, or the whole reply when it has none.
    return reply.substr(0, reply.find('\r'));
}

// An operator browses while the simulator sends a register, paced as a
// gateway sends it, and after it has come whole. Organizations and profiles
// fill their tables; the SSIs are a tenth of the table, as the link takes
// one register message per pass and the walks cover the whole key spaces
// whatever the number of records.
TEST_F(PagesOverTcp, BrowsingDuringAndAfterARegisterDownload)
{
    constexpr std::uint16_t kRegisterAckType = 79;
    constexpr std::uint32_t kSsis = 1000;
    // Generator counts for organizations, profiles and SSIs. The 3000 + 200 below is all 1000
    // organizations and 2000 profiles, then 200 SSIs.
    gwsim::CRegisterFeeder feeder(gwsim::GeneratedRegister({ 1000, 2000, kSsis }));
    sim.With([&](gwsim::CGatewaySimulator& s) {
        feeder.Attach(s);
        return 0;
    });
    AddGateway(0, "GW-A");
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    COperator op(omPort);
    op.Welcome();
    // The number of messages in the whole download, the completion included.
    const std::size_t total = feeder.Download().size();
    auto acknowledged
        = [&] { return sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(kRegisterAckType); }); };
    // Feeds until the library has acknowledged count register messages.
    auto feedUntil = [&](std::size_t count) {
        // Each poll pumps at most 64 messages to the library, then counts its acknowledgements.
        // The long wait allows for one register message per pass of the link's task.
        return WaitFor(
            [&] {
                sim.With([&](gwsim::CGatewaySimulator& s) { return feeder.Pump(s, 64); });
                return acknowledged() >= count;
            },
            kDownloadWaitMs);
    };

    // Organizations, profiles and the first SSIs are in; the rest is not.
    ASSERT_TRUE(feedUntil(3000 + 200));
    // Pages 21 and 22 refuse while the download is in progress, even with a subcommand, while 26,
    // 24 and 23 answer from what is already in.
    for (const char* line : { "21", "21/F", "22/F", "22/L", "22/00001000/REG" })
        EXPECT_EQ(op.Command(line), "Subscriber Register download in progress!\r\n") << line;
    EXPECT_EQ(Head(op.Command("26/F")), "*************** Organization=000 ****************");
    EXPECT_EQ(Head(op.Command("26/-")), "First Organization reached!");
    // Lists 30 organizations back from 999: 999 - 29 = 970 heads the list.
    EXPECT_EQ(Head(op.Command("26/L/999/-29/30")), "*********** Organization: 970 ***********");
    EXPECT_EQ(Head(op.Command("24/F")), "*************** SSI=00001000 ***************");
    const std::string users = op.Command("23/LF");
    EXPECT_EQ(Head(users), "****************************** User Number: 0000000 ******************************");
    EXPECT_TRUE(Contains(users, "\r00002597  Group ")) << Visible(users);

    ASSERT_TRUE(feedUntil(total));
    // Even with every message acknowledged, the profile page only answers once the library has
    // finished the download, so it is polled.
    ASSERT_TRUE(
        WaitFor([&] { return Head(op.Command("21/F")) == "***************** Profile=0000 ******************"; }));
    EXPECT_EQ(Head(op.Command("21/-")), "First Profile reached!");
    EXPECT_EQ(Head(op.Command("22/F")), "*************** SSI=00001000 ***************");
    EXPECT_EQ(Head(op.Command("22/-")), "First SSI reached!");
    const std::string first = op.Command("22/L");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\r'), 33) << "title, header and 30 lines";
    EXPECT_TRUE(Contains(first, "\r00001000  Mobile     SSI 1000 ")) << first;
    // 22/L+ moves the list on by one page.
    EXPECT_EQ(Head(op.Command("22/L+")),
        "********************************* SSI: 00048910 **********************************");
    auto eight = [](std::uint32_t ssi) {
        const std::string digits = std::to_string(ssi);
        return std::string(8 - digits.size(), '0') + digits;
    };
    // The highest generated SSI, zero-padded to eight digits as the pages show it.
    const std::string last = eight(gwsim::GeneratedSsi(kSsis - 1));
    EXPECT_EQ(Head(op.Command("22/" + last)), "*************** SSI=" + last + " ***************");
    // Past the last SSI the cursor stays put and the reply says so.
    EXPECT_EQ(op.Command("22/+"), "Last SSI reached!\r\n");
    EXPECT_EQ(
        Head(op.Command("22/-")), "*************** SSI=" + eight(gwsim::GeneratedSsi(kSsis - 2)) + " ***************");
    // An SSI number not in the register gives a one-line reply. The 22/- that follows steps back
    // from that number to the last SSI below it.
    EXPECT_EQ(op.Command("22/16777215"), "SSI=16777215 not setup!\r\n");
    EXPECT_EQ(Head(op.Command("22/-")), "*************** SSI=" + last + " ***************");
    EXPECT_EQ(Head(op.Command("22/00001000/REG")), "********** SSI=00001000 Registration **********");
    EXPECT_EQ(Head(op.Command("23/F")), "*************** SSI=00002597 ***************");
    // A count of 51 is refused while 50 is taken. From 990, the list stops at 999: ten rows under
    // three heading lines.
    EXPECT_EQ(Head(op.Command("26/L/999/+00/51")), "Invalid parameter");
    const std::string organizations = op.Command("26/L/990/+00/50");
    EXPECT_EQ(std::count(organizations.begin(), organizations.end(), '\r'), 13) << "three heading lines, 990 to 999";
}

// A gateway whose node and user descriptions and register texts carry CR,
// LF, escape sequences, NUL and DEL: the banner every client gets before it
// logs in, the gateway page, an SSI page and the SSI list show blanks in
// their place and keep their framing.
TEST_F(PagesOverTcp, GatewayTextsReachTheScreenAsBlanks)
{
    using namespace gwsim;
    using namespace std::string_literals;
    sim.With([](CGatewaySimulator& s) {
        // The node information's texts end at their first NUL.
        s.GetScript().node.nodeDescription = "Harbour\r\n\x1b[2J\x7F!";
        s.GetScript().node.userDescription = "Op\x1b]0;x\x07\rDesk";
        return 0;
    });
    // The car's text carries LF, ESC and CR. The group's text holds a complete change line after a
    // CR LF, and it must reach the screen as text only.
    Bytes car = SsiRecordBytes(1234, SSI_KIND_MOBILE, 5, 1234567, 0, "Car\n3\x1b[2J\rX");
    Bytes group = SsiRecordBytes(4001, SSI_KIND_GROUP, 5, 2000001, 0, "Fire\r\n22/00001234/DEL"s);
    // The s suffix keeps the NUL inside the string. The literal is split so that c is not read as
    // part of the \x1b escape.
    const std::string groupText = "G\0T\x7F\x1b"
                                  "c"s;
    // The group record is patched in place so that it carries groupText, with its NUL, DEL and
    // ESC.
    group[20] = 16;
    group[22] = static_cast<std::uint8_t>(groupText.size());
    std::copy(groupText.begin(), groupText.end(), group.begin() + 24);
    const std::vector<Bytes> download {
        RegisterDataPayload(RegisterKind::DownloadRecord,
            RegisterPut(RegisterType::Organization, 1, OrganizationRecordBytes(1, "Port\r\n\0\x7F"s + "End"))),
        RegisterDataPayload(RegisterKind::DownloadRecord,
            RegisterPut(RegisterType::Profile, 5, ProfileRecordBytes(5, 1, "Pro\x1b[Hfile"))),
        RegisterDataPayload(RegisterKind::DownloadRecord, RegisterPut(RegisterType::Ssi, 1234, car)),
        RegisterDataPayload(RegisterKind::DownloadRecord, RegisterPut(RegisterType::Ssi, 4001, group)),
        RegisterDataPayload(RegisterKind::DownloadComplete, {}),
    };
    CRegisterFeeder feeder(download);
    sim.With([&](CGatewaySimulator& s) {
        feeder.Attach(s);
        return 0;
    });
    AddGateway(0, "GW-A");
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    COperator op(omPort);
    op.Welcome();
    // Pumps eight messages per poll until the SSI page starts at 1234, which page 22 only shows
    // after the download.
    ASSERT_TRUE(WaitFor([&] {
        sim.With([&](CGatewaySimulator& s) { return feeder.Pump(s, 8); });
        return Head(op.Command("22/F")) == "*************** SSI=00001234 ***************";
    }));

    // A fresh client's welcome also carries the node and user descriptions, so the same blanking
    // applies before login.
    ExpectGolden("peer-welcome-over-tcp.txt", COperator(omPort).Welcome());
    ExpectGolden("peer-banner-over-tcp.txt", op.Command("00"));
    std::string status = op.Command("01");
    const std::size_t since = status.find("Connected since:  ");
    ASSERT_NE(since, std::string::npos) << Visible(status);
    // The connection time and the simulator's port change between runs, so both are replaced with
    // fixed text before the golden compare.
    status.replace(since + 18, 19, "YYYY-MM-DD hh:mm:ss");
    const std::string port = "127.0.0.1:" + std::to_string(simPort);
    ASSERT_NE(status.find(port), std::string::npos) << Visible(status);
    status.replace(status.find(port), port.size(), "127.0.0.1:ppppp");
    ExpectGolden("peer-gateway-status-over-tcp.txt", status);
    ExpectGolden("peer-ssi-over-tcp.txt", op.Command("22/00001234"));
    ExpectGolden("peer-ssi-group-over-tcp.txt", op.Command("22/00004001"));
    ExpectGolden("peer-ssi-list-over-tcp.txt", op.Command("22/LF"));
    // A command sent after the goldens still gets one clean reply of its own, so no control byte
    // put the replies out of step.
    EXPECT_EQ(op.Command("22/00001234/BLOCK/+"), "Invalid Own Subscriber!\r\n") << "the framing held";
}

// Change lines reach the gateway exactly as typed and in order, and the
// gateway's updates come back to the pages.
TEST_F(PagesOverTcp, ChangeLinesReachTheGatewayAndTheirUpdatesComeBack)
{
    using namespace gwsim;
    Bytes organization = OrganizationRecordBytes(1, "Harbour");
    organization[36] = 0x0F; // SSIs 0 to 3,855
    organization[58] = 20;   // profiles 0 to 20
    Bytes own = SsiRecordBytes(3003, SSI_KIND_APPLICATION, 5, 0, 0, "Operator");
    own[18] = 2; // may change the register
    const std::vector<Bytes> download {
        RegisterDataPayload(RegisterKind::DownloadRecord, RegisterPut(RegisterType::Organization, 1, organization)),
        RegisterDataPayload(
            RegisterKind::DownloadRecord, RegisterPut(RegisterType::Profile, 5, ProfileRecordBytes(5, 1, "Patrol"))),
        RegisterDataPayload(
            RegisterKind::DownloadRecord, RegisterPut(RegisterType::Profile, 8, ProfileRecordBytes(8, 1, "Spare"))),
        RegisterDataPayload(
            RegisterKind::DownloadRecord, RegisterPut(RegisterType::Profile, 9, ProfileRecordBytes(9, 1, "Unused"))),
        RegisterDataPayload(RegisterKind::DownloadRecord, RegisterPut(RegisterType::Ssi, 3003, own)),
        RegisterDataPayload(RegisterKind::DownloadRecord,
            RegisterPut(RegisterType::Ssi, 1234, SsiRecordBytes(1234, SSI_KIND_MOBILE, 5, 0, 0, "Car"))),
        RegisterDataPayload(RegisterKind::DownloadComplete, {}),
    };
    CRegisterFeeder feeder(download);
    // The feeder sends the download, and the answer replies to the change lines with the register
    // updates that the pages then show.
    CRegisterAnswer answer(download);
    sim.With([&](CGatewaySimulator& s) {
        feeder.Attach(s);
        answer.Attach(s);
        return 0;
    });
    AddGateway(0, "GW-A");
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    COperator op(omPort);
    op.Welcome();
    ASSERT_TRUE(WaitFor([&] {
        sim.With([&](CGatewaySimulator& s) { return feeder.Pump(s, 8); });
        return Head(op.Command("22/F")) == "*************** SSI=00001234 ***************";
    }));

    // Three key fields of 20, 32 and 32 characters.
    const std::string keys = std::string(20, 'A') + "/" + std::string(32, 'B') + "/" + std::string(32, 'C');
    const std::vector<std::string> lines { "22/00001234/DESCR/Renamed car", "22/00001234/BLOCK/+",
        "22/00001234/SECSET/E/" + keys, "21/0008/ADD/Reserve", "21/0009/DEL" };
    for (const std::string& line : lines) {
        EXPECT_EQ(op.Command(line), "Command sent to Gateway\r\n") << line;
        // Right after the SECSET line, the last-command page shows all three keys masked, while
        // the gateway receives them whole.
        if (Contains(line, "SECSET")) {
            const std::string page = op.Command("51/D");
            EXPECT_TRUE(Contains(page, "API command:  22/00001234/SECSET/E/********/********/********\r")) << page;
        }
    }
    // Waits until all five change lines have arrived, then checks them in the order typed, each
    // after byte 4 of its payload.
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(kOmCommandType) >= 5; }, kWaitMs));
    sim.With([&](CGatewaySimulator& s) {
        const auto frames = s.ReceivedOfType(kOmCommandType);
        EXPECT_EQ(frames.size(), lines.size());
        for (std::size_t i = 0; i < frames.size() && i < lines.size(); ++i)
            EXPECT_EQ(std::string(frames[i].payload.begin() + 4, frames[i].payload.end()), lines[i]);
        return 0;
    });
    const std::string last = op.Command("51/D");
    // A line without a secret shows on the page exactly as sent.
    EXPECT_TRUE(Contains(last, "API command:  21/0009/DEL\r")) << last;

    // The update comes back some time after the line is acknowledged, so the page is polled until
    // it shows the block.
    ASSERT_TRUE(WaitFor([&] { return Contains(op.Command("22/00001234"), "Blocked...........:  Yes"); }));
    EXPECT_TRUE(Contains(op.Command("22/00001234"), "Description.......:  Renamed car\r"));
    EXPECT_TRUE(Contains(op.Command("21/0008"), "Description..........:  Reserve\r"));
    // The deletion of profile 9 also arrives later; the page then reports it as not configured.
    ASSERT_TRUE(WaitFor([&] { return op.Command("21/0009") == "Profile not configured!\r\n"; }));
    // The list heading still names 0009, the profile last asked for, although it is gone.
    EXPECT_EQ(Head(op.Command("21/L")), "**************************** Profile: 0009 *****************************");

    EXPECT_EQ(op.Command("22/00001234/DEL"), "Command sent to Gateway\r\n");
    ASSERT_TRUE(WaitFor([&] { return op.Command("22/00001234") == "SSI=00001234 not setup!\r\n"; }));
    // After the deletion, the first SSI in the register is the own application SSI 3003.
    EXPECT_EQ(Head(op.Command("22/F")), "*************** SSI=00003003 ***************");
}

} // namespace
