// End to end: the real velquist program and its library in a temporary
// working folder, registered on the gateway simulator, with messages sent
// by the simulated network ending up as rows of the database.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/service/FakeInbox.h"
#include "tests/service/ProgramRunner.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/SdsNetwork.h"

#ifdef VELQUIST_PROGRAM_PATH

namespace {

constexpr std::uint32_t kWaitMs = 30000;

std::vector<std::uint8_t> Text(const std::string& latin1)
{
    const std::string bytes = "\x01" + latin1;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class VelquistEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gateway port is not part of Config.txt, so the simulator takes
        // the library's default port on a loopback address of its own.
        const unsigned pid = static_cast<unsigned>(getpid());
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            const unsigned b = 1 + (pid + attempt) % 250, c = 1 + (pid / 250 + attempt) % 250;
            address = 0x7F000001u | (b << 16) | (c << 8);
            if (sim.Start(42380, address) == 0)
                break;
            address = 0;
        }
        ASSERT_NE(address, 0u);
        sim.With([this](gwsim::CGatewaySimulator& s) {
            s.GetScript().pin = 4711;
            s.GetScript().assignedSsi = 1001;
            s.GetScript().assignedMnc = 1;
            s.GetScript().assignedMcc = 262;
            sds = std::make_unique<gwsim::CSdsNetwork>(s);
            sds->terminal = { 1001, 1, 262 };
            calls = std::make_unique<gwsim::CCallNetwork>(s);
            return 0;
        });
        char gateway[64];
        std::snprintf(gateway, sizeof(gateway), "72/0/127.%03u.%03u.001/simulator\r\n", (address >> 16) & 0xFF,
            (address >> 8) & 0xFF);
        WriteText(dir / "Config.txt", std::string("71/IDPROMPT/-\r\n71/USERNO/0001001\r\n71/PIN/4711\r\n") + gateway);
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
    }

    void TearDown() override
    {
        sim.With([](gwsim::CGatewaySimulator& s) {
            EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
            return 0;
        });
        sim.Stop();
    }

    std::unique_ptr<CProgram> StartVelquist(std::uint32_t waitMessage)
    {
        WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=" + std::to_string(waitMessage) + "\n");
        return std::make_unique<CProgram>(
            std::vector<std::string> { "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" });
    }

    bool WaitForRegistrations(std::size_t n)
    {
        return sim.WaitFor([n](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) >= n; }, kWaitMs);
    }

    // The library answers a call set-up with hook signalling at once; frames
    // are handled in order, so once that answer is in, so is everything the
    // network sent before it.
    bool Barrier(std::uint16_t callId)
    {
        sim.With([this, callId](gwsim::CGatewaySimulator&) {
            calls->OfferIndividualCall(callId, { 5005, 1, 262 }, true, false);
            return 0;
        });
        return sim.WaitFor(
            [this, callId](gwsim::CGatewaySimulator&) { return calls->Count(21) >= callId - 900u; }, kWaitMs);
    }

    bool WaitForRows(std::size_t texts, std::size_t places)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        CTestDatabase db(dir / "SDSLocation.db");
        while (std::chrono::steady_clock::now() < end) {
            if (db.Rows("SELECT * FROM messq").size() >= texts && db.Rows("SELECT * FROM locations").size() >= places)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CTempDir dir;
    gwsim::CSimulatorThread sim;
    std::unique_ptr<gwsim::CSdsNetwork> sds;
    std::unique_ptr<gwsim::CCallNetwork> calls;
    std::uint32_t address = 0;
};

TEST_F(VelquistEndToEnd, MessagesReachTheDatabaseAndNoneIsLostAcrossARestart)
{
    // The first run polls only once an hour: what arrives stays in the inbox.
    auto first = StartVelquist(3600000);
    ASSERT_TRUE(first->Running());
    ASSERT_TRUE(WaitForRegistrations(1));
    sim.With([this](gwsim::CGatewaySimulator&) {
        sds->SdsTl({ 2001, 1, 262 }, 130, 1, 0, Text("first text"));
        sds->SdsTl({ 2002, 1, 262 }, 130, 2, 0, Text("K\xF6ln"));
        sds->SdsTl({ 3001, 1, 262 }, 131, 3, 0, { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34 });
        return 0;
    });
    ASSERT_TRUE(Barrier(901));
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(std::chrono::seconds(10)), 0);
    EXPECT_EQ(sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2); }), 1u) << "deregistration";

    // The restart's first pass stores what the first run left in the inbox,
    // and later messages follow within one wait.
    auto second = StartVelquist(100);
    ASSERT_TRUE(WaitForRows(2, 1));
    ASSERT_TRUE(WaitForRegistrations(2));
    sim.With([this](gwsim::CGatewaySimulator&) {
        sds->Sds({ 2003, 1, 262 }, 130, Text("third text"));
        sds->SdsTl({ 3002, 1, 262 }, 131, 4, 0, { 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
        sds->Status({ 2004, 1, 262 }, 0x8001);
        return 0;
    });
    ASSERT_TRUE(WaitForRows(3, 2));
    second->Signal(SIGTERM);
    EXPECT_EQ(second->WaitForExit(std::chrono::seconds(10)), 0);

    CTestDatabase db(dir / "SDSLocation.db");
    const auto texts = db.Rows("SELECT message, fromwho FROM messq ORDER BY fromwho");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::vector<std::string> { "first text", "2001" }));
    EXPECT_EQ(texts[1], (std::vector<std::string> { "K\xC3\xB6ln", "2002" })) << "Latin-1 stored as UTF-8";
    EXPECT_EQ(texts[2], (std::vector<std::string> { "third text", "2003" }));
    const auto places = db.Rows("SELECT PDU_type, time_elapsed, fromwho FROM locations ORDER BY fromwho");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], (std::vector<std::string> { "0", "1", "3001" }));
    EXPECT_EQ(places[1], (std::vector<std::string> { "1", "0", "3002" }));
    EXPECT_EQ(sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2); }), 2u);

    const std::string log = ReadWholeFile(dir / "Velquist.log.txt");
    for (const char* line : { "Thread create", "Return value startup:0", "Korvalden Started", "Thread destroy" })
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

} // namespace

#endif
