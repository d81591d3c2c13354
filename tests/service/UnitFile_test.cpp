// The command line, and the unit file that --install writes and --uninstall
// removes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "service/Options.h"
#include "service/Service.h"
#include "service/UnitFile.h"
#include "tests/service/FakeInbox.h"

namespace {

// Each case lists the arguments after the program name. Without --config, the config path falls
// back to /etc/velquist/SDSConfig.ini and dir stays empty. Every refused case must carry an error
// text.
TEST(ProgramOptions, ParsedOrRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool ok;
        std::string dir;
        std::string config;
    };
    // "--config=" counts as an empty value and is refused. "INSTALL" without dashes is refused.
    // --install together with --uninstall is refused. --user takes the next argument as its value.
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
    // ASSERT rather than EXPECT here, so a wrong outcome stops the test before options is
    // dereferenced.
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

// Each argument is put in double quotes, with a backslash before any quote or backslash inside it.
// Each % and $ is doubled so systemd expands no specifier or variable. For example, /100%/$HOME
// becomes "/100%%/$$HOME".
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
    // QuoteUnitPath escapes quote, backslash and percent in the same way, as this mixed path
    // shows.
    EXPECT_EQ(QuoteUnitPath("/srv/my \"50%\" \\ folder"), "\"/srv/my \\\"50%%\\\" \\\\ folder\"");
    // A newline in any argument, in the working folder or in the user name makes RenderUnitFile
    // return an empty text instead of a unit. Otherwise the newline would start a unit line of its
    // own, such as ExecStartPre= or User=.
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist", "--dir", "/a\nExecStartPre=/bin/evil" }, "/a", "velquist"), "");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist" }, "/a\nUser=root", "velquist"), "");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist" }, "/a", "velquist\nUser=root"), "");
}

// These are the program and library paths an install works with. The refusal checks below compare
// working folders against both of them.
const ProgramFiles kInstalled = { "/opt/velquist/bin/velquist", "/opt/velquist/lib/libKorvaldenApi.so.1" };

// The system as --install sees it, recorded: a user that exists or is made by
// useradd, folders made, files that exist, and every change of owner.
class CRecordingHost final : public IInstallHost {
public:
    // One recorded ownership change. The mode is the value passed to HandOver: in the expectations
    // below it is 0600 for Config.txt and -1 for every other entry.
    struct HandedOver {
        std::string path;
        int mode;
        bool followLink;
        bool operator==(const HandedOver&) const = default;
    };
    // While userExists is false, every lookup fails. After that only velquist and vq are found,
    // both with ids 990, although ids is filled for any name.
    bool LookUpUser(const std::string& name, UserIds& ids) override
    {
        if (!userExists)
            return false;
        ids = { 990, 990 };
        return name == "velquist" || name == "vq";
    }
    int Run(const std::vector<std::string>& argv) override
    {
        commands.push_back(argv);
        // A command that exits 0 counts as having made the user. A failing status leaves
        // userExists as it was, so the later lookup fails, which the useradd-fails case relies on.
        userExists = userExists || runStatus == 0;
        return runStatus;
    }
    bool MakeFolders(const std::string& path, std::string&) override
    {
        made.push_back(path);
        return true;
    }
    bool Exists(const std::string& path) override { return existing.count(path) != 0; }
    // Returns every recorded path below the given folder, nested ones included, relative to that
    // folder. For example, /var/lib/velquist gives Data/SDS_Inbox.dcs for
    // /var/lib/velquist/Data/SDS_Inbox.dcs.
    std::vector<std::string> FolderEntries(const std::string& path) override
    {
        std::vector<std::string> names;
        for (const std::string& file : existing) {
            // rfind at position 0 is a prefix test. The added slash keeps /a/bc from counting as
            // inside /a/b.
            if (file.rfind(path + "/", 0) == 0)
                names.push_back(file.substr(path.size() + 1));
        }
        return names;
    }
    bool HandOver(const std::string& path, const UserIds& ids, int mode, bool followLink, std::string&) override
    {
        // Every hand-over must name uid 990, the id that LookUpUser hands out.
        EXPECT_EQ(ids.uid, 990u);
        handedOver.push_back({ path, mode, followLink });
        return true;
    }

