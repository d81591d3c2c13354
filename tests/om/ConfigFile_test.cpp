// Config.txt: reading any file through the dispatcher, and the atomic save.
#include <gtest/gtest.h>

#include <dirent.h>
#include <random>
#include <sys/stat.h>

#include "core/ApiConfig.h"
#include "platform/Clock.h"
#include "tests/om/OmObjects.h"
#include "tests/om/TestSupport.h"
#include "textlib/Numbers.h"

namespace {

// The tests read and write Config.txt in the current folder and, through FolderEntries, expect
// that folder to hold nothing else, so folder is declared first: it is built before the
// configuration objects and destroyed after them.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed local time on the manual clock makes the save time reported after Save
        // predictable, as SaveWritesThe25Lines checks.
        const PlatformLocalTime now { .year = 2026, .month = 12, .day = 15, .hour = 20, .minute = 45, .second = 9 };
        clock.SetLocalTime(now);
        // The installed clock is a member of this fixture, so TearDown must reset it to nullptr
        // before the fixture is destroyed.
        SetPlatformClock(&clock);
    }
    void TearDown() override { SetPlatformClock(nullptr); }

    // The names come back in readdir order, so the tests compare them only when at most one entry
    // is expected.
    static std::vector<std::string> FolderEntries()
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(".")) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    CTemporaryFolder folder;
    CManualClock clock;
    COmObjects objects;
    // config refers into objects, so objects must be built first, and declaration order ensures
    // that; terminal likewise needs objects.context.
    CApiConfig& config = objects.config;
    COmTerminal terminal { objects.context };
};

// Gateway 3 stays unset so an empty gateway line is also saved and loaded. Gateway n gets address
// 0x0A000000 + n * 0x01010101 (n = 2 gives 0x0C020202) and description "GW-n".
ApiConfigValues EveryFieldSet()
{
    ApiConfigValues values;
    values.identityPrompt = true;
    values.identityIsTsi = true;
    values.mcc = 262;
    values.mnc = 1;
    values.ssi = 1234;
    values.pin = 123456789;
    values.omPort = 50000;
    values.omPin = 4294967295u;
    for (std::uint32_t n = 0; n < kGatewayCount; ++n)
        if (n != 3)
            values.gateways[n] = { 0x0A000000u + n * 0x01010101u, 42380, CBoundedString<24>("GW-") + FormatUInt(n) };
    // This text is exactly 24 characters, the full length of the description's CBoundedString<24>.
    values.gateways[9].description = "twenty-four characters..";
    return values;
}

TEST_F(ConfigFileTest, MissingFileKeepsTheDefaults)
{
    const std::string before = ConfigFingerprint(config);
    // Load reports false when there is no file, and the fingerprint shows it changed nothing.
    EXPECT_FALSE(config.Load(terminal));
    EXPECT_EQ(ConfigFingerprint(config), before);
    EXPECT_EQ(Str(config.GetFileName()), "Config.txt");
}

TEST_F(ConfigFileTest, ReadingRules)
{
    struct Case {
        const char* name;
        std::string content;
        std::uint32_t omPort;
        std::uint32_t omPin;
    };
    // The pad ends at byte 1,020, so the OMPORT line that follows runs past byte 1,024 and is read
    // in two pieces.
    const std::string boundaryPad = ";" + std::string(1017, 'x') + "\r\n"; // 1,020 bytes
    // Only CR ends a line, LF is dropped wherever it stands, and text without a closing CR never
    // runs. Where no line sets the OM PIN, 1234 is expected. In the "refused lines" case, port 1
    // is refused and the next OMPORT line sets 8080. The 128 case checks that the tail of a
    // 319-byte line does not run as a further line.
    const Case cases[] = {
        { "CR LF lines", "71/OMPORT/08080\r\n71/OMPIN/0000000042\r\n", 8080, 42 },
        { "CR lines", "71/OMPORT/08080\r71/OMPIN/0000000042\r", 8080, 42 },
        { "LF-only lines run nothing", "71/OMPORT/08080\n71/OMPIN/0000000042\n", kDefaultOmPort, 1234 },
        { "text after the last CR does not run", "71/OMPORT/08080\r\n71/OMPIN/0000000042", 8080, 1234 },
        { "a line across the 1,024-byte read", boundaryPad + "71/OMPORT/08080\r\n", 8080, 1234 },
        { "a CR right at the boundary", std::string(1023, ';') + "\r71/OMPORT/08080\r", 8080, 1234 },
        { "LF inside a line", "71/OMP\nORT/08080\r", 8080, 1234 },
        { "long line cut at 128", "71/OMPIN/0000000042" + std::string(300, '7') + "\r", kDefaultOmPort, 42 },
        { "lines of other groups and refused lines are skipped",
            "99\r7\rAB\r73/xx\r70\r71\r72\r71/OMPORT/00001\r71/OMPORT/08080\r", 8080, 1234 },
        { "comments and empty lines", ";71/OMPORT/09090\r\r\n\r\n71/OMPORT/08080\r", 8080, 1234 },
        { "the closing command does nothing", "A411-\r71/OMPORT/08080\r", 8080, 1234 },
        { "an empty file", "", kDefaultOmPort, 1234 },
    };
    for (const Case& c : cases) {
        // Each case starts from reset values so an earlier case cannot leak a value into this one.
        ResetConfiguration(config);
        WriteFile("Config.txt", c.content);
        // Load returns true for any file that exists, even an empty one.
        EXPECT_TRUE(config.Load(terminal)) << c.name;
        const ApiConfigValues values = config.Values();
        EXPECT_EQ(values.omPort, c.omPort) << c.name;
        EXPECT_EQ(values.omPin, c.omPin) << c.name;
        // Lines run through the dispatcher while loading must leave no reply text on the terminal.
        EXPECT_TRUE(terminal.Reply().IsEmpty()) << c.name;
    }
}

