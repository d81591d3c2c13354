// Helpers shared by the terminal's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/ApiConfig.h"
#include "om/ConfigFile.h"
#include "om/OmTerminal.h"

// The configuration after loading, with a known OM PIN.
inline void ResetConfiguration(CApiConfig& config, std::uint32_t omPin = 1234)
{
    ApiConfigValues values;
    values.omPin = omPin;
    config.SetValues(values);
    config.ClearSaveRequest();
    config.SetLastSave(0, "");
}

// Every field that Config.txt keeps, as one comparable text.
inline std::string ConfigFingerprint(const ApiConfigValues& values)
{
    std::string text;
    for (const auto& line : BuildConfigFileLines(values, ""))
        text.append(line.View()).append("\n");
    return text;
}
inline std::string ConfigFingerprint(CApiConfig& config)
{
    return ConfigFingerprint(config.Values());
}

// CR and LF made visible, for failure messages.
inline std::string Visible(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else
            out += c;
    }
    return out;
}

template <std::uint16_t N> std::string Str(const CBoundedString<N>& text)
{
    return std::string(text.View());
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Compares with tests/om/golden/<name> byte for byte and names the first
// line that differs, CR and LF shown. OM_UPDATE_GOLDEN=1 rewrites the file.
inline void ExpectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(OM_GOLDEN_DIR) + "/" + name;
    if (std::getenv("OM_UPDATE_GOLDEN") != nullptr)
        WriteFile(path, actual);
    const std::string expected = ReadFile(path);
    if (expected == actual)
        return;
    std::size_t start = 0, line = 1;
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()) && expected[i] == actual[i]; ++i) {
        if (expected[i] == '\r' || expected[i] == '\n') {
            start = i + 1;
            if (expected[i] == '\r')
                ++line;
        }
    }
    auto lineFrom = [start](const std::string& text) {
        const std::size_t end = text.find('\r', start);
        return Visible(text.substr(start, end == std::string::npos ? std::string::npos : end - start + 2));
    };
    ADD_FAILURE() << name << " differs at line " << line << "\n  expected: " << lineFrom(expected)
                  << "\n  actual:   " << lineFrom(actual);
}

// A fresh temporary folder as the current directory for the test's life.
class CTemporaryFolder {
public:
    CTemporaryFolder()
    {
        char pattern[] = "/tmp/om-test-XXXXXX";
        path = ::mkdtemp(pattern);
        EXPECT_NE(::getcwd(m_previous, sizeof(m_previous)), nullptr);
        EXPECT_EQ(::chdir(path.c_str()), 0);
    }
    ~CTemporaryFolder()
    {
        EXPECT_EQ(::chdir(m_previous), 0);
        const std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string path;

private:
    char m_previous[4096] = {};
};