    // With userExists true and runStatus 0, an install finds its user at once and any command it
    // runs succeeds. Tests change these fields before they call Main.
    bool userExists = true;
    int runStatus = 0;
    std::set<std::string> existing;
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> made;
    std::vector<HandedOver> handedOver;
};

// Lets gtest print a HandedOver entry as path, mode and link flag when an EXPECT_EQ on the list
// fails.
void PrintTo(const CRecordingHost::HandedOver& h, std::ostream* out)
{
    *out << h.path << " mode " << h.mode << (h.followLink ? " (link followed)" : "");
}

// Runs VelquistMain with the recording host, a fake inbox and a stop signal whose Wait returns 0
// at once and whose WorkerEnded does nothing.
class InstallTest : public ::testing::Test {
protected:
    int Main(std::vector<std::string> arguments)
    {
        // The streams are emptied before each run, so a check sees only the output of the last
        // call.
        out.str("");
        err.str("");
        return VelquistMain(arguments, kInstalled, inbox, stop, out, err, host);
    }
    CRecordingHost host;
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
    const std::string work = "/srv/velquist work 1";
    // The working folder holds spaces. The expected unit therefore quotes it in ExecStart and
    // ReadWritePaths but gives it unquoted in WorkingDirectory.
    ASSERT_EQ(
        Main({ "--install", "--no-user-setup", "--unit-dir", units, "--dir", work, "--config", dir / "SDSConfig.ini" }),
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
        + work + "\" \"--config\" \"" + (dir / "SDSConfig.ini")
        + "\"\n"
          "WorkingDirectory="
        + work
        + "\n"
          "User=velquist\n"
          "NoNewPrivileges=yes\n"
          "ProtectSystem=strict\n"
          "ProtectHome=yes\n"
          "PrivateTmp=yes\n"
          "ReadWritePaths=\""
        + work
        + "\"\n"
          "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n"
          "CapabilityBoundingSet=\n"
          "AmbientCapabilities=\n"
          "PrivateDevices=yes\n"
          "ProtectKernelTunables=yes\n"
          "ProtectKernelModules=yes\n"
          "ProtectKernelLogs=yes\n"
          "ProtectControlGroups=yes\n"
          "ProtectClock=yes\n"
          "ProtectHostname=yes\n"
          "ProtectProc=invisible\n"
          "ProcSubset=pid\n"
          "RestrictNamespaces=yes\n"
          "RestrictSUIDSGID=yes\n"
          "RestrictRealtime=yes\n"
          "LockPersonality=yes\n"
          "MemoryDenyWriteExecute=yes\n"
          "SystemCallArchitectures=native\n"
          "SystemCallFilter=@system-service\n"
          "SystemCallFilter=~@privileged @resources\n"
          "SystemCallFilter=setpriority\n"
          "SystemCallErrorNumber=EPERM\n"
          "RemoveIPC=yes\n"
          "UMask=0027\n"
          "Restart=on-failure\n"
          "RestartSec=5\n"
          "\n"
          "[Install]\n"
          "WantedBy=multi-user.target\n";
    EXPECT_EQ(unit, expected);
    // Installing only writes the unit: the inbox records no startup, and with --no-user-setup
    // nothing is handed over.
    EXPECT_EQ(inbox.startups, 0u);
    EXPECT_TRUE(host.handedOver.empty());

    // With --silent, uninstalling prints nothing and the unit file is gone.
    ASSERT_EQ(Main({ "--uninstall", "--unit-dir", units, "--silent" }), 0) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(std::filesystem::exists(units + "/velquist.service"));
    // Uninstalling what is not there is no error.
    EXPECT_EQ(Main({ "--uninstall", "--unit-dir", units }), 0) << err.str();
}

// Without --dir, the working folder is /var/lib/velquist. A relative --config is made absolute
// against the current folder before it goes into ExecStart.
TEST_F(InstallTest, DefaultsAreAFolderOfItsOwnAndAbsolutePaths)
{
    ASSERT_EQ(Main({ "--install", "--silent", "--no-user-setup", "--unit-dir", dir.Path().string(), "--config",
                  "relative.ini" }),
        0)
        << err.str();
    EXPECT_EQ(out.str(), "");
    const std::string unit = ReadWholeFile(dir / "velquist.service");
    const std::string config = (std::filesystem::current_path() / "relative.ini").string();
    EXPECT_NE(unit.find("ExecStart=\"/opt/velquist/bin/velquist\" \"--dir\" \"/var/lib/velquist\" \"--config\" \""
                  + config + "\"\n"),
        std::string::npos)
        << unit;
    EXPECT_NE(unit.find("WorkingDirectory=/var/lib/velquist\n"), std::string::npos);
}

// A working folder that the unit's sandbox hides is refused, by name and why,
// before anything is made or written.
TEST_F(InstallTest, AFolderTheSandboxHidesIsRefused)
{
    struct Case {
        const char* dir;
        const char* why; // empty: accepted
    };
    // The check works on whole path parts after .. is resolved. /srv/../home/velq is refused as
    // lying in /home, while /homework/velq and /srv/tmp pass. A trailing slash makes no
    // difference.
    const Case cases[] = {
        { "/home/velq", "lies in /home, which the unit hides: ProtectHome=yes" },
        { "/home", "lies in /home, which the unit hides: ProtectHome=yes" },
        { "/root/velquist", "lies in /root, which the unit hides: ProtectHome=yes" },
        { "/run/user/1000/velquist", "lies in /run/user, which the unit hides: ProtectHome=yes" },
        { "/tmp/velq", "lies in /tmp, which the unit hides: PrivateTmp=yes" },
        { "/var/tmp/velq/", "lies in /var/tmp, which the unit hides: PrivateTmp=yes" },
        { "/srv/../home/velq", "lies in /home, which the unit hides" },
        { "/var/lib/../../tmp/x", "lies in /tmp, which the unit hides" },
        { "/homework/velq", "" },
        { "/srv/tmp", "" },
        { "/var/lib/velquist", "" },
    };
    for (const Case& c : cases) {
        host.handedOver.clear();
        host.made.clear();
        std::filesystem::remove(dir / "velquist.service");
        const int status = Main({ "--install", "--unit-dir", dir.Path().string(), "--dir", c.dir });
        // An empty reason marks an accepted folder, for which only a zero status is checked.
        if (*c.why == '\0') {
            EXPECT_EQ(status, 0) << c.dir << ": " << err.str();
            continue;
        }
        EXPECT_EQ(status, 1) << c.dir;
        const std::string said = err.str();
        // The message names the folder as AbsolutePath gives it, followed by a space, and then the
        // reason.
        EXPECT_NE(said.find(std::string("the working folder ") + AbsolutePath(c.dir) + " "), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        // Nothing is made, handed over or written, so the refusal comes before each of those
        // steps.
        EXPECT_TRUE(host.made.empty()) << c.dir;
        EXPECT_TRUE(host.handedOver.empty()) << c.dir;
        EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service")) << c.dir;
    }
}

// The service user gets its working folder and the files the service and the
// library write there; never the program, the library or a folder that holds
// them.
TEST_F(InstallTest, TheServiceUserOwnsNothingItRuns)
{
    const std::string work = "/var/lib/velquist";
    // Next to the files of the service and the library, the folder holds notes.txt, which must not
    // be handed over.
    host.existing
        = { work + "/Config.txt", work + "/Data", work + "/Data/SDS_Inbox.dcs", work + "/Data/SDS_Inbox.dcs-journal",
              work + "/SDSLocation.db", work + "/Velquist.log.txt", work + "/notes.txt" };
    // With no user yet, the install runs exactly one command, useradd. Run then marks the user as
    // made, so the lookup that follows succeeds.
    host.userExists = false;
    ASSERT_EQ(Main({ "--install", "--silent", "--unit-dir", dir.Path().string() }), 0) << err.str();
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].front(), "useradd");
    // Only the working folder itself is made.
    EXPECT_EQ(host.made, (std::vector<std::string> { work }));
    using H = CRecordingHost::HandedOver;
    // The folder itself is handed over with its link followed, and each entry after it without.
    // Config.txt alone gets mode 0600, and notes.txt is left out.
    EXPECT_EQ(host.handedOver,
        (std::vector<H> { { work, -1, true }, { work + "/Config.txt", 0600, false }, { work + "/Data", -1, false },
            { work + "/Data/SDS_Inbox.dcs", -1, false }, { work + "/Data/SDS_Inbox.dcs-journal", -1, false },
            { work + "/SDSLocation.db", -1, false }, { work + "/Velquist.log.txt", -1, false } }));

