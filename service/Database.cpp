/*
 * Wraps one SQLite connection: it inserts rows into messq and locations and keeps a handover table
 * of inbox item identities. Open connects to an existing database and makes the handover table.
 * Each insert prepares its statement once, keeps it in a member, then resets, binds and steps it
 * on each call. Failures map to InsertOutcome: Stored on success, Rejected when SQLite refused the
 * row's values, and Retry otherwise, including when there is no connection. Close finalizes the
 * kept statements before closing the connection, and Open, Reopen and the destructor all go
 * through it.
 */
#include "service/Database.h"

#include <sqlite3.h>

namespace {

const std::string kInsertMessageSql
    = "INSERT INTO messq (message, fromwho, time) VALUES (:message, :fromwho, datetime('now'))";

// Builds the location insert from kLipFields: with two fields a and b it gives INSERT INTO
// locations (a, b, fromwho, time) VALUES (:a, :b, :fromwho, datetime('now')). The ", " after each
// field is what fromwho then follows.
std::string BuildInsertLocationSql()
{
    std::string columns;
    std::string values;
    for (const LipField& field : kLipFields) {
        columns += field.column;
        columns += ", ";
        values += ':';
        values += field.column;
        values += ", ";
    }
    return "INSERT INTO locations (" + columns + "fromwho, time) VALUES (" + values + ":fromwho, datetime('now'))";
}

// Built once at static initialisation; InsertLocation binds the same :column names.
const std::string kInsertLocationSql = BuildInsertLocationSql();

const std::string kCreateHandoverSql = std::string("CREATE TABLE IF NOT EXISTS ") + kHandoverTable
    + " (item INTEGER PRIMARY KEY, received_date INTEGER NOT NULL, received_seconds INTEGER NOT NULL,"
      " item_hash INTEGER NOT NULL)";
const std::string kSelectHandoverSql
    = std::string("SELECT item, received_date, received_seconds, item_hash FROM ") + kHandoverTable;
// item is the primary key, so recording a number already present replaces its row instead of
// adding one.
const std::string kRecordHandoverSql = std::string("INSERT OR REPLACE INTO ") + kHandoverTable
    + " (item, received_date, received_seconds, item_hash) VALUES (?1, ?2, ?3, ?4)";
const std::string kForgetHandoverSql = std::string("DELETE FROM ") + kHandoverTable + " WHERE item = ?1";

// Wraps the text in single quotes and doubles each quote inside it, so it's becomes 'it''s'.
std::string Quoted(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// A missing parameter binds index 0, which SQLite refuses with SQLITE_RANGE.
int BindText(sqlite3_stmt* statement, const char* name, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    return sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name), text.data(),
        static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Only these are the row's own: the database took the statement and refused
// this row's values. Any other failure is the database's (its locks, disk,
// file or schema: a table or column missing), which a later pass may find
// mended, so the item waits for it.
InsertOutcome OutcomeOfError(int rc)
{
    // The mask keeps the primary result code, so an extended code such as SQLITE_CONSTRAINT_UNIQUE
    // counts as SQLITE_CONSTRAINT.
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return InsertOutcome::Rejected;
    default:
        return InsertOutcome::Retry;
    }
}

} // namespace

CSdsDatabase::~CSdsDatabase()
{
    Close();
}

bool CSdsDatabase::Open(const std::string& path, int busyTimeoutMs, std::string& error)
{
    // Closing first drops statements prepared on a previous connection, which cannot be used with
    // the new one.
    Close();
    m_path = path;
    m_busyTimeoutMs = busyTimeoutMs;
    // Without SQLITE_OPEN_CREATE a missing file fails instead of being created;
    // SQLITE_OPEN_NOMUTEX means the connection must not be used by two threads at once.
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle holding the message; the Close below releases it.
        error = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        Close();
        return false;
    }
    // Calls meeting a locked database wait up to this many milliseconds before failing with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // Best effort: a database that cannot take it now gets it in a pass.
    std::string ignored;
    Execute(kCreateHandoverSql.c_str(), ignored);
    return true;
}

