// The service's start and stop: working folder, settings, database, worker
// thread and exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <pthread.h>
#include <sstream>
#include <thread>

#include "service/Service.h"
#include "tests/service/FakeInbox.h"
#include "tests/support/OrdinaryUser.h"

namespace {

// Stops when told to, or when the worker ends.
class CTestStop final : public IStopSignal {
public:
    // Blocks until Stop or WorkerEnded sets its flag. It returns SIGTERM when told to stop, as the
    // real signal would, and 0 when only the worker ended. Each return adds one to waits.
    int Wait() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a notify that came before the wait began and any spurious wake-up.
        m_changed.wait(lock, [&] { return m_stop || m_workerEnded; });
        ++waits;
        return m_stop ? SIGTERM : 0;
    }
    void WorkerEnded() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_workerEnded = true;
        m_changed.notify_all();
    }
    void Stop()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    unsigned waits = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_workerEnded = false;
};

// Each test gets a temporary folder whose "work" subfolder is the service's working folder, with
// the settings file one level above. Unless a test replaces onPassEnd, the service stops after its
// first pass.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RunService changes the process's current folder, as the tests check, so TearDown puts
        // the old one back for later tests.
        m_oldDir = std::filesystem::current_path();
        std::filesystem::create_directory(work());
        options.dir = work();
        options.config = dir / "SDSConfig.ini";
        // Stop after the first pass, as SIGTERM would.
        inbox.onPassEnd = [this] { stop.Stop(); };
    }
    void TearDown() override { std::filesystem::current_path(m_oldDir); }
    std::string work() const { return dir / "work"; }
    void MakeDatabase() { CTestDatabase(work() + "/SDSLocation.db").CreateFromSchema(); }
    // Runs the service with the fake inbox and the test stop; everything the service writes for
    // the caller lands in err.
    int Run() { return RunService(options, "/nowhere/velquist", inbox, stop, err, ServiceTuning { 0 }); }
    std::string Log() { return ReadWholeFile(work() + "/Velquist.log.txt"); }
    // The texts of the log's lines, without their time stamps.
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> texts;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            texts.push_back(line.size() > 22 ? line.substr(22) : line);
        return texts;
    }

    CTempDir dir;
    ProgramOptions options;
    CFakeInbox inbox;
    CTestStop stop;
    std::ostringstream err;

private:
    std::filesystem::path m_oldDir;
};

TEST_F(ServiceTest, RunsInItsFolderUntilStoppedAndShutsTheLibraryDownOnce)
{
    WriteText(options.config, "[General]\nWaitMessage=3600000\n");
    MakeDatabase();
    inbox.Put(4, CItemBuilder().Text("hello").FromTsi(2001));
    EXPECT_EQ(Run(), 0) << err.str();
    // After the run, the process is still in the working folder it entered.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(work()));
    EXPECT_EQ(inbox.startups, 1u);
    EXPECT_EQ(inbox.shutdowns, 1u);
    EXPECT_EQ(CTestDatabase(work() + "/SDSLocation.db").Rows("SELECT message, fromwho FROM messq"),
        (std::vector<std::vector<std::string>> { { "hello", "2001" } }));
    const std::vector<std::string> texts = LogTexts();
    // The worker's lines in order: the start-up result, the start, the SQL it ran for the item,
    // the deletion of item 4 and the thread's end.
    const std::vector<std::string> expected = { "Return value startup:0", "Korvalden Started",
        "INSERT INTO messq (message, fromwho, time) VALUES ('hello', '2001', datetime('now'))", "Deleted: 4",
        "Thread destroy" };
    // The extra line is the single "Thread create", which is removed before the comparison because
    // its place varies.
    ASSERT_GE(texts.size(), expected.size() + 1);
    // "Thread create" comes from the main thread, in any place before the end.
    std::vector<std::string> workerLines;
    for (const std::string& text : texts) {
        if (text != "Thread create")
            workerLines.push_back(text);
    }
    EXPECT_EQ(workerLines, expected);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Thread create"), 1);
}

TEST_F(ServiceTest, RelativePathsMeanTheCallersFolder)
{
    WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=10\nLogActivated=0\n");
    MakeDatabase();
    // With the current folder set to the temporary folder, the relative "work" and "SDSConfig.ini"
    // resolve inside it; LogActivated=0 means no log file appears.
    std::filesystem::current_path(dir.Path());
    options.dir = "work";
    options.config = "SDSConfig.ini";
    EXPECT_EQ(Run(), 0) << err.str();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(work()));
    EXPECT_FALSE(std::filesystem::exists(work() + "/Velquist.log.txt"));
}

TEST_F(ServiceTest, MissingSettingsAreLoggedAndEndTheServiceWithAFailure)
{
    // No SDSConfig.ini: logging is on and WaitMessage has no value.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(inbox.startups, 0u);
    EXPECT_EQ(LogTexts(),
        (std::vector<std::string> {
            "Configuration error: General/WaitMessage in " + options.config + " is missing; the service stops" }));
    EXPECT_NE(err.str().find("WaitMessage"), std::string::npos);
}

TEST_F(ServiceTest, AWaitThatIsNoNumberIsNamedEvenWithLoggingOff)
{
    // "1s" is not a number, and the stray "nonsense" line produces the read-error line; both are
    // logged even though LogActivated is 0.
    WriteText(options.config, "[General]\nWaitMessage=1s\nLogActivated=0\nnonsense\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(LogTexts(),
        (std::vector<std::string> { "Configuration read error. Please check your settings!",
            "Configuration error: General/WaitMessage in " + options.config
                + " is not a number of milliseconds (\"1s\"); the service stops" }));
}

