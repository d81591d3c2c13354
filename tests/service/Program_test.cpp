// The real velquist program, linked against libKorvaldenApi.so, in a
// temporary working folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/service/FakeInbox.h"
#include "tests/service/ProgramRunner.h"

extern char** environ;

namespace {

#ifdef VELQUIST_PROGRAM_PATH

// Each of SIGTERM and SIGINT gets a fresh folder, a database built from the schema and a
// WaitMessage of an hour, so the program is sitting in its wait when the signal comes; it must
// exit with status 0 within five seconds.
TEST(VelquistProgram, StopsPromptlyOnTermAndInterrupt)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        CTempDir dir;
        WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=3600000\n");
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
        CProgram program({ "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" });
        ASSERT_TRUE(program.Running());
        const std::string log = dir / "Velquist.log.txt";
        // Both log lines must appear before the signal is sent, so the library has started and the
        // worker thread exists; if the first never appears, the whole log is printed.
        ASSERT_TRUE(WaitForText(log, " : Korvalden Started\n")) << ReadWholeFile(log);
        ASSERT_TRUE(WaitForText(log, " : Thread create\n"));
        program.Signal(signal);
        EXPECT_EQ(program.WaitForExit(std::chrono::seconds(5)), 0) << signal;
        EXPECT_NE(ReadWholeFile(log).find(" : Thread destroy\n"), std::string::npos);
        // The library ran in the working folder.
        EXPECT_TRUE(std::filesystem::exists(dir / "Data"));
    }
}

TEST(VelquistProgram, ABadWaitMessageEndsItWithAFailure)
{
    CTempDir dir;
    WriteText(dir / "SDSConfig.ini", "[General]\nWaitMessage=soon\n");
    CProgram program({ "--dir", dir.Path().string(), "--config", dir / "SDSConfig.ini" });
    // "soon" is not a number, so the run ends with status 1 and the log names the reason; no
    // database is made for this test.
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 1);
    EXPECT_NE(ReadWholeFile(dir / "Velquist.log.txt").find("is not a number of milliseconds"), std::string::npos);
}

TEST(VelquistProgram, InstallsAndUninstallsItsUnit)
{
    CTempDir dir;
    CProgram install({ "--install", "--silent", "--no-user-setup", "--unit-dir", dir.Path().string(), "--dir",
        "/var/lib/velquist" });
    // The unit file is written into the temporary unit folder, so the test never touches the
    // system's own units.
    ASSERT_EQ(install.WaitForExit(std::chrono::seconds(10)), 0);
    const std::string unit = ReadWholeFile(dir / "velquist.service");
    // The ExecStart line must name the program's own path and quote each argument separately.
    EXPECT_NE(unit.find(std::string("ExecStart=\"") + VELQUIST_PROGRAM_PATH + "\" \"--dir\" \"/var/lib/velquist\""),
        std::string::npos)
        << unit;
    CProgram uninstall({ "--uninstall", "--silent", "--unit-dir", dir.Path().string() });
    // Uninstalling from the same folder must remove the file, which also means a file found later
    // can only come from a refused install.
    ASSERT_EQ(uninstall.WaitForExit(std::chrono::seconds(10)), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service"));

    // Refused: a folder the unit's sandbox hides, and the folder that holds
    // the program and its library.
    const std::string programFolder = std::filesystem::path(VELQUIST_PROGRAM_PATH).parent_path().string();
    for (const std::string& refused : { std::string("/tmp/velquist"), std::string("/home/velquist"), programFolder }) {
        CProgram install(
            { "--install", "--silent", "--no-user-setup", "--unit-dir", dir.Path().string(), "--dir", refused });
        // Each refused folder must end the install with status 1 and leave no unit file behind.
        EXPECT_EQ(install.WaitForExit(std::chrono::seconds(10)), 1) << refused;
        EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service")) << refused;
    }
}

#else

TEST(VelquistProgram, NeedsTheLibrarysInboxExports)
{
    // When VELQUIST_PROGRAM_PATH is not defined, this placeholder reports a skip in place of the
    // program tests.
    GTEST_SKIP() << "velquist is built once the public header declares SdsInboxReadItem and SdsInboxDeleteItem";
}

#endif

} // namespace
