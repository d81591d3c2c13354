/*
 * Builds each log line from a local time stamp and the escaped text, and writes it through the
 * held append file while holding a mutex, so lines from the main thread and the worker never
 * interleave. A line that fails to append, or that throws while being formatted, is counted in
 * m_failed instead of reaching the caller.
 */
#include "service/LogFile.h"

#include <cstdio>

std::string FormatLogLine(const std::tm& local, std::string_view text)
{
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted before printing.
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d : ", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string line(stamp);
    line += EscapeLogText(text);
    line += '\n';
    return line;
}

std::string EscapeLogText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// An empty clock falls back to LocalTimeNow; the file is not opened here but on the first Append.
CLogFile::CLogFile(std::string path, LocalClock clock)
    : m_path(std::move(path))
    , m_clock(clock ? std::move(clock) : LocalClock(LocalTimeNow))
    , m_file(m_path, kLogFileMode)
{
}

void CLogFile::Write(std::string_view text) noexcept
{
    if (!m_enabled)
        return;
    try {
        std::lock_guard<std::mutex> guard(m_mutex);
        const std::string line = FormatLogLine(m_clock(), text);
        if (!m_file.Append(line))
            ++m_failed;
    } catch (...) {
        ++m_failed;
    }
}
