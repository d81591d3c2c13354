// The inbox polling worker: starts the library, then pass after pass stores
// the text messages and location reports of the inbox in the database and
// deletes what it has dealt with, until it is asked to stop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "service/Database.h"
#include "service/Inbox.h"
#include "service/LogFile.h"

struct PassResult {
    unsigned read = 0; // items copied out of the inbox
    unsigned stored = 0; // rows committed
    unsigned deleted = 0; // items deleted from the inbox
    unsigned rejected = 0; // storable items deleted unstored: their statement failed in itself
    unsigned kept = 0; // storable items left for the next pass
};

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

private:
    bool StopRequested();
    bool WaitBetweenPasses();

    IKorvaldenInbox& m_inbox;
    CSdsDatabase& m_database;
    CLogFile& m_log;
    const std::uint32_t m_waitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
