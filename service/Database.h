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

class CSdsDatabase {
public:
    CSdsDatabase() = default;
    CSdsDatabase(const CSdsDatabase&) = delete;
    CSdsDatabase& operator=(const CSdsDatabase&) = delete;
    ~CSdsDatabase();

    // Opens an existing database for reading and writing; the file and its
    // tables are made outside the service, so a missing file is an error.
    bool Open(const std::string& path, int busyTimeoutMs, std::string& error);
    bool IsOpen() const { return m_db != nullptr; }
    void Close();

    // One write transaction per pass. Begin takes the write lock at once, so
    // a locked database fails here rather than halfway through a pass.
    bool Begin(std::string& error);
    bool Commit(std::string& error);
    void Rollback();
    // False when SQLite ended the transaction itself after a failed statement.
    bool InTransaction() const;

    bool InsertMessage(std::string_view message, std::string_view fromwho, std::string& error);
    bool InsertLocation(const LipValues& values, std::string_view fromwho, std::string& error);

    // The statements with their values written in, for the log only.
    static std::string DescribeMessageInsert(std::string_view message, std::string_view fromwho);
    static std::string DescribeLocationInsert(const LipValues& values, std::string_view fromwho);

private:
    bool Execute(const char* sql, std::string& error);
    sqlite3_stmt* Prepared(sqlite3_stmt*& slot, const std::string& sql, std::string& error);
    bool Step(sqlite3_stmt* statement, std::string& error);
    std::string LastError() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertMessage = nullptr;
    sqlite3_stmt* m_insertLocation = nullptr;
};
