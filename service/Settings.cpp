#include "service/Settings.h"

#include <ini.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

struct ParseState {
    std::optional<std::string> waitMessage;
    std::optional<std::string> logActivated;
};

bool Equal(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

int OnSetting(void* user, const char* section, const char* name, const char* value)
{
    auto& state = *static_cast<ParseState*>(user);
    if (!Equal(section, kSettingsSection) || name == nullptr || value == nullptr)
        return 1;
    if (Equal(name, kWaitMessageKey) && !state.waitMessage)
        state.waitMessage = value;
    else if (Equal(name, kLogActivatedKey) && !state.logActivated)
        state.logActivated = value;
    return 1;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Enclosing double or single quotes are not part of a value.
std::string_view Unquote(std::string_view text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// Hands the parser one whole line at a time as the system's settings files
// read it: leading blanks dropped (the parser would take an indented line for
// the continuation of the key before it), and a line too long for the
// parser's buffer cut there, never read on as a line of its own.
char* ReadSettingsLine(char* buffer, int size, void* stream)
{
    auto& file = *static_cast<std::ifstream*>(stream);
    std::string line;
    if (size < 2 || !std::getline(file, line))
        return nullptr;
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 2);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\n';
    buffer[n + 1] = '\0';
    return buffer;
}

} // namespace

ServiceSettings ReadServiceSettings(const std::string& path)
{
    ServiceSettings settings;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return settings;
    if (!std::filesystem::is_regular_file(path, ec)) {
        settings.readError = true;
        return settings;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        settings.readError = true;
        return settings; // not readable at all: every value keeps its default
    }
    ParseState state;
    if (::ini_parse_stream(ReadSettingsLine, &file, OnSetting, &state) != 0 || file.bad())
        settings.readError = true;
    if (state.waitMessage)
        settings.waitMessage = std::string(Unquote(Trim(*state.waitMessage)));
    if (state.logActivated)
        settings.logActivated = ParseSettingsBool(Unquote(Trim(*state.logActivated)), true);
    return settings;
}

std::optional<std::uint32_t> ParseWaitMessage(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0x7FFFFFFFu)
        return std::nullopt;
    return value;
}

bool ParseSettingsBool(std::string_view text, bool fallback)
{
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return fallback;
    return value != 0;
}
