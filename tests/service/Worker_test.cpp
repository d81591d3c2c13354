// The polling worker against a fake inbox and a real SQLite file.
#include <gtest/gtest.h>

#include <thread>

#include "service/Worker.h"
#include "tests/service/FakeInbox.h"
#include "tests/service/WriteFaults.h"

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

// A failed insert keeps its item while the error may pass (the database is
// locked, full or failing) and deletes it when the statement fails in itself;
// either way the other rows of the pass are deleted only once committed.
struct InsertFailureCase {
    const char* name;
    const char* siteSql; // run before the passes: the site's schema or damage
    const char* holdSql; // run on another connection held open through the first pass
    int writeFault; // every file write fails with this during the first pass; 0 none
    std::vector<std::int32_t> kept; // left in the inbox by the first pass
    unsigned rejected; // deleted unstored by the first pass
    const char* logged; // a tail of a first-pass log line
    Rows messages; // after a second pass without the hold or fault
    std::size_t locations;
};

const InsertFailureCase kInsertFailureCases[] = {
    { "NoSuchTable", "DROP TABLE messq", "", 0, {}, 2,
        "SQL Error:INSERT INTO messq (message, fromwho, time) VALUES ('first', '1001', datetime('now')): "
        "no such table: messq\n",
        {}, 1 },
    { "SiteCheckOnTheSender",
        "DROP TABLE messq; CREATE TABLE messq (message TEXT, "
        "fromwho TEXT CONSTRAINT numeric_sender CHECK (fromwho NOT GLOB '*[^0-9]*'), time TEXT)",
        "", 0, {}, 1, "'*31#', datetime('now')): CHECK constraint failed: numeric_sender\n", { { "first", "1001" } },
        1 },
    { "SiteStrictColumnType", "DROP TABLE messq; CREATE TABLE messq (message TEXT, fromwho INTEGER, time TEXT) STRICT",
        "", 0, {}, 1, "'*31#', datetime('now')): cannot store TEXT value in INTEGER column messq.fromwho\n",
        { { "first", "1001" } }, 1 },
    // Rolled back with the refused row: the one before it; never tried: the one after.
    { "SiteTriggerEndsTheTransaction",
        "CREATE TRIGGER refuse BEFORE INSERT ON locations "
        "BEGIN SELECT RAISE(ROLLBACK, 'refused by the site'); END",
        "", 0, { 1, 3 }, 1, "'2002', datetime('now')): refused by the site\n",
        { { "first", "1001" }, { "second", "*31#" } }, 0 },
    { "LockedByAnotherWriter", "", "BEGIN IMMEDIATE", 0, { 1, 2, 3 }, 0,
        " : SQL Error:BEGIN IMMEDIATE: database is locked\n", { { "first", "1001" }, { "second", "*31#" } }, 1 },
    { "ReadByAnotherConnectionAtCommit", "", "BEGIN; SELECT count(*) FROM messq", 0, { 1, 2, 3 }, 0,
        " : SQL Error:COMMIT: database is locked\n", { { "first", "1001" }, { "second", "*31#" } }, 1 },
    { "DiskFull", "", "", SQLITE_FULL, { 1, 2, 3 }, 0, "'1001', datetime('now')): database or disk is full\n",
        { { "first", "1001" }, { "second", "*31#" } }, 1 },
    { "WriteFails", "", "", SQLITE_IOERR_WRITE, { 1, 2, 3 }, 0, "'1001', datetime('now')): disk I/O error\n",
        { { "first", "1001" }, { "second", "*31#" } }, 1 },
};

void PrintTo(const InsertFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class WorkerInsertFailureTest : public WorkerTest, public ::testing::WithParamInterface<InsertFailureCase> { };

TEST_P(WorkerInsertFailureTest, KeepsAnItemOnlyWhileItsErrorMayPass)
{
    const InsertFailureCase& c = GetParam();
    CWriteFaults::Install();
    std::string error;
    ASSERT_TRUE(database.Open(DbPath(), 0, error)) << error; // again, through the faulty files
    if (*c.siteSql != '\0') {
        ASSERT_TRUE(CTestDatabase(DbPath()).Exec(c.siteSql));
    }
    inbox.Put(1, CItemBuilder().Text("first").FromTsi(1001));
    inbox.Put(2, CItemBuilder().Location({ 0x41 }).FromTsi(2002));
    inbox.Put(3, CItemBuilder().Text("second").FromDialled("*31#", 4));
    inbox.Put(4, CItemBuilder().Kind(6).Protocol(9).FromTsi(4)); // never stored, always deleted
    CInboxWorker worker(inbox, database, log, 0);
    {
        CTestDatabase holder(DbPath());
        if (*c.holdSql != '\0') {
            ASSERT_TRUE(holder.Exec(c.holdSql));
        }
        CWriteFaults::Arm(c.writeFault);
        const PassResult first = worker.RunPass();
        CWriteFaults::Arm(0);
        EXPECT_EQ(first.kept, c.kept.size());
        EXPECT_EQ(first.rejected, c.rejected);
        EXPECT_EQ(first.stored, 3 - c.kept.size() - c.rejected);
        EXPECT_EQ(first.deleted, 4 - c.kept.size());
        EXPECT_EQ(inbox.Numbers(), c.kept);
    }
    const std::string logText = Log();
    EXPECT_NE(logText.find(c.logged), std::string::npos) << logText;
    const PassResult second = worker.RunPass();
    EXPECT_EQ(second.stored, c.kept.size());
    EXPECT_TRUE(inbox.Numbers().empty());
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(Locations().size(), c.locations);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerInsertFailureTest, ::testing::ValuesIn(kInsertFailureCases),
    [](const ::testing::TestParamInfo<InsertFailureCase>& info) { return std::string(info.param.name); });

TEST_F(WorkerTest, WithoutADatabaseEveryStoredKindStays)
{
    database.Close();
    std::filesystem::remove(DbPath()); // the pass tries to open it again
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
