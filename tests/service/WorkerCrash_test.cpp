// The worker in a child process on a real inbox file and a real database,
// killed at random steps of its passes (inside the inbox's record writes too)
// and right after its commit, then started again; no message is ever lost or
// stored twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>

#include "sds/SdsStore.h"
#include "service/Worker.h"
#include "tests/service/FakeInbox.h"
#include "tests/support/InboxTexts.h"

namespace {

// The inbox file of the library behind the service's interface.
class CStoreInbox final : public IKorvaldenInbox {
public:
    explicit CStoreInbox(CSdsInbox& store)
        : m_store(store)
    {
    }
    std::int32_t Startup(std::uint32_t) override { return 0; }
    void Shutdown() override { }
    std::int32_t ReadItem(std::int32_t number, SdsItemBytes& bytes) override
    {
        SdsItem item {};
        const SdsStoreResult result = m_store.ReadItem(number - 1, false, &item, nullptr, nullptr);
        if (result == SdsStoreResult::Free)
            return -2;
        std::memcpy(bytes.data(), &item, bytes.size());
        return result == SdsStoreResult::Ok ? 0 : -99;
    }
    // The library's numbers for a delete.
    std::int32_t DeleteItem(std::int32_t number) override
    {
        switch (m_store.DeleteItem(number - 1)) {
        case SdsStoreResult::Ok:
            return 0;
        case SdsStoreResult::DamagedMark:
        case SdsStoreResult::BadNumber:
            return -1;
        default:
            return -4;
        }
    }

private:
    CSdsInbox& m_store;
};

// Counts down the steps of the worker and of the inbox's writes and kills
// the process at zero. With onlyCommits, only the commits count.
struct KillPoint {
    int countdown;
    bool onlyCommits;
    void Count(bool commit)
    {
        if ((commit || !onlyCommits) && --countdown == 0)
            ::raise(SIGKILL);
    }
    static void OnPassStep(void* context, PassStep step)
    {
        static_cast<KillPoint*>(context)->Count(step == PassStep::Committed);
    }
    static bool OnWriteStep(void* context, SdsWriteStep)
    {
        static_cast<KillPoint*>(context)->Count(false);
        return true;
    }
};

[[noreturn]] void RunService(const CTempDir& dir, KillPoint kill)
{
    CSdsInbox store(dir / "SDS_Inbox.dcs");
    if (store.Open() != SdsStoreResult::Ok)
        ::_exit(2);
    CSdsDatabase database;
    std::string error;
    if (!database.Open(dir / "SDSLocation.db", 1000, error))
        ::_exit(3);
    CLogFile log(dir / "Velquist.log.txt");
    CStoreInbox inbox(store);
    CInboxWorker worker(inbox, database, log, 0);
    store.SetWriteHook(&KillPoint::OnWriteStep, &kill);
    worker.SetStepHook(&KillPoint::OnPassStep, &kill);
    for (int pass = 0; pass < 10; ++pass) {
        const PassResult result = worker.RunPass();
        if (result.read == 0)
            ::_exit(0);
    }
    ::_exit(4);
}

// 0 when the child ran the inbox empty, -1 when it was killed.
int RunChild(const CTempDir& dir, KillPoint kill)
{
    const pid_t child = ::fork();
    if (child == 0)
        RunService(dir, kill);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -2;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

std::string MessageText(std::uint32_t id)
{
    return "message " + std::to_string(id);
}

void AddMessages(const CTempDir& dir, std::uint32_t first, std::uint32_t count)
{
    CSdsInbox store(dir / "SDS_Inbox.dcs");
    ASSERT_EQ(store.Open(), SdsStoreResult::Ok);
    for (std::uint32_t id = first; id < first + count; ++id) {
        const std::string text = MessageText(id);
        const CItemBuilder builder = CItemBuilder().Text(text).FromTsi(3000 + id);
        SdsItem item;
        std::memcpy(&item, builder.Bytes().data(), sizeof(item));
        ASSERT_EQ(store.AddItem(item, 0, false, true).result, SdsStoreResult::Ok);
    }
    static_cast<void>(store.Close());
}

std::map<std::string, int> StoredCounts(const CTempDir& dir)
{
    std::map<std::string, int> counts;
    for (const auto& row :
        CTestDatabase(dir / "SDSLocation.db").Rows("SELECT message, count(*) FROM messq GROUP BY message"))
        counts[row[0]] = std::stoi(row[1]);
    return counts;
}

// Checks that each message sent so far is stored once or still waits in the
// inbox, and never both stored twice or waiting twice.
void ExpectEachMessageOnce(const CTempDir& dir, std::uint32_t sent, bool inboxEmpty)
{
    const std::map<std::string, int> stored = StoredCounts(dir);
    const std::multiset<std::string> waiting = InboxTexts(dir / "SDS_Inbox.dcs");
    EXPECT_TRUE(!inboxEmpty || waiting.empty());
    for (std::uint32_t id = 0; id < sent; ++id) {
        const std::string text = MessageText(id);
        const auto row = stored.find(text);
        const int rows = row == stored.end() ? 0 : row->second;
        ASSERT_LE(rows, 1) << text << " stored twice";
        ASSERT_LE(waiting.count(text), 1u) << text;
        ASSERT_TRUE(rows == 1 || waiting.count(text) == 1) << text << " lost";
    }
}

TEST(WorkerCrash, AKilledServiceNeitherLosesNorDoublesAMessage)
{
    CTempDir dir;
    CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
    // A pass over four new items takes some sixty steps: four reads and four
    // deletes, each a record write of six or seven steps, and the worker's
    // own. The kills go through every one of them, then hit the commit.
    constexpr int kPassSteps = 70;
    constexpr int kAtCommit = 12;
    constexpr std::uint32_t kPerRun = 4;
    std::uint32_t sent = 0;
    int killed = 0;
    for (int run = 0; run < kPassSteps + kAtCommit; ++run) {
        SCOPED_TRACE(run);
        AddMessages(dir, sent, kPerRun);
        sent += kPerRun;
        const KillPoint kill = run < kPassSteps ? KillPoint { run + 1, false } : KillPoint { 1, true };
        const int ended = RunChild(dir, kill);
        ASSERT_TRUE(ended == 0 || ended == -1) << "child ended with " << ended;
        killed += ended == -1 ? 1 : 0;
        ExpectEachMessageOnce(dir, sent, false);
        // Started again, it empties the inbox.
        ASSERT_EQ(RunChild(dir, KillPoint { 0, false }), 0);
        ExpectEachMessageOnce(dir, sent, true);
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    EXPECT_GE(killed, 60);
    EXPECT_EQ(StoredCounts(dir).size(), sent);
}

} // namespace
