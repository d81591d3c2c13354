// Files that must survive a crash: opened read-write without following a
// symbolic link, created private to the user, held under an exclusive lock,
// and written at fixed offsets with an explicit flush to the disk.
#pragma once

#include <cstddef>
#include <cstdint>

class CPlatformFile {
public:
    enum class OpenResult { Opened, Created, Locked, Failed };

    CPlatformFile() = default;
    ~CPlatformFile();
    CPlatformFile(const CPlatformFile&) = delete;
    CPlatformFile& operator=(const CPlatformFile&) = delete;

    // Opens an existing regular file or creates it with mode 0600, then takes
    // an exclusive lock without waiting: another holder gives Locked.
    OpenResult OpenLocked(const char* path);
    bool IsOpen() const { return m_fd >= 0; }
    // False when the close reports a failure; the descriptor is gone anyway.
    bool Close();

    // The file's size, or -1.
    std::int64_t Size() const;
    // Reads up to size bytes at offset: the count read (short at the end of
    // the file), or -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // Writes every byte or fails.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // The written data reaches the disk (fdatasync).
    bool Sync();

private:
    int m_fd = -1;
};
