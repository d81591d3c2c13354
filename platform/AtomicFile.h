// A file replaced as a whole: the new content goes into a temporary file in
// the same folder, created with mode 0600 whatever the umask, and only a
// complete, flushed file is renamed over the old one. The old file stays on
// every failure, and a symbolic link at the path is replaced, never followed.
// A file the process may not write is not replaced.
#pragma once

#include <cstddef>

class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;
    ~CAtomicFileWriter() { Abort(); }

    // Creates the temporary file next to path.
    bool Open(const char* path);
    // Writes all bytes; a failure makes Commit fail too.
    bool Write(const char* data, std::size_t size);
    // Flushes, closes and renames the file into place.
    bool Commit();
    // Removes the temporary file.
    void Abort();

private:
    static constexpr std::size_t kPathCapacity = 4096;
    int m_fd = -1;
    bool m_failed = false;
    char m_path[kPathCapacity] = {};
    char m_tempPath[kPathCapacity] = {};
};
