// The polling worker against a fake inbox and a real SQLite file.
#include <gtest/gtest.h>

#include <thread>

#include "service/Worker.h"
#include "tests/service/FakeInbox.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTestDatabase(DbPath()).CreateFromSchema();
        std::string error;
        ASSERT_TRUE(database.Open(DbPath(), 0, error)) << error;
    }
    std::string DbPath() const { return dir / "SDSLocation.db"; }
    Rows Messages() { return CTestDatabase(DbPath()).Rows("SELECT message, fromwho FROM messq ORDER BY rowid"); }
    Rows Locations()
    {
        return CTestDatabase(DbPath()).Rows(
            "SELECT PDU_type, time_elapsed, longtitude, latitude, position_error, horizontal_velocity, "
            "direction_travel, additional_data, reason_sending, user_defined_data, fromwho FROM locations");
    }
    std::string Log() { return ReadWholeFile(dir / "Velquist.log.txt"); }

    CTempDir dir;
    CFakeInbox inbox;
    CSdsDatabase database;
    CLogFile log { dir / "Velquist.log.txt" };
};

TEST_F(WorkerTest, OnePassStoresEveryItemUpToTheLastAndEmptiesTheInbox)
{
    inbox.Put(3, CItemBuilder().Text("first").FromTsi(1001));
    inbox.Put(200, CItemBuilder().Text("second").FromTsi(1002));
    inbox.Put(255, CItemBuilder().Text("third").FromTsi(1003));
    inbox.Put(256, CItemBuilder().Text("fourth").FromTsi(1004));
    CInboxWorker worker(inbox, database, log, 0);
    const PassResult pass = worker.RunPass();
    EXPECT_EQ(pass.stored, 4u);
    EXPECT_EQ(
        Messages(), (Rows { { "first", "1001" }, { "second", "1002" }, { "third", "1003" }, { "fourth", "1004" } }));
    EXPECT_TRUE(inbox.Numbers().empty());
    EXPECT_EQ(inbox.deleteCalls, (std::vector<std::int32_t> { 3, 200, 255, 256 }));
    const std::string logText = Log();
    EXPECT_NE(logText.find(" : Deleted: 256\n"), std::string::npos);
    EXPECT_NE(logText.find(" : INSERT INTO messq (message, fromwho, time) VALUES ('first', '1001', datetime('now'))\n"),
        std::string::npos);
}

TEST_F(WorkerTest, TextIsStoredAsItCameWithItsTimeFromTheDatabase)
{
    inbox.Put(1, CItemBuilder().Text("It's 'here'; DROP TABLE messq; --").FromTsi(7));
    inbox.Put(2,
        CItemBuilder()
            .Text("  Gr\xFC\xDF"
                  "e aus K\xF6ln  ")
            .FromDialled("*31#", 4));
    CInboxWorker worker(inbox, database, log, 0);
    worker.RunPass();
    EXPECT_EQ(Messages(),
        (Rows { { "It's 'here'; DROP TABLE messq; --", "7" },
            { "Gr\xC3\xBC\xC3\x9F"
              "e aus K\xC3\xB6ln",
                "*31#" } }));
    const Rows times = CTestDatabase(DbPath()).Rows(
        "SELECT time = datetime(time), abs(strftime('%s', time) - strftime('%s', 'now')) < 60 FROM messq");
    EXPECT_EQ(times, (Rows { { "1", "1" }, { "1", "1" } }));
}

TEST_F(WorkerTest, LocationReportsAreDecodedWithAndWithoutTheLeadingOne)
{
    const std::vector<std::uint8_t> report = { 0x41, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56 };
    std::vector<std::uint8_t> marked = { 1 };
    marked.insert(marked.end(), report.begin(), report.end());
    inbox.Put(10, CItemBuilder().Location(report).FromTsi(4242));
    inbox.Put(11, CItemBuilder().Location(marked).FromTsi(4243).Kind(4));
    CInboxWorker worker(inbox, database, log, 0);
    worker.RunPass();
    // 0x41 0x23 0x45 0x67 0x89 0xAB 0xCD 0xEF 0x12 0x34 0x56, field by field.
    const std::vector<std::string> fields = { "1", "0", "2386092", "15807865", "5", "119", "8", "1", "35", "69" };
    std::vector<std::string> first = fields, second = fields;
    first.push_back("4242");
    second.push_back("4243");
    EXPECT_EQ(Locations(), (Rows { first, second }));
    EXPECT_NE(Log().find(" : Location:INSERT INTO locations (PDU_type, "), std::string::npos);
    EXPECT_TRUE(inbox.Numbers().empty());
}

