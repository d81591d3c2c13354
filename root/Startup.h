// Start-up and shut-down of the library.
#pragma once

#include <cstdint>

// How a start-up ended; the start-up export gives each its number.
enum class [[nodiscard]] StartupResult {
    Started,
    AlreadyStarted,
    // The application asks for an interface newer than this library's.
    NewerInterface,
    // The processor lacks what the speech codec needs.
    CpuUnsupported,
    // No current directory, or its Data folder cannot be had.
    NoDataFolder,
    // An SDS store cannot be opened or created.
    SdsStoresFailed,
    NoAudioChannels,
    // The register's tables cannot be had.
    NoRegisterMemory,
    // The tasks' threads or their timer event cannot be had.
    NoTasks,
};

// The library's shut-down sequence, run whether or not it is started.
void ApiShutdownSequence();
