// The command line, and the unit file that --install writes and --uninstall
// removes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "service/Options.h"
#include "service/Service.h"
#include "service/UnitFile.h"
#include "tests/service/FakeInbox.h"

namespace {

TEST(ProgramOptions, ParsedOrRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool ok;
        std::string dir;
        std::string config;
    };
    const Case cases[] = {
        { "defaults", {}, true, "", "/etc/velquist/SDSConfig.ini" },
        { "both paths", { "--dir", "/srv/v", "--config", "/x/SDSConfig.ini" }, true, "/srv/v", "/x/SDSConfig.ini" },
        { "with equals", { "--dir=/srv/v", "--config=c.ini" }, true, "/srv/v", "c.ini" },
        { "missing value", { "--dir" }, false, "", "" },
        { "empty value", { "--config=" }, false, "", "" },
        { "unknown", { "--daemon" }, false, "", "" },
        { "framework switch spelling", { "INSTALL" }, false, "", "" },
        { "install and uninstall", { "--install", "--uninstall" }, false, "", "" },
        { "user", { "--install", "--user", "vq", "--no-user-setup" }, true, "", "/etc/velquist/SDSConfig.ini" },
    };
    for (const Case& c : cases) {
        const OptionsResult result = ParseProgramOptions(c.arguments);
        ASSERT_EQ(result.options.has_value(), c.ok) << c.name << ": " << result.error;
        if (c.ok) {
            EXPECT_EQ(result.options->dir, c.dir) << c.name;
            EXPECT_EQ(result.options->config, c.config) << c.name;
        } else {
            EXPECT_FALSE(result.error.empty()) << c.name;
        }
    }
}

TEST(UnitFile, ArgumentsAreQuotedSoSystemdExpandsNothing)
{
    struct Case {
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        { "/usr/bin/velquist", "\"/usr/bin/velquist\"" },
        { "/srv/my folder", "\"/srv/my folder\"" },
        { "/a\"b\\c", "\"/a\\\"b\\\\c\"" },
        { "/100%/$HOME", "\"/100%%/$$HOME\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteUnitArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(QuoteUnitPath("/srv/my \"50%\" \\ folder"), "\"/srv/my \\\"50%%\\\" \\\\ folder\"");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist", "--dir", "/a\nExecStartPre=/bin/evil" }, "/a", "velquist"), "");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist" }, "/a\nUser=root", "velquist"), "");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist" }, "/a", "velquist\nUser=root"), "");
}

class InstallTest : public ::testing::Test {
protected:
    int Main(std::vector<std::string> arguments)
    {
        out.str("");
        err.str("");
        return VelquistMain(arguments, "/opt/velquist/bin/velquist", inbox, stop, out, err);
    }
    struct CNeverStop final : IStopSignal {
        int Wait() override { return 0; }
        void WorkerEnded() override { }
    } stop;
    CTempDir dir;
    CFakeInbox inbox;
    std::ostringstream out, err;
};

TEST_F(InstallTest, InstallWritesTheUnitAndUninstallRemovesIt)
{
    const std::string units = dir / "units";
    std::filesystem::create_directory(units);
    ASSERT_EQ(Main({ "--install", "--no-user-setup", "--unit-dir", units, "--dir", dir / "work 1", "--config",
                  dir / "SDSConfig.ini" }),
        0)
        << err.str();
    EXPECT_NE(out.str().find("velquist.service"), std::string::npos);
    const std::string unit = ReadWholeFile(units + "/velquist.service");
    const std::string expected = "[Unit]\n"
                                 "Description=Velquist - Location and Messaging Server\n"
                                 "After=network-online.target\n"
                                 "Wants=network-online.target\n"
                                 "\n"
                                 "[Service]\n"
                                 "Type=simple\n"
                                 "ExecStart=\"/opt/velquist/bin/velquist\" \"--dir\" \""
        + (dir / "work 1") + "\" \"--config\" \"" + (dir / "SDSConfig.ini")
        + "\"\n"
          "WorkingDirectory="
        + (dir / "work 1")
        + "\n"
          "User=velquist\n"
          "NoNewPrivileges=yes\n"
          "ProtectSystem=strict\n"
          "ProtectHome=yes\n"
          "PrivateTmp=yes\n"
          "ReadWritePaths=\""
        + (dir / "work 1")
        + "\"\n"
          "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n"
          "Restart=on-failure\n"
          "RestartSec=5\n"
          "\n"
          "[Install]\n"
          "WantedBy=multi-user.target\n";
    EXPECT_EQ(unit, expected);
    EXPECT_EQ(inbox.startups, 0u);

    ASSERT_EQ(Main({ "--uninstall", "--unit-dir", units, "--silent" }), 0) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(std::filesystem::exists(units + "/velquist.service"));
    // Uninstalling what is not there is no error.
    EXPECT_EQ(Main({ "--uninstall", "--unit-dir", units }), 0) << err.str();
}

TEST_F(InstallTest, DefaultsAreTheProgramsFolderAndAbsolutePaths)
{
    ASSERT_EQ(Main({ "--install", "--silent", "--no-user-setup", "--unit-dir", dir.Path().string(), "--config",
                  "relative.ini" }),
        0);
    EXPECT_EQ(out.str(), "");
    const std::string unit = ReadWholeFile(dir / "velquist.service");
    const std::string config = (std::filesystem::current_path() / "relative.ini").string();
    EXPECT_NE(unit.find("ExecStart=\"/opt/velquist/bin/velquist\" \"--dir\" \"/opt/velquist/bin\" \"--config\" \""
                  + config + "\"\n"),
        std::string::npos)
        << unit;
    EXPECT_NE(unit.find("WorkingDirectory=/opt/velquist/bin\n"), std::string::npos);
}

