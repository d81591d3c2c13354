// A fake library inbox of SdsItems built byte by byte at the record's
// offsets, and a real SQLite file made from service/schema.sql.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "service/Inbox.h"

// An SdsItem written at literal offsets, independent of the public header.
class CItemBuilder {
public:
    // Each setter writes into a zero-initialised fixed-size byte array; at() throws if an offset
    // falls outside it.
    CItemBuilder& Kind(std::uint8_t kind) { return Put8(128, kind); }
    CItemBuilder& Protocol(std::uint16_t value) { return Put16(132, value); }
    // Marks the sender as a TSI by writing 0 at offset 32, then stores each number little-endian.
    CItemBuilder& FromTsi(std::uint32_t ssi, std::uint16_t mnc = 0, std::uint16_t mcc = 0)
    {
        Put8(32, 0);
        Put16(40, mnc);
        Put16(42, mcc);
        return Put32(36, ssi);
    }
    // Marks the sender as dialled digits by writing 1 at offset 32 and the count at 36. One byte
    // per digit follows from offset 37 up to 60, so at most 24 digits are kept. The count is
    // written as given and is not checked against the digits.
    CItemBuilder& FromDialled(const std::string& digits, std::uint8_t count)
    {
        Put8(32, 1);
        Put8(36, count);
        for (std::size_t i = 0; i < digits.size() && 37 + i < 61; ++i)
            Put8(37 + i, static_cast<std::uint8_t>(digits[i]));
        return *this;
    }
    // Copies at most 255 bytes from offset 136 and stores the length in bits at offset 134. For
    // example, 3 bytes give 24, and anything over 255 bytes gives 2040.
    CItemBuilder& UserData(const std::vector<std::uint8_t>& data)
    {
        for (std::size_t i = 0; i < data.size() && i < 255; ++i)
            Put8(136 + i, data[i]);
        return Put16(134, static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), 255) * 8));
    }
    // A text message: coding byte, then the characters as bytes (Latin-1).
    CItemBuilder& Text(const std::string& latin1)
    {
        // The vector is filled with 0x01, and the copy overwrites everything but index 0, which
        // keeps the coding byte. "ab" becomes 0x01 'a' 'b', which is 24 bits.
        std::vector<std::uint8_t> data(latin1.size() + 1, 0x01);
        std::copy(latin1.begin(), latin1.end(), data.begin() + 1);
        return Kind(4).Protocol(130).UserData(data);
    }
    CItemBuilder& Location(const std::vector<std::uint8_t>& report) { return Kind(5).Protocol(131).UserData(report); }
    const SdsItemBytes& Bytes() const { return m_bytes; }

private:
    CItemBuilder& Put8(std::size_t offset, std::uint8_t value)
    {
        m_bytes.at(offset) = value;
        return *this;
    }
    // Little-endian: Put16(40, 0x0106) writes 0x06 at 40 and 0x01 at 41, and Put32 writes its low
    // half before its high half.
    CItemBuilder& Put16(std::size_t offset, std::uint16_t value)
    {
        Put8(offset, value & 0xFF);
        return Put8(offset + 1, value >> 8);
    }
    CItemBuilder& Put32(std::size_t offset, std::uint32_t value)
    {
        Put16(offset, value & 0xFFFF);
        return Put16(offset + 2, value >> 16);
    }
    SdsItemBytes m_bytes {};
};

// Slots 1 to 256 hold items in a map, and one mutex guards every access. Reading slot 256 counts
// as the end of a pass and wakes WaitForPasses.
class CFakeInbox final : public IKorvaldenInbox {
public:
    std::int32_t Startup(std::uint32_t version) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++startups;
        startupVersion = version;
        return startupResult;
    }
    void Shutdown() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++shutdowns;
    }
    // Returns -1 outside 1..256, -2 for an empty slot, and 0 with a copy of the item otherwise.
    std::int32_t ReadItem(std::int32_t number, SdsItemBytes& item) override
    {
        std::function<void()> afterPass;
        std::int32_t result = -2;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (number < 1 || number > 256)
                return -1;
            const auto it = items.find(number);
            if (it != items.end()) {
                item = it->second;
                result = 0;
            }
            // The end-of-pass callback is copied under the lock but run after the lock is
            // released. The callback can therefore call Put or Numbers without locking the
            // non-recursive mutex a second time.
            if (number == 256) {
                ++passes;
                afterPass = onPassEnd;
                m_changed.notify_all();
            }
        }
        if (afterPass)
            afterPass();
        return result;
    }
    // Every call is recorded, even rejected ones. Number 0 clears every slot, and a nonzero
    // deleteResult is returned after recording but before anything is erased.
    std::int32_t DeleteItem(std::int32_t number) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        deleteCalls.push_back(number);
        if (number < 0 || number > 256)
            return -1;
        if (deleteResult != 0)
            return deleteResult;
        if (number == 0)
            items.clear();
        else
            items.erase(number);
        return 0;
    }

    void Put(std::int32_t number, const CItemBuilder& item)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        items[number] = item.Bytes();
    }
    std::vector<std::int32_t> Numbers()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::int32_t> numbers;
        for (const auto& [number, item] : items)
            numbers.push_back(number);
        return numbers;
    }
    // Returns false if the pass count is not reached within 20 seconds.
    bool WaitForPasses(unsigned count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return passes >= count; });
    }

    // Read by tests after the worker has ended.
    std::map<std::int32_t, SdsItemBytes> items;
    std::int32_t startupResult = 0;
    std::int32_t deleteResult = 0;
    unsigned startups = 0;
    unsigned shutdowns = 0;
    std::uint32_t startupVersion = 0;
    unsigned passes = 0;
    std::vector<std::int32_t> deleteCalls;
    std::function<void()> onPassEnd;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A temporary folder, removed with everything in it.
class CTempDir {
public:
    // mkdtemp replaces the six X characters in place and creates a new folder under that name.
    CTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velquist-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    // The error code swallows failures, so the destructor never throws.
    ~CTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Returns a string, not a path, so results pass straight to functions taking std::string.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A second connection on the same file, for making it and reading it back.
class CTestDatabase {
public:
    // Open and close results are not checked; a failed open shows up only as Exec returning false
    // or Rows returning nothing.
    explicit CTestDatabase(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~CTestDatabase() { sqlite3_close(m_db); }
    void CreateFromSchema() { Exec(ReadWholeFile(VELQUIST_SCHEMA_FILE)); }
    bool Exec(const std::string& sql)
    {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Every column comes back as text, with SQL NULL as the string "NULL". A statement that fails
    // to prepare yields no rows, and sqlite3_finalize accepts the null statement.
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.emplace_back(text != nullptr ? std::string(text, sqlite3_column_bytes(statement, i)) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};