    struct Case {
        const char* dir;
        const char* holds;
    };
    // A folder is refused when it is, or lies above, the folder of the program or of the library,
    // also after .. is resolved. For "/", which holds both, the message names the program.
    const Case refused[] = {
        { "/opt/velquist/bin", "holds the program (/opt/velquist/bin/velquist)" },
        { "/opt/velquist/lib", "holds the library (/opt/velquist/lib/libKorvaldenApi.so.1)" },
        { "/opt/velquist", "holds the program" },
        { "/opt/velquist/lib/../bin/", "holds the program" },
        { "/", "holds the program" },
    };
    for (const Case& c : refused) {
        host.handedOver.clear();
        EXPECT_EQ(Main({ "--install", "--unit-dir", dir.Path().string(), "--dir", c.dir }), 1) << c.dir;
        EXPECT_NE(err.str().find(c.holds), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("the service user would own and could replace"), std::string::npos) << err.str();
        EXPECT_TRUE(host.handedOver.empty()) << c.dir;
    }
}

// Exit status 1 for a failed install, 0 for --help and 2 for an unknown option. No run starts the
// service.
TEST_F(InstallTest, FailuresAndHelp)
{
    // A unit folder that does not exist is reported as "cannot create".
    EXPECT_EQ(Main({ "--install", "--no-user-setup", "--unit-dir", dir / "no-such-folder" }), 1);
    EXPECT_NE(err.str().find("cannot create"), std::string::npos);
    // -o is taken as the value of --user and refused as a user name, and no unit file is written.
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
    options.dir = "/srv/velquist";
    options.user = "velquist-test-nobody-has-this";
    struct Case {
        const char* name;
        int status; // of the recorded command
        const char* error;
    };
    // In the first case useradd exits with status 9. In the second it exits 0, but the name still
    // fails the lookup. Both stop before any hand-over and before the unit file is written.
    const Case cases[] = {
        { "useradd fails", 9, "useradd for velquist-test-nobody-has-this failed (status 9)" },
        { "useradd makes nobody", 0, "the user velquist-test-nobody-has-this does not exist after useradd" },
    };
    for (const Case& c : cases) {
        CRecordingHost host;
        host.userExists = false;
        host.runStatus = c.status;
        std::string error;
        EXPECT_FALSE(InstallUnitFile(options, kInstalled, error, host)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // The exact useradd call: a system user with a group of its own, no home folder made, the
        // home set to the working folder and the login shell set to nologin.
        EXPECT_EQ(host.commands,
            (std::vector<std::vector<std::string>> { { "useradd", "--system", "--user-group", "--no-create-home",
                "--home-dir", "/srv/velquist", "--shell", "/usr/sbin/nologin", "--comment",
                "Velquist - Location and Messaging Server", "velquist-test-nobody-has-this" } }))
            << c.name;
        EXPECT_TRUE(host.handedOver.empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "velquist.service")) << c.name;
    }
}

