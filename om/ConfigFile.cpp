// Config.txt: the configuration written as, and read back through, the
// terminal's command lines.
#include <cstdio>

#include "api/ApiConfig.h"
#include "api/Startup.h"
#include "om/ConfigFile.h"
#include "om/OmTerminal.h"
#include "platform/AtomicFile.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"

namespace {

constexpr std::size_t kReadChunk = 1024;
constexpr const char* kStars = ";***********************************************";

// CR LF is appended as far as the 128 characters allow.
bool WriteLine(CAtomicFileWriter& file, CBoundedString<128> text)
{
    text += "\r\n";
    return file.Write(text.Data(), text.Length());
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
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return false;
    OmLine& line = terminal.Slot(kOmConfigFileSlot).line;
    line.Clear();
    char chunk[kReadChunk];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof(chunk), file);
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
        if (n < sizeof(chunk)) {
            const bool failed = std::ferror(file) != 0;
            std::fclose(file);
            terminal.Reply().Clear();
            // Text after the last CR does not run.
            line.Clear();
            return !failed;
        }
    }
}

void CApiConfig::Save()
{
    SetFileName("Config.txt");
    char name[129];
    GetFileName().CopyTo(name, sizeof(name));
    const ApiConfigValues values = Values();
    const CBoundedString<32> now = FormatLocalNow();

    CAtomicFileWriter file;
    if (!file.Open(name)) {
        SetLastSave(1, GetLastSaveTime());
        return;
    }
    // Every write is checked: a file cut short must not replace a good one.
    bool ok = true;
    for (const CBoundedString<128>& text : BuildConfigFileLines(values, now))
        ok = WriteLine(file, text) && ok;
    if (ok && file.Commit())
        SetLastSave(0, now);
    else
        SetLastSave(1, GetLastSaveTime());
}

void CApiConfig::SaveIfRequested()
{
    if (TakeSaveRequest())
        Save();
}
