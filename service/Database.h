// SDSLocation.db through the SQLite C API. Every value is bound to a named
// parameter; only the time column is computed, by the statement itself.
#pragma once

#include <string>
#include <string_view>

#include "service/LipReport.h"

struct sqlite3;
struct sqlite3_stmt;

inline constexpr const char* kDatabaseFileName = "SDSLocation.db";
inline constexpr int kDefaultBusyTimeoutMs = 1000;

// What became of one row. Retry: the database cannot take it now (locked,
// full, unreadable or not open) and may on a later pass. Rejected: the
// statement itself fails (no such table, a constraint or column type of the
// site's schema) and would fail the same way on every pass.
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
    // The last failure concerns the file itself (moved or replaced under the
    // connection, unreadable, not a database), not its locks or its room.
    bool FileFailed() const;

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
    int m_lastFailure = 0; // extended result code
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertMessage = nullptr;
    sqlite3_stmt* m_insertLocation = nullptr;
};
