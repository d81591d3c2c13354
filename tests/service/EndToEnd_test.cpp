// End to end: the real velquist program and its library in a temporary
// working folder, registered on the gateway simulator, with messages sent
// by the simulated network ending up as rows of the database.
#include <gtest/gtest.h>

#include <filesystem>

#include "service/Worker.h"
#include "tests/service/FakeInbox.h"
#include "tests/service/ProgramRunner.h"
#include "tests/service/SimulatedNetwork.h"

#ifdef VELQUIST_PROGRAM_PATH

namespace {

using Net = CSimulatedNetwork;

// Each test gets its own temporary folder and simulator. Members are destroyed in reverse order,
// so the simulator is finished, in TearDown and then in its destructor, before the folder and
// everything in it is removed.
class VelquistEndToEnd : public ::testing::Test {
protected:
    // The simulator must be listening with a nonzero address before its settings are written into
    // the folder. The database is made from the schema before any program starts, so the service
    // finds its tables on its first pass.
    void SetUp() override
    {
        net.Start();
        ASSERT_NE(net.address, 0u);
        net.WriteConfig(dir);
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
    }

    void TearDown() override { net.Finish(); }

    // Rewrites SDSConfig.ini on every call, so a restart can use a different wait. The value is in
    // milliseconds: 3600000 is one hour, and 100 is a tenth of a second.
    std::unique_ptr<CProgram> StartVelquist(std::uint32_t waitMessage)
    {
        WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=" + std::to_string(waitMessage) + "\n");
        return std::make_unique<CProgram>(
            std::vector<std::string> { "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" });
    }

    // Polls both tables every 10 ms on one connection until each holds at least the given number
    // of rows, or until the simulator's wait runs out. The counts are minimums, so extra rows
    // still count as success.
    bool WaitForRows(std::size_t texts, std::size_t places)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Net::kWaitMs);
        CTestDatabase db(dir / "SDSLocation.db");
        while (std::chrono::steady_clock::now() < end) {
            if (db.Rows("SELECT * FROM messq").size() >= texts && db.Rows("SELECT * FROM locations").size() >= places)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CTempDir dir;
    CSimulatedNetwork net;
};

TEST_F(VelquistEndToEnd, MessagesReachTheDatabaseAndNoneIsLostAcrossARestart)
{
    // The first run polls only once an hour: what arrives stays in the inbox.
    auto first = StartVelquist(3600000);
    ASSERT_TRUE(first->Running());
    // Nothing is sent until the program has registered on the simulator, so there is a receiver
    // for the three messages.
    ASSERT_TRUE(net.WaitForRegistrations(1));
    net.sim.With([this](gwsim::CGatewaySimulator&) {
        // Protocol 130 carries the two texts and 131 the location report; the second text holds
        // the single Latin-1 byte 0xF6.
        net.sds->SdsTl({ 2001, 1, 262 }, 130, 1, 0, Net::Text("first text"));
        net.sds->SdsTl({ 2002, 1, 262 }, 130, 2, 0, Net::Text("K\xF6ln"));
        net.sds->SdsTl({ 3001, 1, 262 }, 131, 3, 0, { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34 });
        return 0;
    });
    // The barrier is passed before SIGTERM, so all three messages were handed over while the
    // program ran with its hour-long wait.
    ASSERT_TRUE(net.Barrier());
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(std::chrono::seconds(10)), 0);
    // The simulator counts items of type 2, one per clean exit: one here, and two after the second
    // run.
    EXPECT_EQ(net.sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2); }), 1u) << "deregistration";

    // The restart's first pass stores what the first run left in the inbox,
    // and later messages follow within one wait.
    auto second = StartVelquist(100);
    // Two texts and one location are what the first run left in the inbox, and they must be stored
    // before anything new is sent.
    ASSERT_TRUE(WaitForRows(2, 1));
    ASSERT_TRUE(net.WaitForRegistrations(2));
    net.sim.With([this](gwsim::CGatewaySimulator&) {
        net.sds->Sds({ 2003, 1, 262 }, 130, Net::Text("third text"));
        net.sds->SdsTl({ 3002, 1, 262 }, 131, 4, 0, { 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
        // The status message adds no row, which is why the final counts stay at three texts and
        // two locations.
        net.sds->Status({ 2004, 1, 262 }, 0x8001);
        return 0;
    });
    ASSERT_TRUE(WaitForRows(3, 2));
    second->Signal(SIGTERM);
    EXPECT_EQ(second->WaitForExit(std::chrono::seconds(10)), 0);

    CTestDatabase db(dir / "SDSLocation.db");
    // Ordering by sender fixes the row order whatever the arrival order was.
    const auto texts = db.Rows("SELECT message, fromwho FROM messq ORDER BY fromwho");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::vector<std::string> { "first text", "2001" }));
    // The Latin-1 byte 0xF6 must become the two UTF-8 bytes 0xC3 0xB6.
    EXPECT_EQ(texts[1], (std::vector<std::string> { "K\xC3\xB6ln", "2002" })) << "Latin-1 stored as UTF-8";
    EXPECT_EQ(texts[2], (std::vector<std::string> { "third text", "2003" }));
    // Sender 3001 is the report stored by the restart's first pass, and 3002 is the one sent after
    // it; the decoded fields come back as text.
    const auto places = db.Rows("SELECT PDU_type, time_elapsed, fromwho FROM locations ORDER BY fromwho");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], (std::vector<std::string> { "0", "1", "3001" }));
    EXPECT_EQ(places[1], (std::vector<std::string> { "1", "0", "3002" }));
    EXPECT_EQ(net.sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2); }), 2u);

    // The log must cover a whole run, from thread creation through a zero startup result to thread
    // destruction.
    const std::string log = ReadWholeFile(dir / "Velquist.log.txt");
    for (const char* line : { "Thread create", "Return value startup:0", "Korvalden Started", "Thread destroy" })
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

