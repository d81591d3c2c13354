// The command line, and the unit file that --install writes and --uninstall
// removes.
#include <gtest/gtest.h>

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
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist", "--dir", "/a\nExecStartPre=/bin/evil" }, "/a"), "");
    EXPECT_EQ(RenderUnitFile({ "/bin/velquist" }, "/a\nUser=root"), "");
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
    ASSERT_EQ(Main({ "--install", "--unit-dir", units, "--dir", dir / "work 1", "--config", dir / "SDSConfig.ini" }), 0)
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
    ASSERT_EQ(Main({ "--install", "--silent", "--unit-dir", dir.Path().string(), "--config", "relative.ini" }), 0);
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
    EXPECT_EQ(Main({ "--install", "--unit-dir", dir / "no-such-folder" }), 1);
    EXPECT_NE(err.str().find("cannot create"), std::string::npos);
    EXPECT_EQ(Main({ "--help" }), 0);
    EXPECT_NE(out.str().find("--unit-dir DIR"), std::string::npos);
    EXPECT_EQ(Main({ "--bogus" }), 2);
    EXPECT_NE(err.str().find("unknown option: --bogus"), std::string::npos);
    EXPECT_EQ(inbox.startups, 0u);
}

} // namespace
