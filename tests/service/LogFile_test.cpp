// Velquist.log.txt: line format, escapes, mode, failures and two writers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <thread>

#include "service/LogFile.h"
#include "tests/service/FakeInbox.h"

namespace {

// Only date and time fields are set; tm_year counts from 1900 and tm_mon from 0, which gives
// 2026-01-05 07:08:09.
std::tm FixedTime()
{
    std::tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

TEST(LogFile, OneLineOfLocalTimeAndEscapedText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    // Line breaks, other control bytes and the zero byte become escapes with upper-case hex, so
    // text cannot start a fake log line. The backslash is doubled so escapes stay unambiguous, and
    // bytes of 0x80 and above pass unchanged.
    const Case cases[] = {
        { "plain", "Thread create", "2026-01-05 07:08:09 : Thread create\n" },
        { "forged line", "hi\n2026-01-05 07:08:09 : Deleted: 3",
            "2026-01-05 07:08:09 : hi\\n2026-01-05 07:08:09 : Deleted: 3\n" },
        { "other controls", std::string("a\rb\tc\x01\x7f\\d", 9), "2026-01-05 07:08:09 : a\\rb\\tc\\x01\\x7F\\\\d\n" },
        { "zero byte", std::string("a\0b", 3), "2026-01-05 07:08:09 : a\\x00b\n" },
        { "UTF-8 kept",
            "Gr\xC3\xBC\xC3\x9F"
            "e",
            "2026-01-05 07:08:09 : Gr\xC3\xBC\xC3\x9F"
            "e\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogLine(FixedTime(), c.text), c.line) << c.name;
}

TEST(LogFile, AppendsCreatesWithMode0640AndHonoursTheSwitch)
{
    CTempDir dir;
    // A umask of 022 removes no bit of 0640, so the mode checked below is the one the log file
    // itself sets.
    const mode_t old = ::umask(022);
    CLogFile log(dir / "Velquist.log.txt", FixedTime);
    log.Write("one");
    log.Write("two");
    ::umask(old);
    EXPECT_EQ(ReadWholeFile(dir / "Velquist.log.txt"), "2026-01-05 07:08:09 : one\n2026-01-05 07:08:09 : two\n");
    struct stat info { };
    ASSERT_EQ(::stat((dir / "Velquist.log.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Moved away while running: the next line makes a new file.
    std::filesystem::rename(dir / "Velquist.log.txt", dir / "old.txt");
    // While disabled, a write neither writes nor reopens the file, so nothing appears at the moved
    // path.
    log.SetEnabled(false);
    log.Write("not written");
    EXPECT_FALSE(std::filesystem::exists(dir / "Velquist.log.txt"));
    log.SetEnabled(true);
    log.Write("three");
    EXPECT_EQ(ReadWholeFile(dir / "Velquist.log.txt"), "2026-01-05 07:08:09 : three\n");
}

TEST(LogFile, AFailingWriteIsCountedNeverThrown)
{
    CTempDir dir;
    // The folder does not exist, so opening fails; the line is lost and counted, not raised.
    CLogFile log(dir / "missing-folder/Velquist.log.txt");
    EXPECT_NO_THROW(log.Write("lost"));
    EXPECT_EQ(log.FailedWrites(), 1u);
}

TEST(LogFile, LinesFromTwoThreadsStayWhole)
{
    CTempDir dir;
    CLogFile log(dir / "Velquist.log.txt");
    const std::string a(300, 'a'), b(300, 'b');
    std::thread first([&] {
        for (int i = 0; i < 300; ++i)
            log.Write(a);
    });
    for (int i = 0; i < 300; ++i)
        log.Write(b);
    first.join();
    std::istringstream lines(ReadWholeFile(dir / "Velquist.log.txt"));
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d : )");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // 22 is the stamp "YYYY-MM-DD HH:MM:SS : ": 19 characters plus 3.
        ASSERT_EQ(line.size(), 22u + 300u) << line.substr(0, 40);
        ASSERT_TRUE(std::regex_match(line.substr(0, 22), stamp)) << line.substr(0, 40);
        const std::string text = line.substr(22);
        ASSERT_TRUE(text == a || text == b) << line.substr(0, 40);
    }
    // 300 lines from each of the two threads.
    EXPECT_EQ(count, 600);
}

} // namespace
