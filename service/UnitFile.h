// The systemd unit that runs velquist as a service: written by --install,
// removed by --uninstall.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "service/Options.h"
#include "service/Os.h"

// One argument of ExecStart, quoted for systemd: double quotes, C escapes,
// and "%" and "$" doubled so that systemd expands nothing in it.
std::string QuoteUnitArgument(const std::string& argument);

// A path for a space-separated list of a unit: double quotes, C escapes,
// and "%" doubled.
std::string QuoteUnitPath(const std::string& path);

// The unit text for `command` (program path first) run as `user` in
// `workingDirectory`, the one folder it may write. Empty when a value holds
// a control character that a unit cannot carry.
std::string RenderUnitFile(
    const std::vector<std::string>& command, const std::string& workingDirectory, const std::string& user);

// The command that makes the service's system user, its home the working
// folder (not made: the folder is handed over by itself).
std::vector<std::string> SystemUserCommand(const std::string& user, const std::string& workingDirectory);

// A name useradd takes and no option can be mistaken for.
bool IsValidUserName(const std::string& user);

using CommandRunner = std::function<int(const std::vector<std::string>&)>;

// Writes <unitDir>/velquist.service for `programPath` with the options' working
// folder and settings file made absolute. Unless the options say otherwise,
// first makes the user when missing (through `run`) and hands it the working
// folder and the files the service and the library write there. False with
// `error` set on failure; then no unit is written.
bool InstallUnitFile(const ProgramOptions& options, const std::string& programPath, std::string& error,
    const CommandRunner& run = RunCommand);

// Removes <unitDir>/velquist.service; a missing unit is not an error.
bool UninstallUnitFile(const ProgramOptions& options, std::string& error);