bool CSdsDatabase::Reopen(std::string& error)
{
    const std::string path = m_path;
    // Opens again with the path and timeout of the last Open.
    return Open(path, m_busyTimeoutMs, error);
}

void CSdsDatabase::Close()
{
    for (sqlite3_stmt** statement :
        { &m_insertMessage, &m_insertLocation, &m_selectHandover, &m_recordHandover, &m_forgetHandover }) {
        // Finalizing a null statement does nothing, so statements never prepared pass through;
        // every statement is finalized before sqlite3_close, which refuses to close while any
        // remain.
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (m_db != nullptr)
        sqlite3_close(m_db);
    m_db = nullptr;
}

std::string CSdsDatabase::LastError() const
{
    return m_db != nullptr ? sqlite3_errmsg(m_db) : "no database connection";
}

bool CSdsDatabase::Execute(const char* sql, std::string& error)
{
    if (m_db == nullptr) {
        error = LastError();
        return false;
    }
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = LastError();
        return false;
    }
    return true;
}

bool CSdsDatabase::Begin(std::string& error)
{
    // IMMEDIATE takes the write lock at once, so a busy database fails here, under the busy
    // timeout, and not at the first write.
    return Execute("BEGIN IMMEDIATE", error);
}

bool CSdsDatabase::Commit(std::string& error)
{
    return Execute("COMMIT", error);
}

void CSdsDatabase::Rollback()
{
    // Autocommit off means a transaction is open; without one, ROLLBACK would only fail.
    if (InTransaction()) {
        std::string ignored;
        Execute("ROLLBACK", ignored);
    }
}

bool CSdsDatabase::InTransaction() const
{
    return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

InsertOutcome CSdsDatabase::Failed(int rc, std::string& error)
{
    // The message is taken at once, before a reset or another call can replace it.
    error = LastError();
    return OutcomeOfError(rc);
}

int CSdsDatabase::Prepare(sqlite3_stmt*& slot, const std::string& sql)
{
    // Kept once prepared; a failure (a table not made yet) is tried again
    // with the next row.
    if (slot == nullptr) {
        const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &slot, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            return rc;
        }
    }
    // Resetting and clearing every binding before use keeps a value from the previous row out of
    // this one.
    sqlite3_reset(slot);
    sqlite3_clear_bindings(slot);
    return SQLITE_OK;
}

InsertOutcome CSdsDatabase::Step(sqlite3_stmt* statement, std::string& error)
{
    const int rc = sqlite3_step(statement);
    // The message is read before the reset, which may replace it.
    const InsertOutcome outcome = rc == SQLITE_DONE ? InsertOutcome::Stored : Failed(rc, error);
    sqlite3_reset(statement);
    return outcome;
}

InsertOutcome CSdsDatabase::InsertMessage(std::string_view message, std::string_view fromwho, std::string& error)
{
    // With no connection, SQLITE_CANTOPEN is classed as Retry, so the item waits for a later pass.
    if (m_db == nullptr)
        return Failed(SQLITE_CANTOPEN, error);
    // Each step runs only while rc is still SQLITE_OK, so the first failing call's code decides
    // the outcome.
    int rc = Prepare(m_insertMessage, kInsertMessageSql);
    if (rc == SQLITE_OK)
        rc = BindText(m_insertMessage, ":message", message);
    if (rc == SQLITE_OK)
        rc = BindText(m_insertMessage, ":fromwho", fromwho);
    return rc == SQLITE_OK ? Step(m_insertMessage, error) : Failed(rc, error);
}

InsertOutcome CSdsDatabase::InsertLocation(const LipValues& values, std::string_view fromwho, std::string& error)
{
    if (m_db == nullptr)
        return Failed(SQLITE_CANTOPEN, error);
    int rc = Prepare(m_insertLocation, kInsertLocationSql);
    // Field i of kLipFields takes values[i]; the loop stops at the first failing bind.
    for (std::size_t i = 0; i < kLipFields.size() && rc == SQLITE_OK; ++i) {
        const std::string name = std::string(":") + kLipFields[i].column;
        rc = sqlite3_bind_int64(
            m_insertLocation, sqlite3_bind_parameter_index(m_insertLocation, name.c_str()), values[i]);
    }
    if (rc == SQLITE_OK)
        rc = BindText(m_insertLocation, ":fromwho", fromwho);
    return rc == SQLITE_OK ? Step(m_insertLocation, error) : Failed(rc, error);
}

