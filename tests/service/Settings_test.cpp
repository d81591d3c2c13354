// SDSConfig.ini with the rules of the system's settings files.
#include <gtest/gtest.h>

#include <random>

#include "service/Settings.h"
#include "tests/service/FakeInbox.h"

namespace {

// Each case writes its own SDSConfig.ini, or none at all, and checks the three fields
// ReadServiceSettings returns. The no-file and empty-file cases show the defaults: no wait text,
// logging on and no read error.
TEST(ServiceSettings, ReadWithSettingsFileRules)
{
    struct Case {
        const char* name;
        const char* content; // nullptr: no file
        // This is the raw text the reader keeps, not a parsed number. An empty string means the
        // key was not found in [General].
        std::string wait;
        bool log;
        bool readError;
    };
    // The comment line holds 1 + 198 = 199 characters before LogActivated=0 follows on that same
    // line. The key is therefore part of the comment, and logging stays at its default of on.
    const std::string longComment = "[General]\nWaitMessage=1000\n;" + std::string(198, 'x') + "LogActivated=0\n";
    // A value of 300 digits: the expected wait of 7 shows that the reader goes on with the next
    // line after cutting the long one.
    const std::string longValue = "[General]\nLogActivated=" + std::string(300, '1') + "\nWaitMessage=7\n";
    // Only the last case sets readError. Its stray line is neither a section, a comment nor
    // key=value, yet the keys before and after it still count.
    const Case cases[] = {
        { "no file", nullptr, "", true, false },
        { "empty file", "", "", true, false },
        { "both keys", "[General]\nWaitMessage=1000\nLogActivated=0\n", "1000", false, false },
        { "names in any case, values trimmed", "[gEnErAl]\n  waitmessage =  250  \r\nLOGACTIVATED = 0\n", "250", false,
            false },
        { "other section", "[Other]\nWaitMessage=5\nLogActivated=0\n", "", true, false },
        { "first occurrence counts", "[General]\nWaitMessage=1\nWaitMessage=2\n", "1", true, false },
        { "LogActivated any number is true", "[General]\nLogActivated=-7\n", "", true, false },
        { "LogActivated not a number", "[General]\nLogActivated=no\n", "", true, false },
        { "LogActivated empty", "[General]\nLogActivated=\n", "", true, false },
        { "comments", "; a comment\n[General]\n# another\nWaitMessage=30\n", "30", true, false },
        { "indented keys", "[General]\n  LogActivated=0\n\tWaitMessage=1000\n", "1000", false, false },
        { "indented key after a key", "[General]\nWaitMessage=1000\n  LogActivated=0\n", "1000", false, false },
        { "a long line is one line", longComment.c_str(), "1000", true, false },
        { "a long value is cut, the next line still read", longValue.c_str(), "7", true, false },
        { "quoted values", "[General]\nWaitMessage=\"1000\"\nLogActivated='0'\n", "1000", false, false },
        { "a line that is no setting", "[General]\nWaitMessage=40\nthis is not a setting\nLogActivated=0\n", "40",
            false, true },
    };
    for (const Case& c : cases) {
        // A fresh temporary folder for each case keeps one case's file from being read in the next
        // case.
        CTempDir dir;
        const std::string path = dir / "SDSConfig.ini";
        if (c.content != nullptr)
            WriteText(path, c.content);
        const ServiceSettings settings = ReadServiceSettings(path);
        EXPECT_EQ(settings.waitMessage, c.wait) << c.name;
        EXPECT_EQ(settings.logActivated, c.log) << c.name;
        EXPECT_EQ(settings.readError, c.readError) << c.name;
    }
}

// ParseWaitMessage allows surrounding spaces but only plain decimal digits up to 2147483647. The
// number 2147483648, one more than the largest signed 32-bit value, is refused although it fits
// the uint32 result. Signs, units, hex and inner spaces are refused too.
TEST(ServiceSettings, WaitMessageIsADecimalNumberOfMilliseconds)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        { "1000", 1000u },
        { "0", 0u },
        { " 42 ", 42u },
        { "2147483647", 2147483647u },
        { "2147483648", std::nullopt },
        { "99999999999999999999", std::nullopt },
        { "", std::nullopt },
        { "-5", std::nullopt },
        { "+5", std::nullopt },
        { "10ms", std::nullopt },
        { "0x10", std::nullopt },
        { "1 000", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWaitMessage(c.text), c.expected) << '"' << c.text << '"';
}

// The path exists but cannot be read as a file. Unlike the no-file case, this must set readError,
// while all the defaults stay as they were.
TEST(ServiceSettings, UnreadableFileKeepsTheDefaults)
{
    CTempDir dir;
    // A folder where the file should be: it exists and cannot be read.
    std::filesystem::create_directory(dir / "SDSConfig.ini");
    const ServiceSettings settings = ReadServiceSettings(dir / "SDSConfig.ini");
    EXPECT_TRUE(settings.readError);
    EXPECT_TRUE(settings.logActivated);
    EXPECT_EQ(settings.waitMessage, "");
}

TEST(ServiceSettings, RandomTruncatedAndOversizedFilesAreRefusedCalmly)
{
    const std::string good = "[General]\nWaitMessage=1000\nLogActivated=0\n";
    // The fixed seed 3 gives the same random files on every run, so a failure can be repeated.
    std::mt19937 random(3);
    CTempDir dir;
    const std::string path = dir / "SDSConfig.ini";
    // Every prefix of a good file, from empty to whole, must give either no wait text or text that
    // parses. For example, cutting after "WaitMessage=10" may give "10" or nothing, never anything
    // else.
    for (std::size_t cut = 0; cut <= good.size(); ++cut) {
        WriteText(path, good.substr(0, cut));
        const ServiceSettings settings = ReadServiceSettings(path);
        EXPECT_TRUE(settings.waitMessage.empty() || ParseWaitMessage(settings.waitMessage)) << cut;
    }
    // This writes 200 files of up to 1999 random bytes, NUL bytes included. Only that the reader
    // returns is checked here.
    for (int round = 0; round < 200; ++round) {
        std::string text(random() % 2000, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        WriteText(path, text);
        (void)ReadServiceSettings(path);
    }
    // A value of 100000 digits: whatever part of it the reader keeps must still be refused by
    // ParseWaitMessage.
    WriteText(path, "[General]\nWaitMessage=" + std::string(100000, '7') + "\nLogActivated=0\n");
    const ServiceSettings oversized = ReadServiceSettings(path);
    EXPECT_FALSE(ParseWaitMessage(oversized.waitMessage));
}

} // namespace