TEST_F(WorkerTest, StatusesAndOtherProtocolsAreDeletedWithoutARow)
{
    inbox.Put(1, CItemBuilder().Kind(6).Protocol(130).FromTsi(1)); // a status whose value is 130
    inbox.Put(2, CItemBuilder().Kind(6).Protocol(131).FromTsi(1));
    inbox.Put(3, CItemBuilder().Text("x").Protocol(3).FromTsi(1));
    inbox.Put(4, CItemBuilder().Kind(5).Protocol(200).FromTsi(1));
    CInboxWorker worker(inbox, database, log, 0);
    const PassResult pass = worker.RunPass();
    EXPECT_EQ(pass.deleted, 4u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Locations().empty());
    EXPECT_TRUE(inbox.Numbers().empty());
}

TEST_F(WorkerTest, LockedDatabaseLosesNothingAndStoresOnALaterPass)
{
    inbox.Put(5, CItemBuilder().Text("kept").FromTsi(55));
    inbox.Put(6, CItemBuilder().Location({ 0x41 }).FromTsi(66));
    inbox.Put(7, CItemBuilder().Kind(6).Protocol(1).FromTsi(77));
    CInboxWorker worker(inbox, database, log, 0);
    {
        CTestDatabase holder(DbPath());
        ASSERT_TRUE(holder.Exec("BEGIN IMMEDIATE; INSERT INTO messq VALUES ('other', '1', 'x')"));
        const PassResult locked = worker.RunPass();
        EXPECT_EQ(locked.kept, 2u);
        EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 5, 6 })); // only the status went
        EXPECT_NE(Log().find("SQL Error:"), std::string::npos);
        ASSERT_TRUE(holder.Exec("ROLLBACK"));
    }
    const PassResult later = worker.RunPass();
    EXPECT_EQ(later.stored, 2u);
    EXPECT_EQ(Messages(), (Rows { { "kept", "55" } }));
    EXPECT_EQ(Locations().size(), 1u);
    EXPECT_TRUE(inbox.Numbers().empty());
}

TEST_F(WorkerTest, AFailingInsertKeepsOnlyItsOwnItem)
{
    ASSERT_TRUE(CTestDatabase(DbPath()).Exec("DROP TABLE messq"));
    inbox.Put(1, CItemBuilder().Text("no table").FromTsi(1));
    inbox.Put(2, CItemBuilder().Location({ 0x41 }).FromTsi(2));
    CInboxWorker worker(inbox, database, log, 0);
    const PassResult pass = worker.RunPass();
    EXPECT_EQ(pass.stored, 1u);
    EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 1 }));
    EXPECT_NE(Log().find("SQL Error:INSERT INTO messq (message, fromwho, time) VALUES ('no table', '1', "
                         "datetime('now')): no such table: messq\n"),
        std::string::npos);
    // Once the table exists the item goes through.
    CTestDatabase(DbPath()).CreateFromSchema();
    EXPECT_EQ(worker.RunPass().stored, 1u);
    EXPECT_EQ(Messages(), (Rows { { "no table", "1" } }));
}

