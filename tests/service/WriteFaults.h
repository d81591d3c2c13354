// A default SQLite VFS that passes everything to the system's one, except that
// while armed every file write fails with a chosen code: a full disk or a
// failing device, seen by a connection that was opened normally.
#pragma once

#include <sqlite3.h>

#include <atomic>

class CWriteFaults {
public:
    // Connections opened after this go through the faulty VFS. Idempotent.
    static void Install()
    {
        static const bool installed = [] {
            s_real = sqlite3_vfs_find(nullptr);
            s_vfs = *s_real;
            s_vfs.zName = "velquist-write-faults";
            s_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
            s_vfs.xOpen = Open;
            return sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK;
        }();
        (void)installed;
    }
    // 0 lets writes through again.
    static void Arm(int code) { s_code = code; }

private:
    // The system's file follows ours in the same block SQLite allocates.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = s_real->xOpen(s_real, name, file->real, flags, outFlags);
        // SQLite closes a file whose methods are set, even after a failed open.
        file->base.pMethods = file->real->pMethods != nullptr ? &s_methods : nullptr;
        return rc;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* data, int n, sqlite3_int64 offset)
    {
        return Real(f)->pMethods->xRead(Real(f), data, n, offset);
    }
    static int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset)
    {
        const int code = s_code;
        return code != 0 ? code : Real(f)->pMethods->xWrite(Real(f), data, n, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out)
    {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg)
    {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

    // Version 1: no shared memory, so the files stay in rollback-journal mode.
    static constexpr sqlite3_io_methods s_methods
        = { 1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
              DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs {};
    static inline std::atomic<int> s_code { 0 };
};
