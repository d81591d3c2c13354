// SDSConfig.ini, read with the rules of the system's settings files: section
// and key names without regard to case, indented lines read as any other,
// values trimmed and taken out of enclosing quotes, the first occurrence
// of a key counts, and a missing file or key gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kDefaultSettingsPath = "/etc/velquist/SDSConfig.ini";
inline constexpr const char* kSettingsSection = "General";
inline constexpr const char* kWaitMessageKey = "WaitMessage";
inline constexpr const char* kLogActivatedKey = "LogActivated";

struct ServiceSettings {
    std::string waitMessage; // empty by default: there is no default wait
    bool logActivated = true;
    // The file exists but could not be read, or has lines that are not
    // settings (those lines are skipped; the others still count).
    bool readError = false;
};

ServiceSettings ReadServiceSettings(const std::string& path);

// Milliseconds between two passes: a decimal number of 0 to 2^31 - 1.
std::optional<std::uint32_t> ParseWaitMessage(std::string_view text);

// An integer in decimal, 0 false and any other number true; anything else
// gives `fallback`.
bool ParseSettingsBool(std::string_view text, bool fallback);
