#include "service/UnitFile.h"

#include <cstdio>
#include <filesystem>

#include "service/Os.h"
#include "service/UnitTemplate.h"

namespace {

constexpr unsigned kUnitFileMode = 0644;

bool HasControlCharacter(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string EscapeSpecifiers(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

std::string UnitPath(const ProgramOptions& options)
{
    return (std::filesystem::path(options.unitDir) / kUnitFileName).string();
}

} // namespace

std::string QuoteUnitArgument(const std::string& argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '%':
            out += "%%";
            break;
        case '$':
            out += "$$";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string RenderUnitFile(const std::vector<std::string>& command, const std::string& workingDirectory)
{
    std::string execStart;
    for (const std::string& argument : command) {
        if (HasControlCharacter(argument))
            return {};
        if (!execStart.empty())
            execStart += ' ';
        execStart += QuoteUnitArgument(argument);
    }
    if (HasControlCharacter(workingDirectory))
        return {};
    std::string unit = kUnitTemplate;
    ReplaceAll(unit, "@VELQUIST_EXEC_START@", execStart);
    ReplaceAll(unit, "@VELQUIST_WORKING_DIRECTORY@", EscapeSpecifiers(workingDirectory));
    return unit;
}

bool InstallUnitFile(const ProgramOptions& options, const std::string& programPath, std::string& error)
{
    const std::string program = AbsolutePath(programPath);
    const std::string dir
        = AbsolutePath(options.dir.empty() ? std::filesystem::path(program).parent_path().string() : options.dir);
    const std::string config = AbsolutePath(options.config);
    const std::string unit = RenderUnitFile({ program, "--dir", dir, "--config", config }, dir);
    if (unit.empty()) {
        error = "a path holds a control character";
        return false;
    }
    return WriteWholeFile(UnitPath(options), unit, kUnitFileMode, error);
}

bool UninstallUnitFile(const ProgramOptions& options, std::string& error)
{
    return RemoveFileIfPresent(UnitPath(options), error);
}
