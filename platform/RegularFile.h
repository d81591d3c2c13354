// Plain files that are read or written whole by name: only when they are
// regular files, so that a FIFO or a device under the name can neither hang
// the caller nor be read without end.
#pragma once

#include <cstddef>
#include <cstdint>

// What stands at a path, a symbolic link followed.
enum class PathKind { Missing, Regular, Other };
PathKind PlatformPathKind(const char* path);
// Whether the process may make files in the folder that holds path.
bool PlatformMayWriteFolderOf(const char* path);

class CRegularFileReader {
public:
    enum class OpenResult { Opened, Missing, NotRegular, Failed };

    CRegularFileReader() = default;
    CRegularFileReader(const CRegularFileReader&) = delete;
    CRegularFileReader& operator=(const CRegularFileReader&) = delete;
    ~CRegularFileReader() { Close(); }

    // Opens the file for reading when it is a regular file; anything else is
    // not opened at all (a device's open may act on it), nor waited for.
    OpenResult Open(const char* path);
    // Up to size bytes: the count (0 at the end), or -1 on an error.
    std::int64_t Read(void* data, std::size_t size);
    void Close();

private:
    int m_fd = -1;
};

// Rewrites an existing regular file where it stands: truncated, written and
// flushed. Not atomic (a failure part-way leaves the file cut short), for
// where a folder may not be written but the file in it may.
class CInPlaceFileWriter {
public:
    CInPlaceFileWriter() = default;
    CInPlaceFileWriter(const CInPlaceFileWriter&) = delete;
    CInPlaceFileWriter& operator=(const CInPlaceFileWriter&) = delete;
    ~CInPlaceFileWriter() { Close(); }

    // A symbolic link is not followed.
    bool Open(const char* path);
    // Writes every byte, truncating first, and flushes to the disk.
    bool WriteWhole(const char* data, std::size_t size);
    void Close();

private:
    int m_fd = -1;
};
