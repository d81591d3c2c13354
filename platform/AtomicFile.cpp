#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CAtomicFileWriter::Open(const char* path)
{
    Abort();
    m_failed = false;
    const int length = std::snprintf(m_path, sizeof(m_path), "%s", path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(m_path))
        return false;
    // A file this process may not write stays as it is: renaming over it
    // would defeat the mode it was given (a symbolic link is replaced as
    // always).
    struct stat st { };
    if (::lstat(path, &st) == 0 && S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
        return false;
    const int tempLength = std::snprintf(m_tempPath, sizeof(m_tempPath), "%s.XXXXXX", path);
    if (tempLength <= 0 || static_cast<std::size_t>(tempLength) >= sizeof(m_tempPath)) {
        // A cut name could be the target itself: never let Abort unlink it.
        m_tempPath[0] = '\0';
        return false;
    }
    m_fd = ::mkostemp(m_tempPath, O_CLOEXEC);
    if (m_fd < 0) {
        m_tempPath[0] = '\0';
        return false;
    }
    // mkostemp's 0600 is still cut by the umask; the file holds PINs.
    if (::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0) {
        Abort();
        return false;
    }
    return true;
}

bool CAtomicFileWriter::Write(const char* data, std::size_t size)
{
    if (m_fd < 0 || m_failed) {
        m_failed = true;
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CAtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed && ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok && ::rename(m_tempPath, m_path) == 0) {
        // The folder is not flushed: after a crash either the old or the new
        // complete file is there, which is all a configuration needs.
        m_tempPath[0] = '\0';
        return true;
    }
    Abort();
    return false;
}

void CAtomicFileWriter::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_tempPath[0] != '\0')
        ::unlink(m_tempPath);
    m_tempPath[0] = '\0';
}
