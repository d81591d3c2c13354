#include "service/Worker.h"

#include <chrono>
#include <string>
#include <vector>

#include "service/Os.h"
#include "service/SdsItemFields.h"

CInboxWorker::CInboxWorker(IKorvaldenInbox& inbox, CSdsDatabase& database, CLogFile& log, std::uint32_t waitMs)
    : m_inbox(inbox)
    , m_database(database)
    , m_log(log)
    , m_waitMs(waitMs)
{
}

CInboxWorker::~CInboxWorker()
{
    m_log.Write("Thread destroy");
}

void CInboxWorker::RequestStop()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_stop = true;
    m_wake.notify_all();
}

bool CInboxWorker::StopRequested()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_stop;
}

bool CInboxWorker::WaitBetweenPasses()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_waitMs), [this] { return m_stop; });
    return !m_stop;
}

bool CInboxWorker::Run()
{
    const std::int32_t started = m_inbox.Startup(kKorvaldenInterfaceVersion);
    // Only now: the library's task threads are made during its start and
    // would inherit the worker's lowered priority.
    LowerCurrentThreadPriority();
    m_log.Write("Return value startup:" + std::to_string(started));
    bool asked = true;
    if (started < 0) {
        // A service that cannot reach the network must not look as if it
        // runs: it ends, and the program exits with a failure.
        m_log.Write("Korvalden can not start. Error number: " + std::to_string(started));
        asked = false;
    } else {
        m_log.Write("Korvalden Started");
        // The first pass comes before the first wait, and it reads what
        // arrived while the service was down instead of throwing it away.
        while (!StopRequested()) {
            RunPass();
            if (!WaitBetweenPasses())
                break;
        }
    }
    m_inbox.Shutdown();
    return asked;
}

PassResult CInboxWorker::RunPass()
{
    PassResult result;
    std::vector<InboxEntry> entries;
    SdsItemBytes item;
    for (std::int32_t number = kFirstInboxItem; number <= kLastInboxItem; ++number) {
        item.fill(0);
        if (m_inbox.ReadItem(number, item) != 0)
            continue; // free, or not readable: tried again next pass
        ++result.read;
        entries.push_back(ParseInboxItem(number, item));
    }
    if (entries.empty())
        return result;

    // One transaction per pass. An item of a stored kind is deleted once its
    // row is committed, so a locked, missing or full database loses nothing:
    // the item waits in the inbox for a later pass. An item whose statement
    // fails in itself (no such table, a constraint of the site's schema) is
    // deleted without its row: it would fail on every pass, and such items
    // would fill the inbox until the library drops all new traffic.
    std::vector<InsertOutcome> outcomes(entries.size(), InsertOutcome::Retry);
    bool committed = false;
    bool anyStorable = false;
    for (const InboxEntry& entry : entries)
        anyStorable = anyStorable || entry.action != InboxItemAction::DeleteOnly;
    if (anyStorable) {
        std::string error;
        // A database missing at the start, or failing as a file since, is
        // opened afresh: its items waited for it in the inbox.
        bool open = m_database.IsOpen() || m_database.Reopen(error);
        if (!open) {
            m_log.Write(std::string("SQL Error:open ") + kDatabaseFileName + ": " + error);
        } else {
            open = m_database.Begin(error);
            if (!open)
                m_log.Write("SQL Error:BEGIN IMMEDIATE: " + error);
        }
        for (std::size_t i = 0; i < entries.size() && open; ++i) {
            const InboxEntry& entry = entries[i];
            std::string described;
            if (entry.action == InboxItemAction::StoreText) {
                outcomes[i] = m_database.InsertMessage(entry.text, entry.fromwho, error);
                described = CSdsDatabase::DescribeMessageInsert(entry.text, entry.fromwho);
                m_log.Write(described);
            } else if (entry.action == InboxItemAction::StoreLocation) {
                outcomes[i] = m_database.InsertLocation(entry.location, entry.fromwho, error);
                described = CSdsDatabase::DescribeLocationInsert(entry.location, entry.fromwho);
                m_log.Write("Location:" + described);
            } else {
                continue;
            }
            if (outcomes[i] != InsertOutcome::Stored) {
                m_log.Write("SQL Error:" + described + ": " + error);
                // SQLite rolled the whole transaction back (disk full, I/O
                // error, a trigger's RAISE(ROLLBACK)): no row of this pass is
                // stored, and the items not yet tried wait for the next pass.
                open = m_database.InTransaction();
            }
        }
        if (open) {
            committed = m_database.Commit(error);
            if (!committed) {
                m_log.Write("SQL Error:COMMIT: " + error);
                m_database.Rollback();
            }
        }
        if (m_database.FileFailed())
            m_database.Close();
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InboxEntry& entry = entries[i];
        if (entry.action != InboxItemAction::DeleteOnly) {
            if (outcomes[i] == InsertOutcome::Rejected) {
                ++result.rejected;
            } else if (outcomes[i] == InsertOutcome::Stored && committed) {
                ++result.stored;
            } else {
                ++result.kept;
                continue;
            }
        }
        if (m_inbox.DeleteItem(entry.number) == 0) {
            ++result.deleted;
            m_log.Write("Deleted: " + std::to_string(entry.number));
        } else {
            m_log.Write("Error delete: " + std::to_string(entry.number));
        }
    }
    return result;
}
