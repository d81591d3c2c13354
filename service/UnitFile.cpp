/*
 * Builds and writes the systemd unit that runs the service. The unit is a template whose
 * placeholders are filled with quoted and escaped values. Before writing, the code refuses a
 * working folder that the sandbox hides or that holds the program or the library. Unless told
 * otherwise, it makes the system user and hands it the working folder through IInstallHost, which
 * tests can replace. InstallUnitFile checks everything first and writes the unit last, so any
 * failure leaves no unit written.
 */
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
    // A newline or other control character in a value would break the line structure of the unit.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that itself holds `from` is not
    // expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Doubles each "%" so that systemd expands no specifier: "/srv/50%" becomes "/srv/50%%".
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
// These are handed over only when present; a first install may find none of them.
constexpr const char* kWrittenFiles[] = { "SDSLocation.db", "SDSLocation.db-journal", "Velquist.log.txt" };

// The folders the unit hides from the service, and the setting that hides them.
struct HiddenFolder {
    const char* path;
    const char* why;
};
constexpr HiddenFolder kHiddenFolders[] = {
    { "/home", "ProtectHome=yes shows the service an empty /home" },
    { "/root", "ProtectHome=yes shows the service an empty /root" },
    { "/run/user", "ProtectHome=yes shows the service an empty /run/user" },
    { "/tmp", "PrivateTmp=yes gives the service a /tmp of its own" },
    { "/var/tmp", "PrivateTmp=yes gives the service a /var/tmp of its own" },
};

// `path` is `folder` or lies inside it, compared by whole names.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole path components. For example, "/tmpdata" is not within "/tmp" because
    // "tmpdata" differs from "tmp". A path shorter than the folder is never within it.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

// The folder as written and, where its links resolve, as it is; without a
// trailing separator.
std::vector<std::filesystem::path> FormsOf(const std::string& path)
{
    std::filesystem::path written = std::filesystem::path(path).lexically_normal();
    // Drops the empty last component of "/var/lib/velquist/". The root "/" has no relative path
    // and stays as it is.
    if (!written.has_filename() && written.has_relative_path())
        written = written.parent_path();
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(written, ec);
    // When resolving fails or changes nothing, only the written form is checked.
    if (ec || resolved == written)
        return { written };
    return { written, resolved };
}

class CSystemInstallHost final : public IInstallHost {
public:
    bool LookUpUser(const std::string& name, UserIds& ids) override { return ::LookUpUser(name, ids); }
    int Run(const std::vector<std::string>& argv) override { return RunCommand(argv); }
    bool MakeFolders(const std::string& path, std::string& error) override
    {
        std::error_code ec;
        // A folder that already exists is not an error.
        std::filesystem::create_directories(path, ec);
        if (ec)
            error = "cannot make " + path + ": " + ec.message();
        return !ec;
    }
    bool Exists(const std::string& path) override
    {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }
    std::vector<std::string> FolderEntries(const std::string& path) override { return ::FolderEntries(path); }
    bool HandOver(const std::string& path, const UserIds& ids, int mode, bool followLink, std::string& error) override
    {
        return ::HandOver(path, ids, mode, followLink, error);
    }
};

// The user, made when missing, gets the working folder and what the service
// and the library write there.
bool SetUpUser(const ProgramOptions& options, const std::string& dir, IInstallHost& host, std::string& error)
{
    UserIds ids;
    // The ids are needed to hand the folder over, so after useradd the user is looked up again.
    if (!host.LookUpUser(options.user, ids)) {
        const std::vector<std::string> command = SystemUserCommand(options.user, dir);
        const int status = host.Run(command);
        if (status != 0) {
            error = "useradd for " + options.user + " failed (status " + std::to_string(status) + ")";
            return false;
        }
        if (!host.LookUpUser(options.user, ids)) {
            error = "the user " + options.user + " does not exist after useradd";
            return false;
        }
    }
    // Runs whether or not the user already existed, so a reinstall hands the folder over again.
    return host.MakeFolders(dir, error) && HandOverWorkingFolder(dir, ids, host, error);
}

} // namespace

// For example, a"b%c$ becomes "a\"b%%c$$".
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

