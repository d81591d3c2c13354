// A private folder per test and a local clock that the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "sds/SdsStore.h"

// Store results by name in test failures.
inline void PrintTo(SdsStoreResult result, std::ostream* os)
{
    *os << SdsStoreResultName(result);
}
// Lets gtest print an SdsRecordResult as its result name and record number, such as "Ok record 3",
// when a comparison of two of them fails.
inline void PrintTo(const SdsRecordResult& r, std::ostream* os)
{
    *os << SdsStoreResultName(r.result) << " record " << r.record;
}
// Expected result of a write that stored its item in the given record.
inline SdsRecordResult Stored(int record)
{
    return SdsRecordResult { SdsStoreResult::Ok, record };
}
// Expected result of a refused write, whose record is always -1.
inline SdsRecordResult Refused(SdsStoreResult result)
{
    return SdsRecordResult { result, -1 };
}

class CTempFolder {
public:
    CTempFolder()
    {
        // Must be a writable array, since mkdtemp replaces the XXXXXX in place with the name of
        // the folder it made.
        char tmpl[] = "/tmp/korvalden-sds-XXXXXX";
        // On failure m_path stays empty, and the destructor then removes nothing.
        if (mkdtemp(tmpl) != nullptr)
            m_path = tmpl;
    }
    ~CTempFolder()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string File(const char* name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Replaces the file's whole content, truncating whatever was there before.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Installs a manual clock for the life of the object.
class CLocalClock {
public:
    // Sets the time before installing the clock, so the clock already shows the given time once it
    // is installed.
    CLocalClock(int year = 2009, int month = 2, int day = 28, int hour = 12, int minute = 0, int second = 0)
    {
        Set(year, month, day, hour, minute, second);
        SetPlatformClock(&m_clock);
    }
    ~CLocalClock() { SetPlatformClock(nullptr); }
    void Set(int year, int month, int day, int hour, int minute, int second)
    {
        const PlatformLocalTime t {
            .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second
        };
        m_local = t;
        m_clock.SetLocalTime(t);
    }
    // Moves the local time on by whole seconds within the day.
    void AdvanceSeconds(int seconds)
    {
        // Counts seconds from midnight: 12:00:00 plus 90 gives 43290, split back into 12, 1 and
        // 30. Day, month and year stay as they are.
        int total = (m_local.hour * 60 + m_local.minute) * 60 + m_local.second + seconds;
        Set(m_local.year, m_local.month, m_local.day, total / 3600, total / 60 % 60, total % 60);
    }

private:
    CManualClock m_clock;
    PlatformLocalTime m_local;
};