TEST_F(ServiceTest, LogActivatedZeroWritesNoLog)
{
    WriteText(options.config, "[General]\nWaitMessage=10\nLogActivated=0\n");
    MakeDatabase();
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(std::filesystem::exists(work() + "/Velquist.log.txt"));
}

TEST_F(ServiceTest, NoDatabaseIsLoggedAndTheServiceRunsKeepingItsItems)
{
    WriteText(options.config, "[General]\nWaitMessage=10\n");
    inbox.Put(8, CItemBuilder().Text("later").FromTsi(1));
    // Without a database the service still returns 0, logs the failure and keeps item 8 in the
    // inbox rather than deleting it.
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(std::filesystem::exists(work() + "/SDSLocation.db")); // never made by the service
    const std::vector<std::string> texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "SQL configuration failed !!!"), texts.end());
    EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 8 }));
}

// A database made after the start is opened by the next pass, and one
// replaced under the running service is found anew: the items that waited
// for it are stored then.
TEST_F(ServiceTest, ADatabaseMadeOrReplacedLaterIsUsedByTheNextPass)
{
    // WaitMessage=0 lets passes follow one another without a pause, and this onPassEnd replaces
    // the stop after the first pass. Pass 1 finds no database and keeps item 8, then one is made.
    // Pass 2 stores "first", then the file is replaced and item 9 is added. Pass 3 stores
    // "second", and pass 4 stops the run. Only "second" remains, because the row for "first" went
    // away with the old file.
    WriteText(options.config, "[General]\nWaitMessage=0\n");
    const std::string db = work() + "/SDSLocation.db";
    inbox.Put(8, CItemBuilder().Text("first").FromTsi(1));
    inbox.onPassEnd = [&] {
        if (inbox.passes == 1) {
            EXPECT_EQ(inbox.Numbers(), (std::vector<std::int32_t> { 8 })) << "kept: no database yet";
            MakeDatabase();
        } else if (inbox.passes == 2) {
            EXPECT_TRUE(inbox.Numbers().empty());
            std::filesystem::remove(db);
            MakeDatabase();
            inbox.Put(9, CItemBuilder().Text("second").FromTsi(2));
        } else if (inbox.passes == 4) {
            stop.Stop();
        }
    };
    EXPECT_EQ(Run(), 0) << err.str();
    EXPECT_TRUE(inbox.Numbers().empty()) << Log();
    EXPECT_EQ(
        CTestDatabase(db).Rows("SELECT message FROM messq"), (std::vector<std::vector<std::string>> { { "second" } }));
}

TEST_F(ServiceTest, ALibraryThatDoesNotStartEndsTheServiceWithAFailure)
{
    WriteText(options.config, "[General]\nWaitMessage=10\n");
    MakeDatabase();
    // Start-up returns -6: the service still shuts the library down once, returns 1 and gives the
    // error number in both the log and err.
    inbox.startupResult = -6;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(inbox.shutdowns, 1u);
    const std::vector<std::string> texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Korvalden can not start. Error number: -6"), texts.end());
    EXPECT_NE(err.str().find("did not start"), std::string::npos);
}

// Out of threads, the service ends with a failure and says why.
TEST_F(ServiceTest, NoWorkerThreadEndsTheServiceWithAFailure)
{
    WriteText(options.config, "[General]\nWaitMessage=10\n");
    // Both folders are opened to everyone so the ordinary user can enter and write them.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(work(), std::filesystem::perms::all);
    const int code = RunAsOrdinaryUser(
        [this] {
            const int result = Run();
            const bool said = err.str().find("worker thread cannot be started") != std::string::npos;
            // Bit 1 means the status was not 1 and bit 2 means err gave no reason, so the parent
            // learns which check failed from one exit code.
            return (result == 1 ? 0 : 1) | (said ? 0 : 2);
        },
        ChildThreads::None);
    EXPECT_NE(code, kChildThrew) << "an exception came out of the service";
    EXPECT_EQ(code, 0) << "1: not a failure status, 2: no reason given";
}

TEST_F(ServiceTest, AMissingWorkingFolderFails)
{
    options.dir = dir / "absent";
    // A working folder that does not exist ends the run with 1, and err says the folder cannot be
    // entered.
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err.str().find("cannot enter"), std::string::npos);
}

// The real signal path: a thread that blocks the stop signals takes SIGTERM
// directed at it, and the worker's end wakes it just as well.
TEST(SignalStop, TermSignalAndWorkerEndBothEndTheWait)
{
    for (const bool bySignal : { true, false }) {
        // The promise makes sure the thread has made its CSignalStop and published the pointer
        // before the main thread sends SIGTERM or calls WorkerEnded.
        std::promise<void> ready;
        CSignalStop* shared = nullptr;
        int result = -1;
        std::thread waiter([&] {
            CSignalStop stop;
            shared = &stop;
            ready.set_value();
            result = stop.Wait();
        });
        ready.get_future().wait();
        if (bySignal)
            ::pthread_kill(waiter.native_handle(), SIGTERM);
        else
            shared->WorkerEnded();
        waiter.join();
        // Wait returns the signal's number when SIGTERM ended it, and 0 when the worker's end did.
        EXPECT_EQ(result, bySignal ? SIGTERM : 0);
    }
}

} // namespace
