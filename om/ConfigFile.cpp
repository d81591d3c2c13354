// Config.txt: the configuration written as, and read back through, the
// terminal's command lines.
#include <algorithm>
#include <cstring>

#include "core/ApiConfig.h"
#include "core/Log.h"
#include "core/Version.h"
#include "om/ConfigFile.h"
#include "om/OmTerminal.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"

namespace {

constexpr std::size_t kReadChunk = 1024;
constexpr const char* kStars = ";***********************************************";

// The most that Load reads. The library writes at most 25 lines of 130
// bytes; this leaves a hand-written file room for comments and command
// lines many times over, and a longer one is no configuration.
constexpr std::size_t kMaxConfigFileBytes = 65536;

// The whole file as the save writes it: each line with CR LF appended as far
// as its 128 characters allow.
using ConfigFileText = std::array<char, kConfigFileLineCount * 130>;

std::size_t BuildConfigFileText(const ApiConfigValues& values, const CBoundedString<32>& now, ConfigFileText& text)
{
    std::size_t size = 0;
    for (CBoundedString<128> line : BuildConfigFileLines(values, now)) {
        line += "\r\n";
        std::memcpy(text.data() + size, line.Data(), line.Length());
        size += line.Length();
    }
    return size;
}

// A CR or LF in a description would end the line early and run the rest as
// a command of its own at the next start.
CBoundedString<24> SafeDescription(const CBoundedString<24>& description)
{
    CBoundedString<24> safe;
    for (const char c : description.View()) {
        const auto byte = static_cast<unsigned char>(c);
        safe.AppendChar(byte < 0x20 || byte == 0x7F ? ' ' : c);
    }
    return safe;
}

} // namespace

ConfigFileLines BuildConfigFileLines(const ApiConfigValues& values, const CBoundedString<32>& now)
{
    ConfigFileLines lines;
    std::size_t count = 0;
    auto line = [&](const CBoundedString<128>& text) { lines[count++] = text; };
    line(kStars);
    line(";***     Korvalden API DLL Configuration     ***");
    line(kStars);
    line(CBoundedString<128>("; DLL Version:  ") + kApiVersionText);
    line(CBoundedString<128>("; Date/time..:  ") + now);
    line("");
    line(";***** 71 Common *****");
    line(values.identityPrompt ? "71/IDPROMPT/+" : "71/IDPROMPT/-");
    if (!values.identityIsTsi)
        line(CBoundedString<128>("71/USERNO/") + FormatUIntZeroPadded(values.userNumber, 7));
    else
        line(CBoundedString<128>("71/TSI/") + FormatUIntZeroPadded(values.mcc, 4) + ":"
            + FormatUIntZeroPadded(values.mnc, 5) + ":" + FormatUIntZeroPadded(values.ssi, 8));
    if (values.pin == kPinEnteredAtRunTime)
        line("71/PIN/+");
    else if (values.pin > kMaxPin)
        line("71/PIN/-");
    else
        line(CBoundedString<128>("71/PIN/") + FormatUInt(values.pin));
    line(CBoundedString<128>("71/OMPORT/") + FormatUIntZeroPadded(values.omPort, 5));
    line(CBoundedString<128>("71/OMPIN/") + FormatUIntZeroPadded(values.omPin, 10));
    line("");
    line(";***** 72 Gateways *****");
    for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
        const GatewayEntry& entry = values.gateways[n];
        CBoundedString<128> text = CBoundedString<128>("72/") + FormatUInt(n) + "/";
        if (entry.ipv4 == 0)
            text += "-";
        else
            text = text + FormatIpAddressPadded(entry.ipv4) + "/" + SafeDescription(entry.description);
        line(text);
    }
    line("");
    return lines;
}

bool CApiConfig::Load(COmTerminal& terminal)
{
    SetFileName("Config.txt");
    char name[129];
    GetFileName().CopyTo(name, sizeof(name));
    CRegularFileReader file;
    switch (file.Open(name)) {
    case CRegularFileReader::OpenResult::Opened:
        break;
    case CRegularFileReader::OpenResult::NotRegular:
        // A FIFO would hang the start, a device would be read without end.
        LogLine("==>Config.txt is not a regular file: not read, not replaced");
        return false;
    case CRegularFileReader::OpenResult::Missing:
    case CRegularFileReader::OpenResult::Failed:
        return false;
    }
    OmLine& line = terminal.Slot(kOmConfigFileSlot).line;
    line.Clear();
    char chunk[kReadChunk];
    std::size_t total = 0;
    bool ok = true;
    for (;;) {
        const std::size_t room = std::min(sizeof(chunk), kMaxConfigFileBytes - total);
        const std::int64_t got = file.Read(chunk, room == 0 ? 1 : room);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (room == 0) {
            LogLine("==>Config.txt is longer than a configuration: the rest is not read");
            break;
        }
        const auto n = static_cast<std::size_t>(got);
        total += n;
        terminal.SetCurrentSlot(kOmConfigFileSlot);
        for (std::size_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\n')
                continue;
            if (c != '\r') {
                line.AppendChar(c);
                continue;
            }
            terminal.SetCommandLine(line);
            terminal.Dispatch();
            line.Clear();
        }
    }
    file.Close();
    terminal.Reply().Clear();
    // Text after the last CR does not run.
    line.Clear();
    return ok;
}

void CApiConfig::Save()
{
    SetFileName("Config.txt");
    char name[129];
    GetFileName().CopyTo(name, sizeof(name));
    const ApiConfigValues values = Values();
    const CBoundedString<32> now = FormatLocalNow();
    if (PlatformPathKind(name) == PathKind::Other) {
        LogLine("==>Config.txt is not a regular file: not replaced");
        SetLastSave(1, GetLastSaveTime());
        return;
    }
    ConfigFileText text;
    const std::size_t size = BuildConfigFileText(values, now, text);

    bool saved = false;
    CAtomicFileWriter file;
    if (file.Open(name)) {
        saved = file.Write(text.data(), size) && file.Commit();
    } else if (!PlatformMayWriteFolderOf(name) && PlatformPathKind(name) == PathKind::Regular) {
        // A folder the process may not write, with a file in it that it may:
        // the file is rewritten where it stands, which a failure part-way
        // leaves cut short. Any other failure keeps the old file whole.
        CInPlaceFileWriter inPlace;
        saved = inPlace.Open(name) && inPlace.WriteWhole(text.data(), size);
        if (saved)
            LogLine("==>Config.txt saved in place: the save was not atomic");
    }
    SetLastSave(saved ? 0 : 1, saved ? now : GetLastSaveTime());
}

void CApiConfig::SaveIfRequested()
{
    if (TakeSaveRequest())
        Save();
}
