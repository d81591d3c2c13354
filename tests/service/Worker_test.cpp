// The polling worker against a fake inbox and a real SQLite file.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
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

// A failure of the database keeps every item it concerns for a later pass,
// logged once a pass; a row the database refuses itself is logged and its
// item deleted. Either way the other rows of the pass are deleted only once
// committed.
enum class FileDamage { None, TruncatedToNothing, ReadOnly };

struct InsertFailureCase {
    const char* name;
    const char* siteSql = ""; // run before the passes: the site's schema or damage
    FileDamage damage = FileDamage::None;
    const char* holdSql = "";            // run on another connection held open through the first pass
    int writeFault = 0;                  // every file write fails with this during the first pass
    std::vector<std::int32_t> kept = {}; // left in the inbox by the first pass
    unsigned rejected = 0;               // deleted unstored by the first pass
    const char* logged = "";             // a tail of a first-pass log line
    unsigned sqlErrors = 1;              // "SQL Error:" lines of the first pass
    const char* repairSql = "";          // run before the second pass, which runs without hold or fault
    Rows messages = {};                  // after the second pass
    std::size_t locations = 1;
};

const Rows kBothMessages = { { "first", "1001" }, { "second", "*31#" } };
constexpr const char* kSiteMessq
    = "DROP TABLE IF EXISTS messq; CREATE TABLE messq (message TEXT, fromwho TEXT, time TEXT)";

const InsertFailureCase kInsertFailureCases[] = {
    { .name = "NoSuchTable",
        .siteSql = "DROP TABLE messq",
        .kept = { 1, 3 },
        .logged = "SQL Error:INSERT INTO messq (message, fromwho, time) VALUES ('first', '1001', datetime('now')): "
                  "no such table: messq\n",
        .repairSql = kSiteMessq,
        .messages = kBothMessages },
    { .name = "NoSuchColumn",
        .siteSql = "DROP TABLE messq; CREATE TABLE messq (message TEXT, time TEXT)",
        .kept = { 1, 3 },
        .logged = "datetime('now')): table messq has no column named fromwho\n",
        .repairSql = kSiteMessq,
        .messages = kBothMessages },
    { .name = "TruncatedToNothing",
        .damage = FileDamage::TruncatedToNothing,
        .kept = { 1, 2, 3 },
        .logged = "datetime('now')): no such table: messq\n",
        .messages = kBothMessages },
    { .name = "ReadOnlyFile",
        .damage = FileDamage::ReadOnly,
        .kept = { 1, 2, 3 },
        .logged = "'1001', datetime('now')): attempt to write a readonly database\n",
        .messages = kBothMessages },
    { .name = "SiteCheckOnTheSender",
        .siteSql = "DROP TABLE messq; CREATE TABLE messq (message TEXT, "
                   "fromwho TEXT CONSTRAINT numeric_sender CHECK (fromwho NOT GLOB '*[^0-9]*'), time TEXT)",
        .rejected = 1,
        .logged = "'*31#', datetime('now')): CHECK constraint failed: numeric_sender\n",
        .messages = { { "first", "1001" } } },
    { .name = "SiteStrictColumnType",
        .siteSql = "DROP TABLE messq; CREATE TABLE messq (message TEXT, fromwho INTEGER, time TEXT) STRICT",
        .rejected = 1,
        .logged = "'*31#', datetime('now')): cannot store TEXT value in INTEGER column messq.fromwho\n",
        .messages = { { "first", "1001" } } },
    // Rolled back with the refused row: the one before it; never tried: the one after.
    { .name = "SiteTriggerEndsTheTransaction",
        .siteSql = "CREATE TRIGGER refuse BEFORE INSERT ON locations "
                   "BEGIN SELECT RAISE(ROLLBACK, 'refused by the site'); END",
        .kept = { 1, 3 },
        .rejected = 1,
        .logged = "'2002', datetime('now')): refused by the site\n",
        .messages = kBothMessages,
        .locations = 0 },
    { .name = "LockedByAnotherWriter",
        .holdSql = "BEGIN IMMEDIATE",
        .kept = { 1, 2, 3 },
        .logged = " : SQL Error:BEGIN IMMEDIATE: database is locked\n",
        .messages = kBothMessages },
    { .name = "ReadByAnotherConnectionAtCommit",
        .holdSql = "BEGIN; SELECT count(*) FROM messq",
        .kept = { 1, 2, 3 },
        .logged = " : SQL Error:COMMIT: database is locked\n",
        .messages = kBothMessages },
    { .name = "DiskFull",
        .writeFault = SQLITE_FULL,
        .kept = { 1, 2, 3 },
        .logged = "'1001', datetime('now')): database or disk is full\n",
        .messages = kBothMessages },
    { .name = "WriteFails",
        .writeFault = SQLITE_IOERR_WRITE,
        .kept = { 1, 2, 3 },
        .logged = "'1001', datetime('now')): disk I/O error\n",
        .messages = kBothMessages },
};

