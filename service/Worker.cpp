#include "service/Worker.h"

#include <algorithm>
#include <array>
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
    m_wake.wait_for(lock, std::chrono::milliseconds(std::max(m_waitMs, kMinimumWaitMs)), [this] { return m_stop; });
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
    std::bitset<kLastInboxItem + 1> freeItems;
    SdsItemBytes item;
    for (std::int32_t number = kFirstInboxItem; number <= kLastInboxItem; ++number) {
        item.fill(0);
        const std::int32_t read = m_inbox.ReadItem(number, item);
        if (read != 0) {
            // Free, or not readable: tried again next pass.
            if (read == kInboxItemFree)
                freeItems.set(static_cast<std::size_t>(number));
            continue;
        }
        ++result.read;
        entries.push_back(ParseInboxItem(number, item));
        Step(PassStep::ItemRead);
    }
    if (entries.empty())
        return result;

    std::vector<ItemFate> fates(entries.size(), ItemFate::Keep);
    StoreEntries(entries, freeItems, fates);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InboxEntry& entry = entries[i];
        switch (fates[i]) {
        case ItemFate::Keep:
            ++result.kept;
            continue;
        case ItemFate::Stored:
            ++result.stored;
            break;
        case ItemFate::StoredBefore:
            ++result.storedBefore;
            break;
        case ItemFate::Refused:
            ++result.rejected;
            break;
        case ItemFate::NotStored:
            break;
        }
        if (m_inbox.DeleteItem(entry.number) == 0) {
            m_deletedSinceCommit.set(static_cast<std::size_t>(entry.number));
            ++result.deleted;
            m_log.Write("Deleted: " + std::to_string(entry.number));
            Step(PassStep::ItemDeleted);
        } else {
            m_log.Write("Error delete: " + std::to_string(entry.number));
        }
    }
    return result;
}

// One transaction per pass, holding the rows and, beside them, the identity
// of each item whose row it holds. An item is deleted only once its row is
// committed, so a database that fails (missing, locked, full, read-only,
// damaged, emptied, replaced, without its tables) loses nothing: the item
// waits in the inbox for a later pass, which opens the database anew. An
// item whose identity was committed before is deleted without a row: the
// service stopped between that commit and the delete. An item whose row the
// database refuses is deleted without it: it would be refused on every pass,
// and such items would fill the inbox until the library drops all new traffic.
void CInboxWorker::StoreEntries(const std::vector<InboxEntry>& entries,
    const std::bitset<kLastInboxItem + 1>& freeItems, std::vector<ItemFate>& fates)
{
    bool anyStorable = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].action == InboxItemAction::DeleteOnly)
            fates[i] = ItemFate::NotStored;
        else
            anyStorable = true;
    }
    if (!anyStorable)
        return;

    bool failed = false;
    const bool committed = StoreInTransaction(entries, freeItems, fates, failed);
    bool kept = false;
    for (const ItemFate fate : fates)
        kept = kept || fate == ItemFate::Keep;
    // The connection may hold a file that was replaced or emptied under it,
    // or a schema read before the site mended it: the next pass opens the
    // database afresh.
    if (kept)
        m_database.Close();
    if (failed) {
        m_databaseFailing = true;
    } else if (committed && m_databaseFailing) {
        m_databaseFailing = false;
        m_log.Write(kDatabaseRecoveredLine);
    }
}

// The database's own failures are logged when they start, not on every pass
// that meets them again.
void CInboxWorker::DatabaseFailed(const std::string& line, bool& failed)
{
    if (!failed && !m_databaseFailing)
        m_log.Write(line);
    failed = true;
}

