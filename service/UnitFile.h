// The systemd unit that runs velquist as a service: written by --install,
// removed by --uninstall.
#pragma once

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

// The working folder of an installed service when --dir does not name one.
inline constexpr const char* kDefaultInstalledDir = "/var/lib/velquist";

// The files the service runs: its program and the library it loads.
struct ProgramFiles {
    std::string program;
    std::string library; // empty when unknown
};

// Empty when the unit may run the service in `dir` (absolute and normal);
// otherwise why not: the unit's sandbox hides the folder from the service,
// or the folder holds the program or the library, which the service user
// would then own.
std::string WorkingFolderProblem(const std::string& dir, const ProgramFiles& files);

// What --install does to the system, behind one interface: tests record it
// instead of making users and changing owners.
class IInstallHost {
public:
    virtual ~IInstallHost() = default;
    virtual bool LookUpUser(const std::string& name, UserIds& ids) = 0;
    // A program found on PATH, no shell between: its exit status, or -1.
    virtual int Run(const std::vector<std::string>& argv) = 0;
    virtual bool MakeFolders(const std::string& path, std::string& error) = 0;
    // True also for a symbolic link, whatever it points at.
    virtual bool Exists(const std::string& path) = 0;
    virtual std::vector<std::string> FolderEntries(const std::string& path) = 0;
    // As HandOver of service/Os.h.
    virtual bool HandOver(const std::string& path, const UserIds& ids, int mode, bool followLink, std::string& error)
        = 0;
};

// The host itself.
IInstallHost& SystemInstallHost();

// Hands the user the working folder, Config.txt (mode 0600), Data/ with its
// files, the database and the log, and nothing else. Only the folder itself
// may be a symbolic link: the user writes in it and could plant one.
bool HandOverWorkingFolder(const std::string& dir, const UserIds& ids, IInstallHost& host, std::string& error);

// Writes <unitDir>/velquist.service that runs `files.program` with the
// options' working folder (default kDefaultInstalledDir) and settings file
// made absolute. Unless the options say otherwise, first makes the user when
// missing and hands it the working folder. False with `error` set on
// failure; then no unit is written.
bool InstallUnitFile(const ProgramOptions& options, const ProgramFiles& files, std::string& error,
    IInstallHost& host = SystemInstallHost());

// Removes <unitDir>/velquist.service; a missing unit is not an error.
bool UninstallUnitFile(const ProgramOptions& options, std::string& error);
