#include "service/Settings.h"

#include <ini.h>
#include <strings.h>

#include <charconv>
#include <filesystem>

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
    ParseState state;
    const int result = ::ini_parse(path.c_str(), OnSetting, &state);
    if (result != 0)
        settings.readError = true;
    if (result < 0)
        return settings; // not readable at all: every value keeps its default
    if (state.waitMessage)
        settings.waitMessage = std::string(Trim(*state.waitMessage));
    if (state.logActivated)
        settings.logActivated = ParseSettingsBool(*state.logActivated, true);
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