bool CInboxWorker::StoreInTransaction(const std::vector<InboxEntry>& entries,
    const std::bitset<kLastInboxItem + 1>& freeItems, std::vector<ItemFate>& fates, bool& failed)
{
    std::string error;
    // A database missing at the start, or closed after a failing pass, is
    // opened afresh: its items waited for it in the inbox.
    if (!m_database.IsOpen() && !m_database.Reopen(error)) {
        DatabaseFailed(std::string("SQL Error:open ") + kDatabaseFileName + ": " + error, failed);
        return false;
    }
    if (!m_database.Begin(error)) {
        DatabaseFailed("SQL Error:BEGIN IMMEDIATE: " + error, failed);
        return false;
    }
    std::vector<InboxItemIdentity> handedOver;
    if (!m_database.ReadHandover(handedOver, error)) {
        DatabaseFailed(std::string("SQL Error:") + kHandoverTable + ": " + error, failed);
        m_database.Rollback();
        return false;
    }
    std::array<const InboxItemIdentity*, kLastInboxItem + 1> byNumber {};
    for (const InboxItemIdentity& identity : handedOver) {
        if (identity.number >= kFirstInboxItem && identity.number <= kLastInboxItem)
            byNumber[static_cast<std::size_t>(identity.number)] = &identity;
    }
    bool open = true;
    auto forget = [&](std::int32_t number) {
        if (open && !m_database.ForgetHandover(number, error))
            DatabaseFailed(std::string("SQL Error:DELETE FROM ") + kHandoverTable + ": " + error, failed);
        open = open && m_database.InTransaction();
    };
    // An identity names an item gone for certain once its number reads as
    // free, or once this worker deleted it; it is pruned then, so the table
    // never holds more than the inbox can.
    for (std::int32_t number = kFirstInboxItem; number <= kLastInboxItem; ++number) {
        const auto n = static_cast<std::size_t>(number);
        if (byNumber[n] != nullptr && (freeItems.test(n) || m_deletedSinceCommit.test(n))) {
            forget(number);
            byNumber[n] = nullptr;
        }
    }

    std::vector<bool> inserted(entries.size(), false);
    for (std::size_t i = 0; i < entries.size() && open; ++i) {
        const InboxEntry& entry = entries[i];
        if (entry.action == InboxItemAction::DeleteOnly)
            continue;
        const InboxItemIdentity* before = byNumber[static_cast<std::size_t>(entry.number)];
        if (before != nullptr && *before == entry.identity) {
            fates[i] = ItemFate::StoredBefore;
            continue;
        }
        std::string described;
        std::string logged;
        InsertOutcome outcome = InsertOutcome::Retry;
        if (entry.action == InboxItemAction::StoreText) {
            outcome = m_database.InsertMessage(entry.text, entry.fromwho, error);
            described = CSdsDatabase::DescribeMessageInsert(entry.text, entry.fromwho);
            logged = described;
        } else {
            outcome = m_database.InsertLocation(entry.location, entry.fromwho, error);
            described = CSdsDatabase::DescribeLocationInsert(entry.location, entry.fromwho);
            logged = "Location:" + described;
        }
        // While the database fails, the statements of the items that wait
        // for it are not logged again on every pass.
        if (outcome == InsertOutcome::Retry)
            DatabaseFailed("SQL Error:" + described + ": " + error, failed);
        else
            m_log.Write(logged);
        if (outcome == InsertOutcome::Stored) {
            outcome = m_database.RecordHandover(entry.identity, error);
            if (outcome != InsertOutcome::Stored) {
                // A row without its identity could be stored twice.
                DatabaseFailed(std::string("SQL Error:INSERT INTO ") + kHandoverTable + ": " + error, failed);
                m_database.Rollback();
                open = false;
                break;
            }
            inserted[i] = true;
            Step(PassStep::RowInserted);
        } else if (outcome == InsertOutcome::Rejected) {
            m_log.Write("SQL Error:" + described + ": " + error);
            fates[i] = ItemFate::Refused;
        }
        // SQLite rolled the whole transaction back (disk full, I/O error, a
        // trigger's RAISE(ROLLBACK)): no row of this pass is stored, and the
        // items not yet tried wait for the next pass.
        open = m_database.InTransaction();
    }

    // Another item in the place of one recorded: the recorded one is gone
    // (a stored item's identity has replaced it already).
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InboxItemIdentity* before = byNumber[static_cast<std::size_t>(entries[i].number)];
        if (before != nullptr && !(*before == entries[i].identity) && !inserted[i])
            forget(entries[i].number);
    }

    if (!open)
        return false;
    if (!m_database.Commit(error)) {
        DatabaseFailed("SQL Error:COMMIT: " + error, failed);
        m_database.Rollback();
        return false;
    }
    m_deletedSinceCommit.reset();
    Step(PassStep::Committed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (inserted[i])
            fates[i] = ItemFate::Stored;
    }
    return true;
}
