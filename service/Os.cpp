/*
 * Implements the service's calls into the operating system: files that are appended to or replaced
 * whole, the paths of the program and its loaded objects, child processes, user lookup and
 * hand-over, folder listing, thread priority and the stop signals. CAppendFile keeps one
 * descriptor open and opens the path again whenever the path no longer names the same device and
 * inode. WriteWholeFile replaces a file through a temporary and a rename, so a reader sees either
 * the old content or the new. CSignalStop blocks the stop signals in its constructor and takes
 * them one at a time in Wait through sigwait; WorkerEnded wakes that same thread with SIGUSR1.
 */
#include "service/Os.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace {

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// write may store fewer bytes than asked or be interrupted, so the loop runs until everything is
// written and retries on EINTR; any other zero or negative return ends it as a failure.
bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// SIGUSR1 is in the set so that WorkerEnded can wake the thread in sigwait; the constructor blocks
// this same set and Wait waits on it.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    return set;
}

} // namespace

CAppendFile::CAppendFile(std::string path, unsigned mode)
    : m_path(std::move(path))
    , m_mode(mode)
{
}

CAppendFile::~CAppendFile()
{
    Close();
}

void CAppendFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CAppendFile::StillAtPath() const
{
    struct stat info { };
    // A failed stat (file deleted or moved) counts as gone, as does a file at the path with
    // another device or inode, such as one created after a rotation.
    return ::stat(m_path.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode;
}

bool CAppendFile::Append(std::string_view data)
{
    if (m_fd < 0 || !StillAtPath()) {
        Close();
        // O_APPEND puts every write at the current end of the file even when another writer has
        // extended it; m_mode applies only when O_CREAT makes a new file.
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, static_cast<mode_t>(m_mode));
        if (m_fd < 0)
            return false;
        struct stat info { };
        if (::fstat(m_fd, &info) != 0) {
            Close();
            return false;
        }
        // The identity comes from the opened descriptor, so StillAtPath compares against the file
        // that is actually written.
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    return WriteAll(m_fd, data);
}

bool WriteWholeFile(const std::string& path, std::string_view data, unsigned mode, std::string& error)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        error = ErrnoText("cannot create " + temporary);
        return false;
    }
    // fchmod sets the mode exactly: the mode given to open is reduced by the umask and has no
    // effect on a temporary that already exists.
    const bool written = WriteAll(fd, data) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    // close is checked too, because a write error may surface only there; on any failure the
    // temporary is removed and `path` is left as it was.
    if (::close(fd) != 0 || !written) {
        error = ErrnoText("cannot write " + temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    // The temporary sits beside `path`, so rename stays on one file system and swaps the file in
    // one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = ErrnoText("cannot rename " + temporary + " to " + path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RemoveFileIfPresent(const std::string& path, std::string& error)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    error = ErrnoText("cannot remove " + path);
    return false;
}

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string LoadedObjectPath(const void* address)
{
    Dl_info info {};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

bool ChangeDirectory(const std::string& path, std::string& error)
{
    if (::chdir(path.c_str()) == 0)
        return true;
    error = ErrnoText("cannot enter " + path);
    return false;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    // On error the path comes back unchanged; otherwise "." and ".." parts are resolved lexically,
    // e.g. "Data/../x" under /srv gives /srv/x.
    return ec ? path : absolute.lexically_normal().string();
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return local;
}

int RunCommand(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& argument : argv)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0] and passes the current environment; the argument
    // strings stay owned by argv for the whole call.
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    // waitpid is retried on EINTR; a child killed by a signal has no exit status, so -1 is
    // returned for it.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool LookUpUser(const std::string& name, UserIds& ids)
{
    passwd entry {};
    passwd* found = nullptr;
    // getpwnam_r puts the entry's strings in the caller's buffer; `found` stays null when no user
    // has that name, which returns false just as an error does.
    std::vector<char> buffer(16384);
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    ids.uid = found->pw_uid;
    ids.gid = found->pw_gid;
    return true;
}

bool HandOver(const std::string& path, const UserIds& ids, int mode, bool followLink, std::string& error)
{
    // Opened, so that the owner and mode change the file that was checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
    // O_NONBLOCK keeps an open of a FIFO from waiting for a writer; with O_NOFOLLOW, a symbolic
    // link fails the open with ELOOP.
    if (fd < 0) {
        error = errno == ELOOP ? path + " is a symbolic link: not handed over" : ErrnoText("cannot open " + path);
        return false;
    }
    bool done = ::fchown(fd, static_cast<uid_t>(ids.uid), static_cast<gid_t>(ids.gid)) == 0;
    // A negative mode changes only the owner, and the mode is set only after the owner change has
    // succeeded.
    if (done && mode >= 0)
        done = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    if (!done)
        error = ErrnoText("cannot hand over " + path);
    ::close(fd);
    return done;
}

std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return names;
    // The names come in the folder's own order, unsorted.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void LowerCurrentThreadPriority()
{
    // Per-thread nice value on Linux; a refusal leaves the thread as it is.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 19);
}

CSignalStop::CSignalStop()
{
    const sigset_t set = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // WorkerEnded signals only this constructing thread, so Wait has to run on it.
    m_waiter = static_cast<unsigned long>(::pthread_self());
}

int CSignalStop::Wait()
{
    const sigset_t set = StopSignals();
    for (;;) {
        int signal = 0;
        // A failed sigwait is retried rather than returned, so Wait returns only for one of the
        // three signals.
        if (::sigwait(&set, &signal) != 0)
            continue;
        // SIGUSR1 means the worker ended and maps to 0; SIGTERM or SIGINT come back as their
        // numbers.
        if (signal == SIGUSR1)
            return 0;
        return signal;
    }
}

// The signal is blocked, so it stays pending until that thread reaches sigwait, and a call made
// before Wait is not lost.
void CSignalStop::WorkerEnded()
{
    // Directed at the waiting thread, so no other thread can take it.
    ::pthread_kill(static_cast<pthread_t>(m_waiter), SIGUSR1);
}