TEST_F(ConfigFileTest, SaveWritesThe25Lines)
{
    ApiConfigValues values;
    values.omPin = 1234;
    values.gateways[0] = { 0x0A000001, 42380, "GW-A" };
    config.SetValues(values);
    // Only the gateway 0 line and the OM PIN differ from the defaults; the golden file holds the
    // whole expected text.
    config.Save();
    ExpectGolden("config-defaults.txt", ReadFile("Config.txt"));
    // A status of 0 after a successful save is what the terminal's page shows as "Ok".
    EXPECT_EQ(config.GetLastSaveStatus(), 0);
    EXPECT_EQ(Str(config.GetLastSaveTime()), "2026-12-15 20:45:09");
}

TEST_F(ConfigFileTest, RoundTripOfEveryLine)
{
    struct Case {
        const char* golden;
        ApiConfigValues values;
    };
    // The second case clears the identity fields, sets a user number and uses kNoPin, covering the
    // other way of writing the identity lines.
    ApiConfigValues userNumber = EveryFieldSet();
    userNumber.identityPrompt = false;
    userNumber.identityIsTsi = false;
    userNumber.mcc = userNumber.mnc = userNumber.ssi = 0;
    userNumber.userNumber = 12345;
    userNumber.pin = kNoPin;
    const Case cases[] = { { "config-tsi.txt", EveryFieldSet() }, { "config-user-number.txt", userNumber } };
    for (const Case& c : cases) {
        config.SetValues(c.values);
        const std::string expected = ConfigFingerprint(config);
        config.Save();
        const std::string written = ReadFile("Config.txt");
        ExpectGolden(c.golden, written);
        ResetConfiguration(config);
        // Saved, reset, loaded: the fingerprint must match the one taken before the save.
        EXPECT_TRUE(config.Load(terminal));
        EXPECT_EQ(ConfigFingerprint(config), expected) << c.golden;
        // Saving what was loaded gives the same file.
        config.Save();
        // The second save must give the same bytes, so loading and formatting are exact inverses
        // for these values.
        EXPECT_EQ(ReadFile("Config.txt"), written) << c.golden;
    }
}

TEST_F(ConfigFileTest, ValuesOutsideTheTerminalsRangesAreRefusedOnLoad)
{
    // The exports store what the terminal would refuse; the file keeps it as
    // it stands and the next load skips those lines.
    ApiConfigValues values;
    values.omPin = 1234;
    values.userNumber = 12345678;
    values.omPort = 80;
    values.gateways[2] = { 0, 42380, "lost at the next load" };
    config.SetValues(values);
    config.Save();
    const std::string file = ReadFile("Config.txt");
    // The user number is written as stored, the port is padded to five digits, and a gateway with
    // address 0 is written as "-".
    EXPECT_NE(file.find("\r\n71/USERNO/12345678\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\n71/OMPORT/00080\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\n72/2/-\r\n"), std::string::npos);
    ResetConfiguration(config);
    config.Load(terminal);
    const ApiConfigValues loaded = config.Values();
    // Each out-of-range line is skipped on load, so these fields keep their reset values.
    EXPECT_EQ(loaded.userNumber, 0u);
    EXPECT_EQ(loaded.omPort, kDefaultOmPort);
    EXPECT_TRUE(loaded.gateways[2].description.IsEmpty());
}

TEST_F(ConfigFileTest, ControlCharactersInADescriptionCannotMakeALine)
{
    ApiConfigValues values;
    values.omPin = 1234;
    values.gateways[0] = { 0x0A000001, 42380, "GW\r\n71/OMPIN/0000000000" };
    const ConfigFileLines lines = BuildConfigFileLines(values, "");
    // CR and LF in a description become spaces, one each, and the address is written with three
    // digits per octet. Index 14 is the gateway 0 line.
    EXPECT_EQ(Str(lines[14]), "72/0/010.000.000.001/GW  71/OMPIN/0000000000");
    for (const auto& line : lines)
        for (const char c : line.View())
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << Str(line);

    config.SetValues(values);
    config.Save();
    // Loading must keep the OM PIN at 1234, which proves the text embedded in the description
    // never ran as its own OMPIN line.
    ResetConfiguration(config, 1234);
    config.Load(terminal);
    EXPECT_EQ(config.GetOmPin(), 1234u);
}