void PrintTo(const InsertFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs `body` on a thread without the capabilities that let root write any
// file, so that a file's mode holds for it as for the service's own user.
template <typename Body> void WithFileModesEnforced(Body body)
{
    std::thread thread([&] {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (const int capability : { CAP_DAC_OVERRIDE, CAP_FOWNER })
                data[capability / 32].effective &= ~(1u << (capability % 32));
            EXPECT_EQ(::syscall(SYS_capset, &header, data), 0);
        }
        body();
    });
    thread.join();
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class WorkerInsertFailureTest : public WorkerTest, public ::testing::WithParamInterface<InsertFailureCase> { };

TEST_P(WorkerInsertFailureTest, KeepsItemsWhileTheDatabaseFailsAndDeletesOnlyARefusedRow)
{
    const InsertFailureCase& c = GetParam();
    CWriteFaults::Install();
    if (*c.siteSql != '\0') {
        ASSERT_TRUE(CTestDatabase(DbPath()).Exec(c.siteSql));
    }
    inbox.Put(1, CItemBuilder().Text("first").FromTsi(1001));
    inbox.Put(2, CItemBuilder().Location({ 0x41 }).FromTsi(2002));
    inbox.Put(3, CItemBuilder().Text("second").FromDialled("*31#", 4));
    inbox.Put(4, CItemBuilder().Kind(6).Protocol(9).FromTsi(4)); // never stored, always deleted
    CInboxWorker worker(inbox, database, log, 0);
    auto firstPass = [&] {
        std::string error;
        ASSERT_TRUE(database.Open(DbPath(), 0, error)) << error; // again, through the faulty files
        if (c.damage == FileDamage::TruncatedToNothing)
            std::filesystem::resize_file(DbPath(), 0);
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
    };
    if (c.damage == FileDamage::ReadOnly) {
        std::filesystem::permissions(DbPath(), std::filesystem::perms::owner_read);
        WithFileModesEnforced(firstPass);
        std::filesystem::permissions(
            DbPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } else {
        firstPass();
    }
    const std::string logText = Log();
    EXPECT_NE(logText.find(c.logged), std::string::npos) << logText;
    EXPECT_EQ(Occurrences(logText, "SQL Error:"), c.sqlErrors) << logText;
    if (c.damage == FileDamage::TruncatedToNothing) {
        CTestDatabase(DbPath()).CreateFromSchema();
    }
    if (*c.repairSql != '\0') {
        ASSERT_TRUE(CTestDatabase(DbPath()).Exec(c.repairSql));
    }
    const PassResult second = worker.RunPass();
    EXPECT_EQ(second.stored, c.kept.size());
    EXPECT_TRUE(inbox.Numbers().empty());
    // The end of a failure of the database is logged once; a refused row
    // (even one that rolled the pass back) is no failure of the database.
    const std::string after = Log();
    EXPECT_EQ(Occurrences(after, "SQL Error:"), c.sqlErrors) << after;
    EXPECT_EQ(Occurrences(after, kDatabaseRecoveredLine), c.kept.empty() || c.rejected > 0 ? 0u : 1u) << after;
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

TEST_F(WorkerTest, AZeroWaitStillPausesBetweenPasses)
{
    CInboxWorker worker(inbox, database, log, 0);
    const auto start = std::chrono::steady_clock::now();
    std::thread thread([&] { worker.Run(); });
    ASSERT_TRUE(inbox.WaitForPasses(4));
    worker.RequestStop();
    thread.join();
    const auto elapsedMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Each pass after the first waited its pause first, however slow the
    // machine; without one, thousands of passes run in that time.
    EXPECT_LE(inbox.passes, 1 + elapsedMs / kMinimumWaitMs);
}

TEST_F(WorkerTest, ACommittedItemIsDeletedWithoutASecondRowAndItsIdentityThenPruned)
{
    auto handover = [&] { return CTestDatabase(DbPath()).Rows("SELECT item FROM velquist_handover ORDER BY item"); };
    inbox.Put(9, CItemBuilder().Text("once").FromTsi(1));
    inbox.deleteResult = -4;
    {
        CInboxWorker worker(inbox, database, log, 0);
        const PassResult pass = worker.RunPass();
        EXPECT_EQ(pass.stored, 1u);
        EXPECT_EQ(pass.deleted, 0u);
    }
    inbox.deleteResult = 0;
    // Started again, as after a stop between the commit and the delete.
    CInboxWorker worker(inbox, database, log, 0);
    PassResult pass = worker.RunPass();
    EXPECT_EQ(pass.storedBefore, 1u);
    EXPECT_EQ(pass.stored, 0u);
    EXPECT_EQ(pass.deleted, 1u);
    EXPECT_EQ(Messages(), (Rows { { "once", "1" } }));
    EXPECT_EQ(handover(), (Rows { { "9" } }));

    // The same text again, even in the same place and with the same stamp,
    // is a new message: the worker deleted the first one itself.
    inbox.Put(9, CItemBuilder().Text("once").FromTsi(1));
    pass = worker.RunPass();
    EXPECT_EQ(pass.stored, 1u);
    EXPECT_EQ(Messages(), (Rows { { "once", "1" }, { "once", "1" } }));

    // Identities of deleted items go with the next pass that stores: those
    // this worker deleted, and after a restart those whose place is free.
    inbox.Put(10, CItemBuilder().Text("ten").FromTsi(1));
    worker.RunPass();
    EXPECT_EQ(handover(), (Rows { { "10" } }));
    inbox.Put(11, CItemBuilder().Text("eleven").FromTsi(1));
    CInboxWorker restarted(inbox, database, log, 0);
    restarted.RunPass();
    EXPECT_EQ(handover(), (Rows { { "11" } }));
    EXPECT_EQ(Messages().size(), 4u);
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
