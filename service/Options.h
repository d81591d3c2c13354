// The command line of the velquist program.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kDefaultUnitDir = "/etc/systemd/system";
inline constexpr const char* kUnitFileName = "velquist.service";
inline constexpr const char* kDefaultServiceUser = "velquist";

struct ProgramOptions {
    std::string dir; // empty: the program's folder
    std::string config;
    std::string unitDir = kDefaultUnitDir;
    std::string user = kDefaultServiceUser;
    bool install = false;
    // --install writes the unit only: it makes no user and hands over no file.
    bool noUserSetup = false;
    bool uninstall = false;
    bool silent = false;
    bool help = false;
};

struct OptionsResult {
    std::optional<ProgramOptions> options;
    std::string error;
};

OptionsResult ParseProgramOptions(const std::vector<std::string>& arguments);

std::string UsageText(const std::string& program);