#ifdef VELQUIST_PROBE_PATH

// Restarts the search one character after each hit, so overlapping matches count: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The database emptied in place, then replaced by one without messq, then a
// good one renamed in, all while the service runs (one pass at a time): what
// waited for it is stored within three passes of the good one, without a
// restart, and the log says when the failure starts and when it ends.
TEST_F(VelquistEndToEnd, ADatabaseEmptiedOrReplacedWhileItRunsIsUsedAgainWithoutARestart)
{
    using Rows = std::vector<std::vector<std::string>>;
    // A wait of 0 lets passes follow each other at once, so only the probe's pass gate decides
    // when the next pass runs.
    WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=0\n");
    CPassGate gate(dir / "gate");
    CProgram program(
        { "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" }, ProbeEnvironment({ gate.Setting() }));
    ASSERT_TRUE(net.WaitForRegistrations(1));
    const std::string db = dir / "SDSLocation.db";
    // Each send ends at the simulator's barrier, so the message has been handed over before the
    // gate lets the next pass through.
    auto send = [&](const std::string& text, std::uint32_t ssi) {
        net.sim.With([&](gwsim::CGatewaySimulator&) {
            net.sds->Sds({ ssi, 1, 262 }, 130, Net::Text(text));
            return 0;
        });
        return net.Barrier();
    };
    auto messages = [&] { return CTestDatabase(db).Rows("SELECT message FROM messq ORDER BY message"); };

    ASSERT_TRUE(send("before", 2001));
    ASSERT_TRUE(gate.Pass());
    EXPECT_EQ(messages(), (Rows { { "before" } }));

    // Truncating keeps the same file, so the program's open connection finds no tables, and the
    // insert for the next text fails.
    std::filesystem::resize_file(db, 0);
    ASSERT_TRUE(send("emptied", 2002));
    ASSERT_TRUE(gate.Pass());
    ASSERT_TRUE(gate.Pass());
    EXPECT_TRUE(messages().empty());

    // The replacement holds only a table named other. Renaming it over the path swaps the file
    // under the running program instead of changing the one it has open.
    ASSERT_TRUE(CTestDatabase(db + ".other").Exec("CREATE TABLE other (x)"));
    std::filesystem::rename(db + ".other", db);
    ASSERT_TRUE(send("replaced", 2003));
    ASSERT_TRUE(gate.Pass());
    ASSERT_TRUE(gate.Pass());
    EXPECT_TRUE(CTestDatabase(db).Rows("SELECT name FROM sqlite_master WHERE name = 'messq'").empty());

    CTestDatabase(db + ".good").CreateFromSchema();
    std::filesystem::rename(db + ".good", db);
    // Runs at most three passes and stops as soon as both waiting texts are stored.
    for (int pass = 0; pass < 3 && messages().size() < 2; ++pass)
        ASSERT_TRUE(gate.Pass());
    EXPECT_EQ(messages(), (Rows { { "emptied" }, { "replaced" } }));

    // The gate is opened before SIGTERM so that no pass is held at the probe while the program
    // shuts down.
    gate.Open();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 0);
    const std::string log = ReadWholeFile(dir / "Velquist.log.txt");
    // However many passes fail, the error is logged only once, and the recovery line only once,
    // when the good file is taken into use.
    EXPECT_EQ(Occurrences(log, " : SQL Error:"), 1u) << log;
    EXPECT_NE(log.find(" : SQL Error:INSERT INTO messq (message, fromwho, time) VALUES ('emptied', '2002', "
                       "datetime('now')): no such table: messq\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(Occurrences(log, std::string(" : ") + kDatabaseRecoveredLine + "\n"), 1u) << log;
}

// The log stays open through a pass that writes many lines; moved away
// (rotated) or deleted, it is made again at its path by the next line.
TEST_F(VelquistEndToEnd, TheLogIsOpenedOnceAndAgainWhenMovedOrDeleted)
{
    // A wait of 0 again leaves pass timing to the gate, so each log open can be tied to one pass.
    WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=0\n");
    CPassGate gate(dir / "gate");
    CProgram program(
        { "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" }, ProbeEnvironment({ gate.Setting() }));
    ASSERT_TRUE(net.WaitForRegistrations(1));
    auto send = [&](std::uint32_t first, std::uint32_t count) {
        net.sim.With([&](gwsim::CGatewaySimulator&) {
            for (std::uint32_t n = first; n < first + count; ++n)
                net.sds->Sds({ 2000 + n, 1, 262 }, 130, Net::Text("text " + std::to_string(n)));
            return 0;
        });
        return net.Barrier();
    };
    const std::string log = dir / "Velquist.log.txt";
    ASSERT_TRUE(gate.Pass());
    // The probe reports how often the log has been opened by the start of a pass. The later counts
    // are compared against this value.
    const long opens = gate.LogOpens();
    EXPECT_GE(opens, 1);
    ASSERT_TRUE(send(0, 40));
    ASSERT_TRUE(gate.Pass());
    // A pass that logs forty messages must not open the log again.
    EXPECT_EQ(gate.LogOpens(), opens) << "80 lines, no open";
    EXPECT_NE(ReadWholeFile(log).find(" : Deleted: "), std::string::npos);

    // After the rename the old file lives on under another name. The next line must open a new
    // file at the path, so 'text 40' is found only in the new file.
    std::filesystem::rename(log, log + ".1");
    ASSERT_TRUE(send(40, 1));
    ASSERT_TRUE(gate.Pass());
    EXPECT_EQ(gate.LogOpens(), opens + 1);
    EXPECT_NE(ReadWholeFile(log).find("'text 40'"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(log + ".1").find("'text 40'"), std::string::npos);

    // Deletion behaves like the rename: one more open, and the next line lands in a fresh file.
    std::filesystem::remove(log);
    ASSERT_TRUE(send(41, 1));
    ASSERT_TRUE(gate.Pass());
    EXPECT_EQ(gate.LogOpens(), opens + 2);
    EXPECT_NE(ReadWholeFile(log).find("'text 41'"), std::string::npos);

    gate.Open();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 0);
    // The closing line shows the log was still being written during shutdown.
    EXPECT_NE(ReadWholeFile(log).find(" : Thread destroy\n"), std::string::npos);
}

#endif

} // namespace

#endif
