// SDSLocation.db through the SQLite C API. Every value is bound to a named
// parameter; only the time column is computed, by the statement itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/LipReport.h"
#include "service/SdsItemFields.h"

struct sqlite3;
struct sqlite3_stmt;

inline constexpr const char* kDatabaseFileName = "SDSLocation.db";
inline constexpr int kDefaultBusyTimeoutMs = 1000;
// The service's own table beside the site's: the inbox items whose rows are
// committed, so that a restart between the commit and the items' deletion
// deletes them without storing them again.
inline constexpr const char* kHandoverTable = "velquist_handover";

// What became of one row. Retry: the database failed (not open, locked,
// full, read-only, damaged, or the statement cannot be prepared: no such
// table or column) and may take it on a later pass. Rejected: the database
// refused this row itself (a constraint, a column type, too big) and would
// refuse it on every pass.
enum class InsertOutcome { Stored, Retry, Rejected };

class CSdsDatabase {
public:
    CSdsDatabase() = default;
    CSdsDatabase(const CSdsDatabase&) = delete;
    CSdsDatabase& operator=(const CSdsDatabase&) = delete;
    ~CSdsDatabase();

    // Opens an existing database for reading and writing; the file and its
    // tables are made outside the service, so a missing file is an error.
    bool Open(const std::string& path, int busyTimeoutMs, std::string& error);
    // Opens the database of the last Open again: one missing at the start
    // may have been made since, one replaced or moved is found anew.
    bool Reopen(std::string& error);
    bool IsOpen() const { return m_db != nullptr; }
    void Close();

    // One write transaction per pass. Begin takes the write lock at once, so
    // a locked database fails here rather than halfway through a pass.
    bool Begin(std::string& error);
    bool Commit(std::string& error);
    void Rollback();
    // False when SQLite ended the transaction itself after a failed statement.
    bool InTransaction() const;

    // Stored means inserted in the open transaction, not yet committed.
    InsertOutcome InsertMessage(std::string_view message, std::string_view fromwho, std::string& error);
    InsertOutcome InsertLocation(const LipValues& values, std::string_view fromwho, std::string& error);

    // The hand-over table, made when missing; read, written and pruned in the
    // pass's transaction. False (or Retry) with `error` on a failure.
    bool ReadHandover(std::vector<InboxItemIdentity>& identities, std::string& error);
    InsertOutcome RecordHandover(const InboxItemIdentity& identity, std::string& error);
    bool ForgetHandover(std::int32_t number, std::string& error);

    // The statements with their values written in, for the log only.
    static std::string DescribeMessageInsert(std::string_view message, std::string_view fromwho);
    static std::string DescribeLocationInsert(const LipValues& values, std::string_view fromwho);

private:
    bool Execute(const char* sql, std::string& error);
    int Prepare(sqlite3_stmt*& slot, const std::string& sql);
    InsertOutcome Step(sqlite3_stmt* statement, std::string& error);
    InsertOutcome Failed(int rc, std::string& error);
    std::string LastError() const;

    std::string m_path;
    int m_busyTimeoutMs = 0;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertMessage = nullptr;
    sqlite3_stmt* m_insertLocation = nullptr;
    sqlite3_stmt* m_selectHandover = nullptr;
    sqlite3_stmt* m_recordHandover = nullptr;
    sqlite3_stmt* m_forgetHandover = nullptr;
};