TEST_F(InstallTest, FailuresAndHelp)
{
    EXPECT_EQ(Main({ "--install", "--no-user-setup", "--unit-dir", dir / "no-such-folder" }), 1);
    EXPECT_NE(err.str().find("cannot create"), std::string::npos);
    EXPECT_EQ(Main({ "--install", "--user", "-o", "--unit-dir", dir.Path().string() }), 1);
    EXPECT_NE(err.str().find("not a user name: -o"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service"));
    EXPECT_EQ(Main({ "--help" }), 0);
    EXPECT_NE(out.str().find("--unit-dir DIR"), std::string::npos);
    EXPECT_EQ(Main({ "--bogus" }), 2);
    EXPECT_NE(err.str().find("unknown option: --bogus"), std::string::npos);
    EXPECT_EQ(inbox.startups, 0u);
}

// The user step never makes a user here: its command goes to a recorder.
TEST(InstallUser, AMissingUserIsMadeBySystemUseradd)
{
    CTempDir dir;
    ProgramOptions options;
    options.unitDir = dir.Path().string();
    options.dir = dir / "work";
    options.user = "velquist-test-nobody-has-this";
    std::vector<std::vector<std::string>> commands;
    struct Case {
        const char* name;
        int status; // of the recorded command
        const char* error;
    };
    const Case cases[] = {
        { "useradd fails", 9, "useradd for velquist-test-nobody-has-this failed (status 9)" },
        { "useradd makes nobody", 0, "the user velquist-test-nobody-has-this does not exist after useradd" },
    };
    for (const Case& c : cases) {
        commands.clear();
        std::string error;
        EXPECT_FALSE(InstallUnitFile(options, "/opt/velquist/bin/velquist", error, [&](const auto& command) {
            commands.push_back(command);
            return c.status;
        })) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(commands,
            (std::vector<std::vector<std::string>> { { "useradd", "--system", "--user-group", "--no-create-home",
                "--home-dir", dir / "work", "--shell", "/usr/sbin/nologin", "--comment",
                "Velquist - Location and Messaging Server", "velquist-test-nobody-has-this" } }))
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service")) << c.name;
    }
}

// An existing user gets the working folder and the library's files; a link
// planted in Data/ is refused rather than followed.
TEST(InstallUser, AnExistingUserIsHandedTheWorkingFolderAndTheLibrarysFiles)
{
    UserIds nobody;
    if (::geteuid() != 0 || !LookUpUser("nobody", nobody))
        GTEST_SKIP() << "handing files over needs root and the user nobody";
    CTempDir dir;
    const std::filesystem::path work = dir.Path() / "work";
    std::filesystem::create_directories(work / "Data");
    WriteText((work / "Config.txt").string(), "71/OMPIN:1234\r");
    std::filesystem::permissions(work / "Config.txt", std::filesystem::perms(0644));
    WriteText((work / "Data" / "SDS_Inbox.dcs").string(), "");
    WriteText((work / "SDSLocation.db").string(), "");
    WriteText((dir.Path() / "elsewhere").string(), "");
    ProgramOptions options;
    options.unitDir = dir.Path().string();
    options.dir = work.string();
    options.user = "nobody";
    bool ran = false;
    auto recorder = [&](const std::vector<std::string>&) {
        ran = true;
        return 0;
    };
    std::string error;
    ASSERT_TRUE(InstallUnitFile(options, "/opt/velquist/bin/velquist", error, recorder)) << error;
    EXPECT_FALSE(ran) << "no user is made when it exists";
    struct stat info { };
    for (const auto& path :
        { work, work / "Config.txt", work / "Data", work / "Data" / "SDS_Inbox.dcs", work / "SDSLocation.db" }) {
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_uid, nobody.uid) << path;
        EXPECT_EQ(info.st_gid, nobody.gid) << path;
    }
    ASSERT_EQ(::stat((work / "Config.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat((dir.Path() / "elsewhere").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_NE(ReadWholeFile(dir / "velquist.service").find("\nUser=nobody\n"), std::string::npos);

    std::filesystem::remove(dir / "velquist.service");
    std::filesystem::create_symlink(dir.Path() / "elsewhere", work / "Data" / "planted");
    EXPECT_FALSE(InstallUnitFile(options, "/opt/velquist/bin/velquist", error, recorder));
    EXPECT_NE(error.find("planted is a symbolic link"), std::string::npos) << error;
    ASSERT_EQ(::stat((dir.Path() / "elsewhere").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service"));
}

// systemd's own check of the unit --install writes, where systemd is there.
TEST(InstallUser, SystemdFindsNothingToSayAboutTheUnit)
{
    if (std::system("systemd-analyze --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed: the unit is not verified";
    CTempDir dir;
    ProgramOptions options;
    options.unitDir = dir.Path().string();
    options.dir = dir / "work 100% sure";
    options.config = dir / "SDSConfig.ini";
    options.noUserSetup = true;
    std::string error;
    // An executable that exists, since systemd checks it.
    ASSERT_TRUE(InstallUnitFile(options, ProgramPath(), error)) << error;
    const std::string output = dir / "verify.txt";
    const std::string command = "systemd-analyze verify '" + (dir / "velquist.service") + "' > '" + output + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(output);
    EXPECT_EQ(ReadWholeFile(output), "");
}

} // namespace