// The real hand-over of a working folder: the user gets the folder and the
// library's files, nothing beside it, and a link planted in Data/ is refused
// rather than followed.
TEST(InstallUser, AnExistingUserIsHandedTheWorkingFolderAndTheLibrarysFiles)
{
    UserIds nobody;
    // Changing owners needs root, and the folder goes to the system user nobody, so the test is
    // skipped when either is missing.
    if (::geteuid() != 0 || !LookUpUser("nobody", nobody))
        GTEST_SKIP() << "handing files over needs root and the user nobody";
    CTempDir dir;
    const std::filesystem::path work = dir.Path() / "work";
    std::filesystem::create_directories(work / "Data");
    WriteText((work / "Config.txt").string(), "71/OMPIN:1234\r");
    // Config.txt starts readable by all (0644), so the check below shows the hand-over narrowing
    // it to 0600.
    std::filesystem::permissions(work / "Config.txt", std::filesystem::perms(0644));
    WriteText((work / "Data" / "SDS_Inbox.dcs").string(), "");
    WriteText((work / "SDSLocation.db").string(), "");
    // work/velquist and dir/elsewhere must keep owner root. The first is inside the folder but not
    // handed over, and the second lies outside it.
    WriteText((work / "velquist").string(), "");
    WriteText((dir.Path() / "elsewhere").string(), "");
    std::string error;
    ASSERT_TRUE(HandOverWorkingFolder(work.string(), nobody, SystemInstallHost(), error)) << error;
    struct stat info { };
    // lstat rather than stat, so each path's own owner is read and not that of a link target.
    for (const auto& path :
        { work, work / "Config.txt", work / "Data", work / "Data" / "SDS_Inbox.dcs", work / "SDSLocation.db" }) {
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_uid, nobody.uid) << path;
        EXPECT_EQ(info.st_gid, nobody.gid) << path;
    }
    ASSERT_EQ(::stat((work / "Config.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const auto& path : { dir.Path() / "elsewhere", work / "velquist" }) {
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u) << path;
    }

    // A symbolic link planted in Data/ makes the whole hand-over fail with the link named. Its
    // target keeps owner root.
    std::filesystem::create_symlink(dir.Path() / "elsewhere", work / "Data" / "planted");
    EXPECT_FALSE(HandOverWorkingFolder(work.string(), nobody, SystemInstallHost(), error));
    EXPECT_NE(error.find("planted is a symbolic link"), std::string::npos) << error;
    ASSERT_EQ(::stat((dir.Path() / "elsewhere").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
}

// systemd's own check of the unit --install writes, and its rating of the
// unit's sandbox, where systemd is there.
TEST(InstallUser, SystemdVerifiesTheUnitAndRatesItsExposureAtMostTwo)
{
    // The test runs systemd-analyze through the shell. When it cannot run, the test is skipped
    // rather than failed.
    if (std::system("systemd-analyze --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd): the unit is not checked";
    CTempDir dir;
    ProgramOptions options;
    options.unitDir = dir.Path().string();
    // The space and the % in the working folder check that the quoting holds up under systemd's
    // own parser.
    options.dir = "/srv/velquist 100% sure";
    options.config = dir / "SDSConfig.ini";
    options.noUserSetup = true;
    std::string error;
    // An executable that exists, since systemd checks it.
    ASSERT_TRUE(InstallUnitFile(options, { ProgramPath(), {} }, error)) << error;
    const std::string unit = dir / "velquist.service";
    const std::string output = dir / "analyze.txt";
    // verify must exit 0 and print nothing, not even a warning.
    EXPECT_EQ(std::system(("systemd-analyze verify '" + unit + "' > '" + output + "' 2>&1").c_str()), 0)
        << ReadWholeFile(output);
    EXPECT_EQ(ReadWholeFile(output), "");

    // --offline=yes rates the unit file alone. The number after the "Overall exposure level" text
    // is read with stod and must be at most 2.0.
    ASSERT_EQ(std::system(("systemd-analyze security --offline=yes '" + unit + "' > '" + output + "' 2>&1").c_str()), 0)
        << ReadWholeFile(output);
    const std::string rating = ReadWholeFile(output);
    const std::string overall = "Overall exposure level for velquist.service: ";
    const std::size_t at = rating.find(overall);
    ASSERT_NE(at, std::string::npos) << rating;
    const double exposure = std::stod(rating.substr(at + overall.size()));
    EXPECT_LE(exposure, 2.0) << rating;
}

} // namespace