// Unlike QuoteUnitArgument, this leaves "$" as it is: /srv/a b becomes "/srv/a b".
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
        // Any control character in any argument makes the whole result empty, which
        // InstallUnitFile reports.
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
    // The working folder fills two placeholders in two forms: with specifiers escaped, and quoted
    // as a path.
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
    // The first character must be a lowercase letter or "_", so a name can never start with "-".
    // For example "velquist" passes, while "-x", "Velquist" and a 33-character name fail.
    if (user.empty() || user.size() > 32 || !(std::islower(static_cast<unsigned char>(user[0])) || user[0] == '_'))
        return false;
    for (const char c : user) {
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'
                || c == '-'))
            return false;
    }
    return true;
}

std::string WorkingFolderProblem(const std::string& dir, const ProgramFiles& files)
{
    // Both the written and the resolved form are checked, so a link that leads into /home is
    // caught too.
    for (const std::filesystem::path& form : FormsOf(dir)) {
        for (const HiddenFolder& hidden : kHiddenFolders) {
            if (IsWithin(form, hidden.path))
                return "the working folder " + dir + " lies in " + hidden.path + ", which the unit hides: " + hidden.why
                    + "; choose a folder outside /home, /root, /run/user, /tmp and /var/tmp";
        }
    }
    // The service user owns the working folder, so it could replace
    // whatever lies below it.
    const struct {
        const std::string& path;
        const char* what;
    } code[] = { { files.program, "the program" }, { files.library, "the library" } };
    for (const auto& file : code) {
        if (file.path.empty())
            continue;
        // Every form of the folder is tried against every form of the file. For example, the
        // folder /opt/velquist and the program /opt/velquist/bin/velquist are refused.
        for (const std::filesystem::path& folder : FormsOf(dir)) {
            for (const std::filesystem::path& form : FormsOf(file.path)) {
                if (IsWithin(form, folder))
                    return "the working folder " + dir + " holds " + file.what + " (" + file.path
                        + "), which the service user would own and could replace; choose a folder of its own, "
                          "such as "
                        + kDefaultInstalledDir;
            }
        }
    }
    return {};
}

IInstallHost& SystemInstallHost()
{
    // Made on the first call and shared by every later call.
    static CSystemInstallHost host;
    return host;
}

bool HandOverWorkingFolder(const std::string& dir, const UserIds& ids, IInstallHost& host, std::string& error)
{
    // Only the folder itself is handed over with followLink true; everything inside it uses false.
    if (!host.HandOver(dir, ids, -1, true, error))
        return false;
    const std::filesystem::path folder(dir);
    const std::string config = (folder / kConfigFile).string();
    if (host.Exists(config) && !host.HandOver(config, ids, kConfigFileMode, false, error))
        return false;
    const std::filesystem::path data = folder / kDataFolder;
    if (host.Exists(data.string())) {
        if (!host.HandOver(data.string(), ids, -1, false, error))
            return false;
        // Only the direct entries of Data/ are handed over, not anything deeper.
        for (const std::string& name : host.FolderEntries(data.string())) {
            if (!host.HandOver((data / name).string(), ids, -1, false, error))
                return false;
        }
    }
    for (const char* name : kWrittenFiles) {
        const std::string path = (folder / name).string();
        if (host.Exists(path) && !host.HandOver(path, ids, -1, false, error))
            return false;
    }
    return true;
}

bool InstallUnitFile(const ProgramOptions& options, const ProgramFiles& files, std::string& error, IInstallHost& host)
{
    const std::string program = AbsolutePath(files.program);
    // Made absolute because the unit runs in a folder other than the caller's.
    const std::string dir = AbsolutePath(options.dir.empty() ? kDefaultInstalledDir : options.dir);
    const std::string config = AbsolutePath(options.config);
    if (!IsValidUserName(options.user)) {
        error = "not a user name: " + options.user;
        return false;
    }
    // The library path is made absolute only when it is known; empty stays empty so that the check
    // skips it.
    error = WorkingFolderProblem(dir, { program, files.library.empty() ? "" : AbsolutePath(files.library) });
    if (!error.empty())
        return false;
    const std::string unit = RenderUnitFile({ program, "--dir", dir, "--config", config }, dir, options.user);
    if (unit.empty()) {
        error = "a path holds a control character";
        return false;
    }
    // The user is changed only after every check and the rendering have passed.
    if (!options.noUserSetup && !SetUpUser(options, dir, host, error))
        return false;
    return WriteWholeFile(UnitPath(options), unit, kUnitFileMode, error);
}

bool UninstallUnitFile(const ProgramOptions& options, std::string& error)
{
    return RemoveFileIfPresent(UnitPath(options), error);
}
