// The service's seam to the operating system: files with a mode, the
// program's folder, the current directory, thread priority and the stop
// signals. Nothing else in the service includes a POSIX header.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// A file that is appended to, kept open between writes. Before each write it
// checks that the file at its path is still the one it holds: one moved,
// deleted or replaced (rotated) is let go, and the path opened (or created
// with `mode`) again.
class CAppendFile {
public:
    CAppendFile(std::string path, unsigned mode);
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;
    ~CAppendFile();

    // One write of `data`. False when the file cannot be opened or written.
    bool Append(std::string_view data);

private:
    bool StillAtPath() const;
    void Close();

    std::string m_path;
    unsigned m_mode;
    int m_fd = -1;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

// Writes `data` as the whole new content of `path` (through a temporary file
// renamed over it). False with `error` set when that fails.
bool WriteWholeFile(const std::string& path, std::string_view data, unsigned mode, std::string& error);

// Removes `path`; a missing file counts as removed.
bool RemoveFileIfPresent(const std::string& path, std::string& error);

// The absolute path of the running program, or empty.
std::string ProgramPath();

// The file of the loaded program or library that holds `address`, or empty.
std::string LoadedObjectPath(const void* address);

bool ChangeDirectory(const std::string& path, std::string& error);

// The absolute form of `path` relative to the current directory.
std::string AbsolutePath(const std::string& path);

std::tm LocalTimeNow();

// Runs a program found on PATH with its arguments, no shell between, and
// waits for it: its exit status, or -1 when it could not run or died.
int RunCommand(const std::vector<std::string>& argv);

struct UserIds {
    unsigned uid = 0;
    unsigned gid = 0; // the user's own group
};
// False when the system knows no such user.
bool LookUpUser(const std::string& name, UserIds& ids);

// Hands the file or folder at `path` to the user; with `mode` not negative,
// sets its mode too. `followLink` false refuses a symbolic link, so that a
// link planted in a folder the user writes cannot hand it another file.
bool HandOver(const std::string& path, const UserIds& ids, int mode, bool followLink, std::string& error);

// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& path);

// Lowers the calling thread to the lowest scheduling priority, best effort.
void LowerCurrentThreadPriority();

// What ends the service: a stop signal, or the worker ending on its own.
class IStopSignal {
public:
    virtual ~IStopSignal() = default;
    // Returns the signal that ended the wait, or 0 when the worker ended.
    virtual int Wait() = 0;
    // Safe from any thread, before or during Wait.
    virtual void WorkerEnded() = 0;
};

// SIGTERM and SIGINT. Construct it on the main thread before any other thread
// starts: it blocks the stop signals for the process, so every later thread
// (the library's too) inherits the mask and only the waiting thread takes them.
class CSignalStop final : public IStopSignal {
public:
    CSignalStop();
    CSignalStop(const CSignalStop&) = delete;
    CSignalStop& operator=(const CSignalStop&) = delete;
    int Wait() override;
    void WorkerEnded() override;

private:
    unsigned long m_waiter = 0;
};