TEST_F(ConfigFileTest, FileIsPrivateWhateverTheUmask)
{
    // 0277 would remove the owner's write bit, so the 0600 result shows the mode is set without
    // regard to the umask.
    for (const mode_t mask : { mode_t { 0 }, mode_t { 022 }, mode_t { 077 }, mode_t { 0277 } }) {
        const mode_t previous = ::umask(mask);
        config.Save();
        ::umask(previous);
        struct stat st { };
        ASSERT_EQ(::stat("Config.txt", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << mask;
        EXPECT_EQ(config.GetLastSaveStatus(), 0);
    }
}

TEST_F(ConfigFileTest, SaveReplacesALinkInsteadOfWritingThroughIt)
{
    WriteFile("elsewhere.txt", "untouched");
    ASSERT_EQ(::symlink("elsewhere.txt", "Config.txt"), 0);
    config.Save();
    EXPECT_EQ(ReadFile("elsewhere.txt"), "untouched");
    struct stat st { };
    // lstat looks at Config.txt itself, not a link target, so a regular file here means the link
    // was replaced.
    ASSERT_EQ(::lstat("Config.txt", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(config.GetLastSaveStatus(), 0);
}

TEST_F(ConfigFileTest, SaveThatCannotWriteKeepsTheOldFileAndReportsIt)
{
    // A directory named Config.txt makes the save fail where it would put the new file in place.
    ASSERT_EQ(::mkdir("Config.txt", 0700), 0);
    WriteFile("Config.txt/keep", "old");
    // A known earlier save time shows that a failed save leaves the time unchanged and sets only
    // the status to 1.
    config.SetLastSave(0, "2026-01-01 00:00:00");
    config.Save();
    EXPECT_EQ(config.GetLastSaveStatus(), 1);
    EXPECT_EQ(Str(config.GetLastSaveTime()), "2026-01-01 00:00:00");
    EXPECT_EQ(ReadFile("Config.txt/keep"), "old");
    // No temporary file is left behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "Config.txt" });

    // The configuration page is dispatched straight into its slot; its status line must read
    // "Error" after the failed save.
    terminal.SetCurrentSlot(kOmConfigFileSlot);
    terminal.SetCommandLine("70");
    terminal.Dispatch();
    EXPECT_NE(Str(terminal.Reply()).find("Last save status...:  Error\r"), std::string::npos);
}

TEST_F(ConfigFileTest, SaveIfRequestedSavesOncePerRequest)
{
    // Without a request nothing is written, so the folder stays empty.
    config.SaveIfRequested();
    EXPECT_TRUE(FolderEntries().empty());
    config.RaiseSaveRequest();
    config.SaveIfRequested();
    // One save clears the request, so a second call after the file is removed writes nothing.
    EXPECT_FALSE(config.IsSaveRequested());
    EXPECT_FALSE(ReadFile("Config.txt").empty());
    ::unlink("Config.txt");
    config.SaveIfRequested();
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ConfigFileTest, TruncatedAndRandomFilesNeverCrash)
{
    config.SetValues(EveryFieldSet());
    config.Save();
    const std::string full = ReadFile("Config.txt");
    const std::string complete = ConfigFingerprint(config);
    // Every prefix, from 0 bytes up to the whole file, is loaded from reset values; the last pass
    // is the full file, so the fingerprint afterwards must match complete.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        ResetConfiguration(config);
        WriteFile("Config.txt", full.substr(0, cut));
        EXPECT_TRUE(config.Load(terminal));
    }
    EXPECT_EQ(ConfigFingerprint(config), complete);

    // A fixed seed gives the same 200 files, up to 3,999 bytes of any value, in every run; values
    // are not reset between these loads.
    std::mt19937 random(3102);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 4000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 256);
        WriteFile("Config.txt", bytes);
        EXPECT_TRUE(config.Load(terminal));
    }
}

} // namespace

namespace {

TEST_F(ConfigFileTest, SampleFileLoads)
{
    const std::string sample = ReadFile(OM_SAMPLE_CONFIG);
    ASSERT_FALSE(sample.empty());
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // LF-only lines run nothing when loaded, so every LF in the sample must follow a CR.
        if (sample[i] == '\n') {
            ASSERT_TRUE(i > 0 && sample[i - 1] == '\r') << "LF without CR at byte " << i;
        }
    }
    WriteFile("Config.txt", sample);
    const std::uint32_t omPin = config.GetOmPin();
    EXPECT_TRUE(config.Load(terminal));
    const ApiConfigValues values = config.Values();
    EXPECT_EQ(values.gateways[0].ipv4, 0x7F000001u);
    EXPECT_EQ(Str(values.gateways[0].description), "gwsim");
    EXPECT_EQ(values.userNumber, 1001u);
    EXPECT_EQ(values.pin, kNoPin);
    // The sample leaves the OM PIN as it was before the load.
    EXPECT_EQ(values.omPin, omPin);
}

} // namespace
