/*
 * Classifies paths, tests folder write permission, and opens files by name only after stat shows a
 * regular file, confirming it with fstat on the open descriptor. The reader retries reads
 * interrupted by a signal; the writer truncates, writes at explicit offsets until every byte is
 * out, then fsyncs.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/System.h"

PathKind PlatformPathKind(const char* path)
{
    struct stat st { };
    if (::stat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

// The folder is the text before the last slash: "a" has none and tests ".", "/a" leaves an empty
// prefix and tests "/"; AT_EACCESS checks with the effective user and group ids.
bool PlatformMayWriteFolderOf(const char* path)
{
    char folder[kPlatformMaxPath];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return ::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) == 0;
    const auto length = static_cast<std::size_t>(slash - path);
    // A folder name that would not fit with its terminator in kPlatformMaxPath bytes is reported
    // as not writable.
    if (length + 1 > sizeof(folder))
        return false;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return ::faccessat(AT_FDCWD, length == 0 ? "/" : folder, W_OK, AT_EACCESS) == 0;
}

CRegularFileReader::OpenResult CRegularFileReader::Open(const char* path)
{
    Close();
    switch (PlatformPathKind(path)) {
    case PathKind::Missing:
        return OpenResult::Missing;
    case PathKind::Other:
        return OpenResult::NotRegular;
    case PathKind::Regular:
        break;
    }
    // Non-blocking and checked again once open: the name may have been given
    // to a FIFO in between.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    m_fd = fd;
    return OpenResult::Opened;
}

std::int64_t CRegularFileReader::Read(void* data, std::size_t size)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

void CRegularFileReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CInPlaceFileWriter::Open(const char* path)
{
    Close();
    // O_NONBLOCK keeps the open of a FIFO from blocking; O_NOFOLLOW makes the open fail on a
    // symbolic link.
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool CInPlaceFileWriter::WriteWhole(const char* data, std::size_t size)
{
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        // pwrite at offset done may write fewer bytes than asked; the loop continues from there,
        // and a zero count ends it as a failure so it cannot spin.
        const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    int rc;
    do {
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void CInPlaceFileWriter::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
