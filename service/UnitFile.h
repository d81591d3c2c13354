// The systemd unit that runs velquist as a service: written by --install,
// removed by --uninstall.
#pragma once

#include <string>
#include <vector>

#include "service/Options.h"

// One argument of ExecStart, quoted for systemd: double quotes, C escapes,
// and "%" and "$" doubled so that systemd expands nothing in it.
std::string QuoteUnitArgument(const std::string& argument);

// The unit text for `command` (program path first) run in `workingDirectory`.
// Empty when a path holds a control character that a unit cannot carry.
std::string RenderUnitFile(const std::vector<std::string>& command, const std::string& workingDirectory);

// Writes <unitDir>/velquist.service for `programPath` with the options' working
// folder and settings file made absolute. False with `error` set on failure.
bool InstallUnitFile(const ProgramOptions& options, const std::string& programPath, std::string& error);

// Removes <unitDir>/velquist.service; a missing unit is not an error.
bool UninstallUnitFile(const ProgramOptions& options, std::string& error);
