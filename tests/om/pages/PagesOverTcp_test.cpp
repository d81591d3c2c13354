// The pages under the running library, as an operator reads them over TCP
// while the library talks to the simulated gateway with its own task threads.
#include "KorvaldenApi.h"

#include <gtest/gtest.h>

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

namespace {

constexpr std::uint32_t kWaitMs = 20000;
constexpr std::uint16_t kOmCommandType = 80;

template <typename Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return condition();
}

// An operator's terminal program: one line out, the reply (up to its CR LF) in.
class COperator {
public:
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
        EXPECT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        return ReceiveReply(false);
    }

private:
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
    void SetUp() override
    {
        char pattern[] = "/tmp/korvalden-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_EQ(sim.Start(), 0);
        simPort = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
        omPort = FreePort();
        char port[8];
        std::snprintf(port, sizeof(port), "%05u", omPort);
        // The gateway selection outlives a shut-down within the process: the
        // file gives it back to the automatic choice that each test expects.
        std::ofstream("Config.txt", std::ios::binary)
            << "71/OMPORT/" << port << "\r71/OMPIN/0000000000\r71/TSI/0262:00007:00003003\r71/PIN/815\r01/A\r";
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
        KorvaldenApiShutdown();
        sim.With([](gwsim::CGatewaySimulator& s) {
            EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
            return 0;
        });
        sim.Stop();
        ASSERT_EQ(chdir(previous), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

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
    ASSERT_TRUE(WaitFor([&] { return Contains(op.Command("01"), "State..........:  Connected"); }));
    const std::string page = op.Command("01");
    EXPECT_TRUE(Contains(page, "Gateway Number.:  0 ")) << page;
    const std::size_t since = page.find("Connected since:  ");
    ASSERT_NE(since, std::string::npos) << page;
    const std::string time = page.substr(since + 18, 27);
    EXPECT_EQ(time.size(), 27u);
    EXPECT_EQ(time.substr(4, 1) + time.substr(7, 1) + time.substr(10, 1) + time.substr(13, 1) + time.substr(16, 1)
            + time.substr(19),
        "-- ::        ")
        << "a local date and time, padded: " << page;
    EXPECT_TRUE(Contains(page, "Description....:  GW-A ")) << page;
    EXPECT_TRUE(Contains(page, "Node Number....:  042 [BSC2] ")) << page;
    EXPECT_TRUE(Contains(page, "Description....:  Harbour ")) << page;
    EXPECT_TRUE(Contains(page, "TSI............:  262:7:3003 ")) << page;
    EXPECT_TRUE(Contains(COperator(omPort).Welcome(), "Gateway Node:  042 [BSC2]\rNode Descr..:  Harbour\r"));
    EXPECT_TRUE(Contains(op.Command("01/L"), "0:  127.000.000.001  GW-A                      OK Connected"));

    // Automatic selection goes on with the entry after the current one.
    EXPECT_EQ(op.Command("01/+"), "Gateway reconnect requested!\r\n");
    ASSERT_TRUE(WaitFor([&] {
        const std::string p = op.Command("01");
        return Accepted() == 2 && Contains(p, "State..........:  Connected") && Contains(p, "Gateway Number.:  1 ");
    }));

    EXPECT_EQ(op.Command("01/5"), "Gateway select:  5 Forced\r\n");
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
    const std::string firstTick = op.Command("66/T");
    // The averages change once per window of 200 high-priority runs (1 s);
    // the first window holds the first period, measured from nothing.
    std::string page;
    ASSERT_TRUE(WaitFor([&] {
        page = op.Command("66");
        const double delta = std::atof(CpuValue(page, "HP Task delta [5ms]:", 1).c_str());
        return delta > 50.0 && delta < 200.0;
    })) << page;
    EXPECT_NE(op.Command("66/T"), firstTick);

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
    for (const std::string& line : lines)
        EXPECT_EQ(op.Command("51/" + line), "Command sent to Gateway\r\n");
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(kOmCommandType) >= 3; }, kWaitMs));
    sim.With([&](gwsim::CGatewaySimulator& s) {
        const auto frames = s.ReceivedOfType(kOmCommandType);
        EXPECT_EQ(frames.size(), 3u);
        for (std::size_t i = 0; i < frames.size() && i < 3; ++i) {
            const auto& p = frames[i].payload;
            EXPECT_EQ(std::string(p.begin() + 4, p.end()), lines[i]) << "the gateway receives the full line";
        }
        return 0;
    });
    const std::string page = op.Command("51/D");
    EXPECT_TRUE(Contains(page, "API command:  22/00005001/PINCODE/********\rDate/Time..:  ")) << page;
    EXPECT_FALSE(Contains(page, "4711")) << page;
}

} // namespace