TEST_F(WorkerTest, ATransactionEndedBySqliteKeepsEveryItemOfThePass)
{
    // What a full disk or an I/O error does: SQLite rolls back the whole
    // transaction, rows inserted before the failure included.
    ASSERT_TRUE(CTestDatabase(DbPath()).Exec("CREATE TRIGGER full BEFORE INSERT ON messq WHEN NEW.message = 'boom' "
                                             "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"));
    inbox.Put(1, CItemBuilder().Location({ 0x41 }).FromTsi(1));
    inbox.Put(2, CItemBuilder().Text("boom").FromTsi(2));
    inbox.Put(3, CItemBuilder().Text("after").FromTsi(3));
    inbox.Put(4, CItemBuilder().Kind(6).Protocol(9).FromTsi(4));
    CInboxWorker worker(inbox, database, log, 0);
    EXPECT_EQ(worker.RunPass().kept, 3u);
    EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 1, 2, 3 }));
    EXPECT_TRUE(Locations().empty());
    ASSERT_TRUE(CTestDatabase(DbPath()).Exec("DROP TRIGGER full"));
    EXPECT_EQ(worker.RunPass().stored, 3u);
    EXPECT_EQ(Messages(), (Rows { { "boom", "2" }, { "after", "3" } }));
    EXPECT_TRUE(inbox.Numbers().empty());
}

TEST_F(WorkerTest, WithoutADatabaseEveryStoredKindStays)
{
    database.Close();
    inbox.Put(1, CItemBuilder().Text("a").FromTsi(1));
    inbox.Put(2, CItemBuilder().Kind(4).Protocol(9).FromTsi(1));
    CInboxWorker worker(inbox, database, log, 0);
    worker.RunPass();
    EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 1 }));
    EXPECT_NE(Log().find("SQL Error:"), std::string::npos);
}

TEST_F(WorkerTest, AFailedDeleteIsLoggedAndTheRowStays)
{
    inbox.Put(9, CItemBuilder().Text("once").FromTsi(1));
    inbox.deleteResult = -4;
    CInboxWorker worker(inbox, database, log, 0);
    worker.RunPass();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_NE(Log().find(" : Error delete: 9\n"), std::string::npos);
}

TEST_F(WorkerTest, StartReadsWhatArrivedWhileDownAndStopEndsTheWaitPromptly)
{
    inbox.Put(17, CItemBuilder().Text("while down").FromTsi(3));
    // An hour between passes: only the stop can end the wait.
    CInboxWorker worker(inbox, database, log, 3600 * 1000);
    bool asked = false;
    std::thread thread([&] { asked = worker.Run(); });
    ASSERT_TRUE(inbox.WaitForPasses(1));
    worker.RequestStop();
    thread.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(inbox.startups, 1u);
    EXPECT_EQ(inbox.startupVersion, 20090219u);
    EXPECT_EQ(inbox.shutdowns, 1u);
    EXPECT_EQ(inbox.passes, 1u);
    EXPECT_EQ(Messages(), (Rows { { "while down", "3" } }));
    EXPECT_EQ(inbox.deleteCalls, (std::vector<std::int32_t> { 17 })); // no delete of everything unread
    const std::string logText = Log();
    EXPECT_NE(logText.find(" : Return value startup:0\n"), std::string::npos);
    EXPECT_NE(logText.find(" : Korvalden Started\n"), std::string::npos);
}

TEST_F(WorkerTest, ALibraryThatDoesNotStartEndsTheWorker)
{
    inbox.startupResult = -3;
    inbox.Put(1, CItemBuilder().Text("unread").FromTsi(3));
    CInboxWorker worker(inbox, database, log, 10);
    EXPECT_FALSE(worker.Run());
    EXPECT_EQ(inbox.shutdowns, 1u);
    EXPECT_EQ(inbox.passes, 0u);
    EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 1 }));
    const std::string logText = Log();
    EXPECT_NE(logText.find(" : Return value startup:-3\n"), std::string::npos);
    EXPECT_NE(logText.find(" : Korvalden can not start. Error number: -3\n"), std::string::npos);
}

TEST_F(WorkerTest, RepeatedPassesPickUpNewItems)
{
    CInboxWorker worker(inbox, database, log, 0);
    inbox.onPassEnd = [&] {
        // Each pass ends by bringing the next message, until three are in.
        if (inbox.passes <= 3)
            inbox.Put(static_cast<std::int32_t>(inbox.passes), CItemBuilder().Text("n").FromTsi(inbox.passes));
        if (inbox.passes == 5)
            worker.RequestStop();
    };
    EXPECT_TRUE(worker.Run());
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_TRUE(inbox.Numbers().empty());
}

} // namespace
