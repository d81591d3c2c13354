/*
 * Parses the command line into ProgramOptions by looking each argument up in two tables of
 * pointers to members: a flag sets its bool, a value option sets its string from the next argument
 * or from after an equals sign. The config path starts at the settings default and the other
 * fields at their member defaults, so only options that are given change them. Parsing stops at
 * the first unknown option, or at a value option that is missing its value or has an empty one,
 * returning no options and an error text. --install together with --uninstall is refused only
 * after the whole line is read.
 */
#include "service/Options.h"

#include "service/Settings.h"
#include "service/UnitFile.h"

namespace {

// One option that takes a value, and the string member of ProgramOptions that it fills.
struct ValueOption {
    const char* name;
    std::string ProgramOptions::*field;
};

struct FlagOption {
    const char* name;
    bool ProgramOptions::*field;
};

constexpr ValueOption kValueOptions[] = {
    { "--dir", &ProgramOptions::dir },
    { "--config", &ProgramOptions::config },
    { "--unit-dir", &ProgramOptions::unitDir },
    { "--user", &ProgramOptions::user },
};

constexpr FlagOption kFlagOptions[] = {
    { "--install", &ProgramOptions::install },
    { "--uninstall", &ProgramOptions::uninstall },
    { "--no-user-setup", &ProgramOptions::noUserSetup },
    { "--silent", &ProgramOptions::silent },
    { "--help", &ProgramOptions::help },
};

} // namespace

OptionsResult ParseProgramOptions(const std::vector<std::string>& arguments)
{
    ProgramOptions options;
    options.config = kDefaultSettingsPath;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool known = false;
        for (const FlagOption& flag : kFlagOptions) {
            if (argument == flag.name) {
                // A repeated flag just sets true again; no name appears in both tables, so one
                // argument matches at most one entry.
                options.*flag.field = true;
                known = true;
            }
        }
        for (const ValueOption& option : kValueOptions) {
            // Each value option takes two forms: "--dir X", which consumes the next argument, and
            // "--dir=X". A later occurrence overwrites an earlier one.
            const std::string name = option.name;
            std::string value;
            if (argument == name) {
                // A value option that is the last argument has nothing left to take.
                if (i + 1 >= arguments.size())
                    return { std::nullopt, name + " needs a value" };
                value = arguments[++i];
            } else if (argument.rfind(name + "=", 0) == 0) {
                value = argument.substr(name.size() + 1);
            } else {
                continue;
            }
            // Both "--dir=" and "--dir" followed by an empty argument are refused, so no option
            // can set a field back to empty.
            if (value.empty())
                return { std::nullopt, name + " needs a value" };
            options.*option.field = value;
            known = true;
        }
        // Anything no table matched ends parsing, a stray value such as "x" included.
        if (!known)
            return { std::nullopt, "unknown option: " + argument };
    }
    if (options.install && options.uninstall)
        return { std::nullopt, "--install and --uninstall exclude each other" };
    return { options, {} };
}

// The defaults shown come from the same constants the parser and ProgramOptions use.
std::string UsageText(const std::string& program)
{
    return "Usage: " + program
        + " [--dir DIR] [--config FILE] [--install | --uninstall] [--silent] [--unit-dir DIR]\n"
          "       [--user NAME] [--no-user-setup] [--help]\n"
          "Velquist - Location and Messaging Server: stores the text messages and location\n"
          "reports of the Korvalden SDS inbox in SDSLocation.db.\n"
          "\n"
          "  --dir DIR       working folder with Config.txt, Data/, SDSLocation.db and\n"
          "                  Velquist.log.txt (default: the program's folder; with\n"
          "                  --install "
        + std::string(kDefaultInstalledDir)
        + ")\n"
          "  --config FILE   the settings file (default: "
        + std::string(kDefaultSettingsPath)
        + ")\n"
          "  --install       write the systemd unit "
        + kUnitFileName
        + " that runs this program with these options\n"
          "  --uninstall     remove that unit (nothing to do when it is missing)\n"
          "  --silent        say nothing on success of --install or --uninstall\n"
          "  --unit-dir DIR  folder of the unit file (default: "
        + kDefaultUnitDir
        + ")\n"
          "  --user NAME     the system user the unit runs the service as (default: "
        + kDefaultServiceUser
        + ");\n"
          "                  --install makes it when missing (useradd --system) and\n"
          "                  hands it the working folder, Config.txt (mode 0600), Data/,\n"
          "                  the database and the log\n"
          "  --no-user-setup with --install: write the unit only\n"
          "  --help          show this text\n";
}
