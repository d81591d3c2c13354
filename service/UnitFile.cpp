#include "service/UnitFile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "service/Os.h"
#include "service/UnitTemplate.h"

namespace {

constexpr unsigned kUnitFileMode = 0644;

bool HasControlCharacter(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string EscapeSpecifiers(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

std::string UnitPath(const ProgramOptions& options)
{
    return (std::filesystem::path(options.unitDir) / kUnitFileName).string();
}

// What the service and the library write in the working folder, besides
// Data/ and what it holds.
constexpr const char* kConfigFile = "Config.txt";
constexpr unsigned kConfigFileMode = 0600; // it holds both PINs
constexpr const char* kDataFolder = "Data";
constexpr const char* kWrittenFiles[] = { "SDSLocation.db", "SDSLocation.db-journal", "Velquist.log.txt" };

bool Exists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The user, made when missing, gets the working folder, Config.txt (0600),
// Data/ with its files, the database and the log. Only the folder itself
// may be a symbolic link: the user writes in it and could plant one.
bool SetUpUser(const ProgramOptions& options, const std::string& dir, const CommandRunner& run, std::string& error)
{
    UserIds ids;
    if (!LookUpUser(options.user, ids)) {
        const std::vector<std::string> command = SystemUserCommand(options.user, dir);
        const int status = run(command);
        if (status != 0) {
            error = "useradd for " + options.user + " failed (status " + std::to_string(status) + ")";
            return false;
        }
        if (!LookUpUser(options.user, ids)) {
            error = "the user " + options.user + " does not exist after useradd";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir + ": " + ec.message();
        return false;
    }
    if (!HandOver(dir, ids, -1, true, error))
        return false;
    const std::filesystem::path folder(dir);
    if (Exists(folder / kConfigFile) && !HandOver((folder / kConfigFile).string(), ids, kConfigFileMode, false, error))
        return false;
    const std::filesystem::path data = folder / kDataFolder;
    if (Exists(data)) {
        if (!HandOver(data.string(), ids, -1, false, error))
            return false;
        for (const std::string& name : FolderEntries(data.string())) {
            if (!HandOver((data / name).string(), ids, -1, false, error))
                return false;
        }
    }
    for (const char* name : kWrittenFiles) {
        if (Exists(folder / name) && !HandOver((folder / name).string(), ids, -1, false, error))
            return false;
    }
    return true;
}

} // namespace

std::string QuoteUnitArgument(const std::string& argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '%':
            out += "%%";
            break;
        case '$':
            out += "$$";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string QuoteUnitPath(const std::string& path)
{
    std::string out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

std::string RenderUnitFile(
    const std::vector<std::string>& command, const std::string& workingDirectory, const std::string& user)
{
    std::string execStart;
    for (const std::string& argument : command) {
        if (HasControlCharacter(argument))
            return {};
        if (!execStart.empty())
            execStart += ' ';
        execStart += QuoteUnitArgument(argument);
    }
    if (HasControlCharacter(workingDirectory) || HasControlCharacter(user))
        return {};
    std::string unit = kUnitTemplate;
    ReplaceAll(unit, "@VELQUIST_EXEC_START@", execStart);
    ReplaceAll(unit, "@VELQUIST_WORKING_DIRECTORY@", EscapeSpecifiers(workingDirectory));
    ReplaceAll(unit, "@VELQUIST_READ_WRITE_PATHS@", QuoteUnitPath(workingDirectory));
    ReplaceAll(unit, "@VELQUIST_USER@", EscapeSpecifiers(user));
    return unit;
}

std::vector<std::string> SystemUserCommand(const std::string& user, const std::string& workingDirectory)
{
    return { "useradd", "--system", "--user-group", "--no-create-home", "--home-dir", workingDirectory, "--shell",
        "/usr/sbin/nologin", "--comment", "Velquist - Location and Messaging Server", user };
}

bool IsValidUserName(const std::string& user)
{
    if (user.empty() || user.size() > 32 || !(std::islower(static_cast<unsigned char>(user[0])) || user[0] == '_'))
        return false;
    for (const char c : user) {
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'
                || c == '-'))
            return false;
    }
    return true;
}

bool InstallUnitFile(
    const ProgramOptions& options, const std::string& programPath, std::string& error, const CommandRunner& run)
{
    const std::string program = AbsolutePath(programPath);
    const std::string dir
        = AbsolutePath(options.dir.empty() ? std::filesystem::path(program).parent_path().string() : options.dir);
    const std::string config = AbsolutePath(options.config);
    if (!IsValidUserName(options.user)) {
        error = "not a user name: " + options.user;
        return false;
    }
    const std::string unit = RenderUnitFile({ program, "--dir", dir, "--config", config }, dir, options.user);
    if (unit.empty()) {
        error = "a path holds a control character";
        return false;
    }
    if (!options.noUserSetup && !SetUpUser(options, dir, run, error))
        return false;
    return WriteWholeFile(UnitPath(options), unit, kUnitFileMode, error);
}

bool UninstallUnitFile(const ProgramOptions& options, std::string& error)
{
    return RemoveFileIfPresent(UnitPath(options), error);
}
