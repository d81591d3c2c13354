#include "service/Database.h"

#include <sqlite3.h>

namespace {

const std::string kInsertMessageSql
    = "INSERT INTO messq (message, fromwho, time) VALUES (:message, :fromwho, datetime('now'))";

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

const std::string kInsertLocationSql = BuildInsertLocationSql();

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
    return sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name), text.data(),
        static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Errors of the database's state (its locks, its disk, its file, memory) can
// clear by a later pass, a damaged file once it is repaired; any other is the
// statement's own and would come back on every pass.
InsertOutcome OutcomeOfError(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return InsertOutcome::Retry;
    default:
        return InsertOutcome::Rejected;
    }
}

} // namespace

CSdsDatabase::~CSdsDatabase()
{
    Close();
}

bool CSdsDatabase::Open(const std::string& path, int busyTimeoutMs, std::string& error)
{
    Close();
    m_path = path;
    m_busyTimeoutMs = busyTimeoutMs;
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    return true;
}

bool CSdsDatabase::Reopen(std::string& error)
{
    const std::string path = m_path;
    return Open(path, m_busyTimeoutMs, error);
}

bool CSdsDatabase::FileFailed() const
{
    if (m_lastFailure == SQLITE_READONLY_DBMOVED)
        return true;
    switch (m_lastFailure & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

void CSdsDatabase::Close()
{
    m_lastFailure = 0;
    sqlite3_finalize(m_insertMessage);
    sqlite3_finalize(m_insertLocation);
    m_insertMessage = nullptr;
    m_insertLocation = nullptr;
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
        m_lastFailure = sqlite3_extended_errcode(m_db);
        error = LastError();
        return false;
    }
    return true;
}

bool CSdsDatabase::Begin(std::string& error)
{
    m_lastFailure = 0;
    return Execute("BEGIN IMMEDIATE", error);
}

bool CSdsDatabase::Commit(std::string& error)
{
    return Execute("COMMIT", error);
}

void CSdsDatabase::Rollback()
{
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
    m_lastFailure = m_db != nullptr ? sqlite3_extended_errcode(m_db) : rc;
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
    if (m_db == nullptr)
        return Failed(SQLITE_CANTOPEN, error);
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
    for (std::size_t i = 0; i < kLipFields.size() && rc == SQLITE_OK; ++i) {
        const std::string name = std::string(":") + kLipFields[i].column;
        rc = sqlite3_bind_int64(
            m_insertLocation, sqlite3_bind_parameter_index(m_insertLocation, name.c_str()), values[i]);
    }
    if (rc == SQLITE_OK)
        rc = BindText(m_insertLocation, ":fromwho", fromwho);
    return rc == SQLITE_OK ? Step(m_insertLocation, error) : Failed(rc, error);
}

std::string CSdsDatabase::DescribeMessageInsert(std::string_view message, std::string_view fromwho)
{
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
    return "INSERT INTO locations (" + columns + "fromwho, time) VALUES (" + text + Quoted(fromwho)
        + ", datetime('now'))";
}
