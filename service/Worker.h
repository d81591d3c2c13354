// The inbox polling worker: starts the library, then pass after pass stores
// the text messages and location reports of the inbox in the database and
// deletes what it has dealt with, until it is asked to stop.
#pragma once

#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "service/Database.h"
#include "service/Inbox.h"
#include "service/LogFile.h"

// The shortest wait between two passes, whatever WaitMessage says: an idle
// service must not poll the inbox without pause.
inline constexpr std::uint32_t kMinimumWaitMs = 10;

// Logged by the first pass that stores again after the database failed.
inline constexpr const char* kDatabaseRecoveredLine = "SQL Error cleared: the database stores rows again";

struct PassResult {
    unsigned read = 0;         // items copied out of the inbox
    unsigned stored = 0;       // rows committed
    unsigned deleted = 0;      // items deleted from the inbox
    unsigned storedBefore = 0; // items deleted without a row: committed by an earlier pass
    unsigned rejected = 0;     // storable items deleted unstored: the database refused their row
    unsigned kept = 0;         // storable items left for the next pass
};

// Points of a pass, for tests that stop the process there.
enum class PassStep {
    ItemRead,    // an item copied out of the inbox
    RowInserted, // a row inserted, not yet committed
    Committed,   // the pass's transaction committed, no item deleted yet
    ItemDeleted, // one item deleted from the inbox
};
using PassStepHook = void (*)(void* context, PassStep step);

class CInboxWorker {
public:
    CInboxWorker(IKorvaldenInbox& inbox, CSdsDatabase& database, CLogFile& log, std::uint32_t waitMs);
    CInboxWorker(const CInboxWorker&) = delete;
    CInboxWorker& operator=(const CInboxWorker&) = delete;
    ~CInboxWorker();

    // The thread's body. Calls the library's shut-down exactly once, however
    // it ends. True when it ended because it was asked to; false when the
    // library did not start.
    bool Run();

    // Ends Run promptly: wakes the wait between passes.
    void RequestStop();

    // One pass over items 1 to 256.
    PassResult RunPass();

    void SetStepHook(PassStepHook hook, void* context)
    {
        m_hook = hook;
        m_hookContext = context;
    }

private:
    enum class ItemFate { Keep, Stored, StoredBefore, Refused, NotStored };

    void StoreEntries(const std::vector<InboxEntry>& entries, const std::bitset<kLastInboxItem + 1>& freeItems,
        std::vector<ItemFate>& fates);
    // True when the pass's transaction committed; `failed` when the database
    // failed (as opposed to refusing a row).
    bool StoreInTransaction(const std::vector<InboxEntry>& entries, const std::bitset<kLastInboxItem + 1>& freeItems,
        std::vector<ItemFate>& fates, bool& failed);
    void DatabaseFailed(const std::string& line, bool& failed);
    bool StopRequested();
    bool WaitBetweenPasses();
    void Step(PassStep step) const
    {
        if (m_hook != nullptr)
            m_hook(m_hookContext, step);
    }

    IKorvaldenInbox& m_inbox;
    CSdsDatabase& m_database;
    CLogFile& m_log;
    const std::uint32_t m_waitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Items this worker deleted since its last commit: their recorded
    // identities name items gone for certain, whatever holds the number now.
    std::bitset<kLastInboxItem + 1> m_deletedSinceCommit;
    // Since a pass met the database failing, until one commits again.
    bool m_databaseFailing = false;
    PassStepHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};
