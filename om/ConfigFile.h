// The 25 lines of Config.txt, each without its CR LF, from one consistent
// copy of the configuration; the save writes them.
#pragma once

#include <array>

#include "core/ApiConfig.h"

constexpr std::size_t kConfigFileLineCount = 25;
using ConfigFileLines = std::array<CBoundedString<128>, kConfigFileLineCount>;

ConfigFileLines BuildConfigFileLines(const ApiConfigValues& values, const CBoundedString<32>& now);
