// What the configuration exports change is kept in Config.txt, through
// libKorvaldenApi.so: at shut-down, when a program ends without one, in a
// folder that cannot be written, and for every identity the export accepts;
// and a Config.txt that is no configuration neither hangs nor misleads the
// start.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LibraryFolderTest.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PublicRecords.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace publicrecords;

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Text(const ConfigGatewayParameters& gateway)
{
    return std::string(gateway.description.text, gateway.description.length);
}

struct ProbeRun {
    int exitCode = -1; // -1: ended by a signal
    int signal = 0;
    std::string output;
};

// The probe program, a process of its own in the current folder.
ProbeRun RunProbe(const std::string& mode, const std::string& environment = "")
{
    ProbeRun run;
    // exec: the probe takes the shell's place, so that its end by a signal shows.
    const std::string command = environment + " exec " KORVALDEN_LIBRARY_PROBE " " + mode;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        run.output += buffer;
    const int status = ::pclose(pipe);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

// Each test leaves the library stopped and its configuration at the
// defaults, which later tests' Config.txt files start from.
class ConfigKept : public CLibraryFolderTest {
protected:
    void TearDown() override
    {
        KorvaldenApiShutdown();
        EXPECT_EQ(ConfigSetUserParameters(User(Digits(""), 0, 0)), 0);
        for (std::uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(ConfigSetGatewayParameters(i, Gateway(0, 42380, "")), 0);
        CLibraryFolderTest::TearDown();
    }
};

constexpr const char* kFirstGatewayLine = "72/0/010.000.000.001/FIRST\r";
constexpr const char* kSecondGatewayLine = "72/0/010.000.000.002/SECOND\r\n";

TEST_F(ConfigKept, GatewayChangedJustBeforeShutDownIsSavedAndStartedWith)
{
    WriteFile("Config.txt", kFirstGatewayLine);
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ConfigGatewayParameters gateway {};
    ASSERT_EQ(ConfigGetGatewayParameters(0, &gateway), 0);
    ASSERT_EQ(Text(gateway), "FIRST");
    ASSERT_EQ(ConfigSetGatewayParameters(0, Gateway(0x0A000002, 2222, "SECOND")), 0);
    KorvaldenApiShutdown();

    const std::string saved = ReadFile("Config.txt");
    EXPECT_NE(saved.find(kSecondGatewayLine), std::string::npos) << saved;
    EXPECT_EQ(saved.find("FIRST"), std::string::npos) << saved;

    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_EQ(ConfigGetGatewayParameters(0, &gateway), 0);
    EXPECT_EQ(gateway.ipv4, 0x0A000002u) << "not a mix of the old address and the new port";
    EXPECT_EQ(gateway.port, 2222);
    EXPECT_EQ(Text(gateway), "SECOND");
}

// The probe sets the user parameters, so that the identity and PIN it
// configures make no connect attempts in this process.
TEST_F(ConfigKept, UserParametersChangedJustBeforeShutDownAreSaved)
{
    const ProbeRun run = RunProbe("set-user tsi 262 1 1234 0 4711");
    ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal;
    const std::string saved = ReadFile("Config.txt");
    EXPECT_NE(saved.find("71/TSI/0262:00001:00001234\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("71/PIN/4711\r\n"), std::string::npos) << saved;
}

// The program's end races the low-priority task, which may save first by
// chance: three runs, each of which must keep the change.
TEST_F(ConfigKept, ProgramReturningFromMainWithoutShutDownKeepsItsChange)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ::unlink("Config.txt");
        const ProbeRun run = RunProbe("keep-gateway");
        ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal;
        const std::string saved = ReadFile("Config.txt");
        EXPECT_NE(saved.find(kSecondGatewayLine), std::string::npos) << "Config.txt: [" << saved << "]";
    }
}

// Set and saved at one shut-down, shown by a new process that starts on the
// file: each form the export accepts comes back as it was set.
TEST_F(ConfigKept, EveryIdentityTheExportAcceptsSurvivesASaveAndAStart)
{
    struct Case {
        const char* name;
        const char* arguments;
    };
    const Case cases[] = {
        { "TSI", "tsi 262 1 1234 0 4711" },
        { "TSI at its lower bounds", "tsi 1 1 1 0 1" },
        { "TSI at its upper bounds", "tsi 1023 16383 16777215 0 999999999" },
        { "user number", "digits 4711 0 0" },
        { "user number of 7 digits", "digits 9999999 1 4294967295" },
        { "user number with leading zeros", "digits 0012345 0 0" },
        { "user number of one digit", "digits 7 0 0" },
        { "user number 0", "digits 0000000 0 0" },
        { "no digits", "digits - 1 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeRun set = RunProbe(std::string("set-user ") + c.arguments);
        ASSERT_EQ(set.exitCode, 0) << "signal " << set.signal;
        const ProbeRun shown = RunProbe("show-user");
        ASSERT_EQ(shown.exitCode, 0) << "signal " << shown.signal;
        EXPECT_EQ(shown.output, set.output) << ReadFile("Config.txt");
    }
}

// Config.txt keeps a TSI only with every part 1 or more: the export refuses
// what the file could not give back, with its argument error.
TEST_F(ConfigKept, IdentityThatConfigTxtCannotKeepIsRefused)
{
    ASSERT_EQ(ConfigSetUserParameters(User(Tsi(1234, 1, 262), 1, 0)), 0);
    const TetraAddress refused[] = { Tsi(1234, 1, 0), Tsi(1234, 0, 262), Tsi(0, 1, 262), Tsi(1234, 0, 0) };
    for (const TetraAddress& identity : refused) {
        SCOPED_TRACE(
            testing::Message() << identity.u.tsi.mcc << ":" << identity.u.tsi.mnc << ":" << identity.u.tsi.ssi);
        EXPECT_EQ(ConfigSetUserParameters(User(identity, 1, 0)), -1);
        ConfigUserParameters kept {};
        ASSERT_EQ(ConfigGetUserParameters(&kept), 0);
        EXPECT_EQ(kept.identity.u.tsi.ssi, 1234u) << "a refused identity changed the configuration";
    }
}

// Where the process may write Config.txt but not its folder, the save
// rewrites the file in place instead of failing.
TEST_F(ConfigKept, SaveInAFolderThatCannotBeWrittenRewritesTheFileInPlace)
{
    WriteFile("Config.txt", kFirstGatewayLine);
    ASSERT_EQ(::mkdir("Data", 0777), 0);
    ASSERT_EQ(::chmod("Data", 0777), 0);
    ASSERT_EQ(::chmod("Config.txt", 0666), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    const int code = RunAsOrdinaryUser([] {
        if (KorvaldenApiStartup(20090219) != 0)
            return 1;
        if (ConfigSetGatewayParameters(0, Gateway(0x0A000002, 2222, "SECOND")) != 0)
            return 2;
        KorvaldenApiShutdown();
        return 0;
    });
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(code, 0);
    const std::string saved = ReadFile("Config.txt");
    EXPECT_NE(saved.find(kSecondGatewayLine), std::string::npos) << saved;
    struct stat st { };
    ASSERT_EQ(::stat("Config.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u) << "the file in place keeps its mode";
}

// A FIFO or a link to a device named Config.txt: the start goes on as
// without the file, and the save leaves it as it is. Run in a child, so that
// a start that waits for ever ends the child, not the tests.
TEST_F(ConfigKept, ConfigTxtThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    struct Case {
        const char* name;
        int (*make)();
        bool (*still)(const struct stat&);
    };
    const Case cases[] = {
        { "FIFO", [] { return ::mkfifo("Config.txt", 0600); },
            [](const struct stat& st) { return S_ISFIFO(st.st_mode); } },
        { "link to an endless device", [] { return ::symlink("/dev/zero", "Config.txt"); },
            [](const struct stat& st) { return S_ISLNK(st.st_mode); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink("Config.txt");
        ASSERT_EQ(c.make(), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            const std::int32_t started = KorvaldenApiStartup(20090219);
            const std::int32_t set = ConfigSetGatewayParameters(0, Gateway(0x0A000002, 2222, "SECOND"));
            KorvaldenApiShutdown();
            ::_exit(started == 0 && set == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the start did not end (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st { };
        ASSERT_EQ(::lstat("Config.txt", &st), 0);
        EXPECT_TRUE(c.still(st)) << "replaced by the save";
    }
}

// A regular file runs only as far as a configuration can reach; lines
// beyond that do not run.
TEST_F(ConfigKept, OversizedConfigTxtIsReadOnlyAsFarAsAConfigurationReaches)
{
    std::string text = kFirstGatewayLine;
    const std::string comment = ";" + std::string(126, '*') + "\r\n";
    while (text.size() < 200000)
        text += comment;
    text += "72/1/010.000.000.003/BEYOND\r";
    WriteFile("Config.txt", text);
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ConfigGatewayParameters gateway {};
    ASSERT_EQ(ConfigGetGatewayParameters(0, &gateway), 0);
    EXPECT_EQ(Text(gateway), "FIRST");
    ASSERT_EQ(ConfigGetGatewayParameters(1, &gateway), 0);
    EXPECT_EQ(gateway.ipv4, 0u) << "a line far beyond a configuration's size ran";
}

// The working folder may be as long as the system allows, not 260
// characters.
TEST_F(ConfigKept, WorkingFolderLongerThan260CharactersStarts)
{
    std::string path = workingFolder.Path();
    const std::string part(60, 'd');
    while (path.size() <= 300) {
        path += "/" + part;
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    }
    ASSERT_EQ(::chdir(path.c_str()), 0);
    EXPECT_EQ(KorvaldenApiStartup(20090219), 0);
    KorvaldenApiShutdown();
    struct stat st { };
    EXPECT_EQ(::stat("Data/SDS_Inbox.dcs", &st), 0);
    ASSERT_EQ(::chdir(workingFolder.Path().c_str()), 0);
}

// Too little address space for the register's tables at the first start:
// -4, nothing made (Config.txt not replaced by the change made before the
// start), and the start works once memory is there. A process of its own,
// since this one built the register long ago.
TEST(StartupMemory, RegisterOutOfMemoryFailsTheStartWithMinus4)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's own allocator ends the process under an address-space limit; the other builds "
                    "run this";
#endif
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-memory"));
    WriteFile("Config.txt", kFirstGatewayLine);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string environment
        = "ASAN_OPTIONS=allocator_may_return_null=1" + std::string(asan != nullptr ? ":" : "") + (asan ? asan : "");
    const ProbeRun run = RunProbe("memory-limit", environment);
    EXPECT_EQ(run.signal, 0) << "the start ended the process";
    EXPECT_EQ(run.exitCode, 0) << "1: not -4, 2: Data made, 3: second start not -4, 4: no start with memory";
    EXPECT_EQ(ReadFile("Config.txt"), kFirstGatewayLine);
}

} // namespace
