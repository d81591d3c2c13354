/*
 * Wraps one POSIX descriptor: OpenLocked opens or creates the file, checks it is a regular file
 * and takes a non-blocking flock, and the read, write and sync calls then work at absolute
 * offsets, retrying calls cut short by a signal.
 */
#include "platform/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CPlatformFile::~CPlatformFile()
{
    Close();
}

CPlatformFile::OpenResult CPlatformFile::OpenLocked(const char* path)
{
    Close();
    OpenResult result = OpenResult::Opened;
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL makes this fail if the file appeared since the first open, so such a race reports
        // Failed rather than Created.
        fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        result = OpenResult::Created;
    }
    if (fd < 0)
        return OpenResult::Failed;
    struct stat st { };
    // Rejects anything else that opened, such as a FIFO or device, closing it first.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return OpenResult::Failed;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is read before close, which may overwrite it.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? OpenResult::Locked : OpenResult::Failed;
    }
    m_fd = fd;
    return result;
}

bool CPlatformFile::Close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Cleared first, so the object counts as closed whatever close reports.
    m_fd = -1;
    // Linux frees the descriptor even when close reports an error: never retry.
    return close(fd) == 0 || errno == EINTR;
}

std::int64_t CPlatformFile::Size() const
{
    struct stat st { };
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

std::int64_t CPlatformFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    if (m_fd < 0)
        return -1;
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Zero bytes means end of file: the shorter count is returned.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool CPlatformFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (m_fd < 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CPlatformFile::Sync()
{
    if (m_fd < 0)
        return false;
    int rc;
    do {
        rc = fdatasync(m_fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}
