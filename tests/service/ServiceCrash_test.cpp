// The real velquist program with the real library, on the gateway simulator,
// killed again and again: while it stores what arrived with the link up (at
// a chosen step or right after its commit), and in the first pass after a
// restart, before the link is up, when the library hands out the same items
// with other address bytes. No message is ever lost or stored twice.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <set>

#include "sds/SdsStore.h"
#include "tests/service/FakeInbox.h"
#include "tests/service/ProgramRunner.h"
#include "tests/service/SimulatedNetwork.h"
#include "tests/support/InboxTexts.h"

#if defined(VELQUIST_PROGRAM_PATH) && defined(VELQUIST_PROBE_PATH)

namespace {

// What tests/service/ProgramProbe.cpp reads: die before step `step`, right after
// commit `commit`, at the start of pass `pass`; 0 for none.
struct KillSpec {
    long step = 0;
    long commit = 0;
    long pass = 0;
};

std::string MessageText(std::uint32_t id)
{
    return "message " + std::to_string(id);
}

class ServiceCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        net.Start();
        ASSERT_NE(net.address, 0u);
        net.WriteConfig(dir);
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
        WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=0\n");
    }
    void TearDown() override { net.Finish(); }

    // The program's first pass waits until Arm has written the kill spec.
    std::unique_ptr<CProgram> Start()
    {
        std::filesystem::remove(SpecPath());
        return std::make_unique<CProgram>(
            std::vector<std::string> { "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" },
            ProbeEnvironment({ "VELQUIST_KILL_SPEC=" + SpecPath() }));
    }
    void Arm(const KillSpec& spec)
    {
        const std::string temporary = SpecPath() + ".tmp";
        WriteText(temporary,
            std::to_string(spec.step) + " " + std::to_string(spec.commit) + " " + std::to_string(spec.pass) + "\n");
        std::filesystem::rename(temporary, SpecPath());
    }
    static bool Killed(CProgram& program) { return program.WaitForSignal(std::chrono::seconds(30)) == SIGKILL; }
    std::string SpecPath() const { return dir / "kill-spec"; }

    void Send(std::uint32_t first, std::uint32_t count)
    {
        net.sim.With([&](gwsim::CGatewaySimulator&) {
            // From the own network: handed out without it once the link is up.
            for (std::uint32_t id = first; id < first + count; ++id)
                net.sds->SdsTl({ 2000 + id, Net::kOwnMnc, Net::kOwnMcc }, 130, static_cast<std::uint8_t>(id % 250 + 1),
                    0, Net::Text(MessageText(id)));
            return 0;
        });
    }

    // The message texts in the inbox file, read while no program runs.
    std::multiset<std::string> InboxTexts() { return ::InboxTexts(dir / "Data/SDS_Inbox.dcs"); }

    // Each message sent so far is stored once or still waits in the inbox.
    void ExpectEachMessageOnce(std::uint32_t sent, bool inboxEmpty)
    {
        std::map<std::string, int> stored;
        for (const auto& row :
            CTestDatabase(dir / "SDSLocation.db").Rows("SELECT message, count(*) FROM messq GROUP BY message"))
            stored[row[0]] = std::stoi(row[1]);
        const std::multiset<std::string> waiting = InboxTexts();
        EXPECT_TRUE(!inboxEmpty || waiting.empty());
        EXPECT_LE(stored.size(), sent);
        for (std::uint32_t id = 0; id < sent; ++id) {
            const std::string text = MessageText(id);
            const auto row = stored.find(text);
            const int rows = row == stored.end() ? 0 : row->second;
            ASSERT_LE(rows, 1) << text << " stored twice";
            ASSERT_LE(waiting.count(text), 1u) << text;
            ASSERT_TRUE(rows == 1 || waiting.count(text) == 1) << text << " lost";
        }
    }

    using Net = CSimulatedNetwork;
    CTempDir dir;
    CSimulatedNetwork net;
};

// Four lanes of their own (folder, gateway, seed), so that ctest runs them side
// by side: each start of the library costs a good part of a second.
struct CrashLane {
    const char* name;
    unsigned seed;
};

void PrintTo(const CrashLane& lane, std::ostream* out)
{
    *out << lane.name;
}

class ServiceCrashLane : public ServiceCrash, public ::testing::WithParamInterface<CrashLane> { };

TEST_P(ServiceCrashLane, KilledAtItsCommitOrAnyStepAndBeforeTheLinkIsUpItStoresEachMessageOnce)
{
    constexpr int kRounds = 4;
    constexpr int kRestartsBeforeTheLink = 5;
    constexpr std::uint32_t kPerRound = 4;
    std::mt19937 random(GetParam().seed);
    std::uint32_t sent = 0;
    int kills = 0;
    int atCommit = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Link up: the first pass waits until the messages are in the inbox,
        // then dies at a step (each message takes at least a read and a
        // delete) or right after its commit.
        const std::size_t registrations = net.Registrations();
        auto up = Start();
        ASSERT_TRUE(net.WaitForRegistrations(registrations + 1));
        Send(sent, kPerRound);
        ASSERT_TRUE(net.Barrier());
        sent += kPerRound;
        const bool commit = round % 2 == 0;
        Arm(commit ? KillSpec { 0, 1, 0 } : KillSpec { 1 + static_cast<long>(random() % (2 * kPerRound)), 0, 0 });
        ASSERT_TRUE(Killed(*up));
        ++kills;
        atCommit += commit ? 1 : 0;
        ExpectEachMessageOnce(sent, false);

        // Link down: each first pass after a restart dies at a step, after
        // its commit, or at the latest when the second pass begins.
        net.GoAway();
        for (int restart = 0; restart < kRestartsBeforeTheLink; ++restart) {
            SCOPED_TRACE(restart);
            const auto waiting = static_cast<long>(InboxTexts().size());
            auto down = Start();
            const bool downAtCommit = restart % 3 == 0;
            Arm(downAtCommit ? KillSpec { 0, 1, 2 }
                             : KillSpec { 1 + static_cast<long>(random() % (2 * waiting + 2)), 0, 2 });
            ASSERT_TRUE(Killed(*down)) << ReadWholeFile(dir / "Velquist.log.txt");
            ++kills;
            atCommit += downAtCommit && waiting > 0 ? 1 : 0;
            ExpectEachMessageOnce(sent, false);
        }

        // Still before the link is up, one whole pass empties the inbox; the
        // program dies as the next one begins.
        auto drain = Start();
        Arm(KillSpec { 0, 0, 2 });
        ASSERT_TRUE(Killed(*drain));
        ++kills;
        ExpectEachMessageOnce(sent, true);
        ASSERT_TRUE(net.ComeBack());
        if (HasFailure())
            return;
    }
    EXPECT_EQ(kills, kRounds * (2 + kRestartsBeforeTheLink));
    EXPECT_GE(atCommit, kRounds / 2);
}

// 4 lanes of 28 kills, each kill a start of the program.
INSTANTIATE_TEST_SUITE_P(Lanes, ServiceCrashLane,
    ::testing::Values(CrashLane { "A", 41 }, CrashLane { "B", 42 }, CrashLane { "C", 43 }, CrashLane { "D", 44 }),
    [](const ::testing::TestParamInfo<CrashLane>& info) { return std::string(info.param.name); });

} // namespace

#endif