bool CSdsDatabase::ReadHandover(std::vector<InboxItemIdentity>& identities, std::string& error)
{
    // Cleared first; a failure part-way leaves the rows read before it in identities.
    identities.clear();
    // Made again when missing: the database may have been replaced or
    // emptied while the service runs. When it is there, this writes nothing.
    if (!Execute(kCreateHandoverSql.c_str(), error))
        return false;
    const int prepared = Prepare(m_selectHandover, kSelectHandoverSql);
    if (prepared != SQLITE_OK) {
        Failed(prepared, error);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(m_selectHandover)) == SQLITE_ROW) {
        InboxItemIdentity identity;
        identity.number = sqlite3_column_int(m_selectHandover, 0);
        // The stamps are read as 64-bit, matching the 64-bit binds in RecordHandover, so values
        // above 2^31 - 1 come back unchanged.
        identity.receivedDate = static_cast<std::uint32_t>(sqlite3_column_int64(m_selectHandover, 1));
        identity.receivedSeconds = static_cast<std::uint32_t>(sqlite3_column_int64(m_selectHandover, 2));
        // The hash was stored as its signed 64-bit image; the cast back restores the same bits.
        identity.hash = static_cast<std::uint64_t>(sqlite3_column_int64(m_selectHandover, 3));
        identities.push_back(identity);
    }
    const bool done = rc == SQLITE_DONE;
    if (!done)
        Failed(rc, error);
    // Reset so that the next ReadHandover starts again from the first row.
    sqlite3_reset(m_selectHandover);
    return done;
}

InsertOutcome CSdsDatabase::RecordHandover(const InboxItemIdentity& identity, std::string& error)
{
    if (m_db == nullptr)
        return Failed(SQLITE_CANTOPEN, error);
    int rc = Prepare(m_recordHandover, kRecordHandoverSql);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(m_recordHandover, 1, identity.number);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(m_recordHandover, 2, identity.receivedDate);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(m_recordHandover, 3, identity.receivedSeconds);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(m_recordHandover, 4, static_cast<sqlite3_int64>(identity.hash));
    return rc == SQLITE_OK ? Step(m_recordHandover, error) : Failed(rc, error);
}

bool CSdsDatabase::ForgetHandover(std::int32_t number, std::string& error)
{
    if (m_db == nullptr) {
        Failed(SQLITE_CANTOPEN, error);
        return false;
    }
    int rc = Prepare(m_forgetHandover, kForgetHandoverSql);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(m_forgetHandover, 1, number);
    if (rc != SQLITE_OK) {
        Failed(rc, error);
        return false;
    }
    // True when the delete ran, also when no row had that number.
    return Step(m_forgetHandover, error) == InsertOutcome::Stored;
}

std::string CSdsDatabase::DescribeMessageInsert(std::string_view message, std::string_view fromwho)
{
    // Text only: the same insert as kInsertMessageSql with the values quoted in; it is never run
    // here.
    return "INSERT INTO messq (message, fromwho, time) VALUES (" + Quoted(message) + ", " + Quoted(fromwho)
        + ", datetime('now'))";
}

std::string CSdsDatabase::DescribeLocationInsert(const LipValues& values, std::string_view fromwho)
{
    std::string columns;
    std::string text;
    for (std::size_t i = 0; i < kLipFields.size(); ++i) {
        columns += kLipFields[i].column;
        columns += ", ";
        text += std::to_string(values[i]);
        text += ", ";
    }
    // The values go in as decimal numbers in kLipFields order, and fromwho is quoted.
    return "INSERT INTO locations (" + columns + "fromwho, time) VALUES (" + text + Quoted(fromwho)
        + ", datetime('now'))";
}
