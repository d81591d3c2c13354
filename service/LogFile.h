// Velquist.log.txt, kept open and appended to one whole line at a time; it
// can be read, moved or deleted while the service runs (the next line opens
// it anew at its path).
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "service/Os.h"

inline constexpr const char* kLogFileName = "Velquist.log.txt";
inline constexpr unsigned kLogFileMode = 0640;

// "YYYY-MM-DD HH:MM:SS : text" and a line end.
std::string FormatLogLine(const std::tm& local, std::string_view text);

// Control characters (and the backslash that introduces an escape) become
// visible escapes, so a logged message text cannot start a line of its own.
std::string EscapeLogText(std::string_view text);

class CLogFile {
public:
    using LocalClock = std::function<std::tm()>;

    explicit CLogFile(std::string path, LocalClock clock = {});

    // Logging is on until the settings say otherwise.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }

    // Never throws and never fails the caller: a line that cannot be written
    // is lost and counted.
    void Write(std::string_view text) noexcept;
    unsigned FailedWrites() const { return m_failed; }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    LocalClock m_clock;
    std::atomic<bool> m_enabled { true };
    std::atomic<unsigned> m_failed { 0 };
    std::mutex m_mutex; // lines from the main thread and the worker
    CAppendFile m_file;
};
