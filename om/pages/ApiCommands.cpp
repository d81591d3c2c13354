// Group 30: the library's own configuration-window and register exports,
// called as an application would and their results printed.
#include <cstddef>
#include <cstring>

#include "api/KorvaldenApi.h"
#include "om/OmContext.h"
#include "om/pages/OmPages.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

namespace {

constexpr std::uint32_t kRecordDumpLines = 8;
constexpr std::uint32_t kRecordDumpBytesPerLine = 32;
// The PIN of an SsiRecord, never shown.
constexpr std::uint32_t kSsiPinOffset = offsetof(SsiRecord, pin);
constexpr std::uint32_t kSsiPinSize = sizeof(SsiRecord::pin);

constexpr std::uint32_t kMaxUserNumberField = 9999998;
constexpr std::uint32_t kMaxSsiRecordKey = 16777214;
constexpr std::uint32_t kMaxRegistrationKey = 16777215;

void AppendResult(OmReply& reply, std::int32_t result)
{
    OmAppendLine(reply, CBoundedString<128>("Result:  ") + FormatIntSigned(result));
}

void AppendValue(OmReply& reply, const char* label, std::uint32_t value)
{
    OmAppendLine(reply, CBoundedString<128>(label) + FormatUInt(value));
}

// 8 lines of 32 bytes in hex; the bytes [maskFrom, maskFrom + maskCount)
// show as asterisks.
void AppendRecordDump(OmReply& reply, const void* record, std::uint32_t maskFrom = 0, std::uint32_t maskCount = 0)
{
    const auto* bytes = static_cast<const char*>(record);
    for (std::uint32_t lineIndex = 0; lineIndex < kRecordDumpLines; ++lineIndex) {
        const std::uint32_t first = lineIndex * kRecordDumpBytesPerLine;
        CBoundedString<32> chunk;
        chunk.Append(bytes + first, kRecordDumpBytesPerLine);
        CBoundedString<128> text = FormatHexBytes(chunk);
        for (std::uint32_t b = first; b < first + kRecordDumpBytesPerLine; ++b) {
            if (b >= maskFrom && b < maskFrom + maskCount) {
                const auto at = static_cast<std::uint16_t>((b - first) * 2);
                text[at] = '*';
                text[static_cast<std::uint16_t>(at + 1)] = '*';
            }
        }
        OmAppendLine(reply, text);
    }
}

void AppendSsiLine(OmReply& reply, std::uint32_t ssi)
{
    OmAppendLine(reply, CBoundedString<128>("SSI...:  ") + FormatUIntZeroPadded(ssi, 8));
}

} // namespace

void COmTerminal::Cmd30ApiCommands()
{
    const OmLine& line = m_commandLine;
    const std::uint16_t length = line.Length();
    std::uint32_t n = 0;

    if (line == "30") {
        m_reply = "API Commands\r";
        return;
    }
    // Recognise the form first: a line of Config.txt runs before the
    // library is started and calls no export.
    enum class Form {
        None,
        ConfigGui,
        SubscriberGui,
        DownloadInit,
        DownloadNext,
        Update,
        UserNumber,
        IpAddress,
        Organization,
        Profile,
        Ssi,
        Registration,
        Command,
    };
    Form form = Form::None;
    if (line == "30/CONFIG/GUI")
        form = Form::ConfigGui;
    else if (line == "30/SUBSCR/GUI")
        form = Form::SubscriberGui;
    else if (line == "30/SUBSCR/DLINIT")
        form = Form::DownloadInit;
    else if (line == "30/SUBSCR/DLNEXT")
        form = Form::DownloadNext;
    else if (line == "30/SUBSCR/UPDATE")
        form = Form::Update;
    else if (length == 24 && line.StartsWith("30/SUBSCR/USERNO/")
        && OmNumberField(line, 17, 7, 1, kMaxUserNumberField, n))
        form = Form::UserNumber;
    else if (length == 32 && line.StartsWith("30/SUBSCR/IPADDR/") && ParseIpAddressPadded(line.Mid(17, 15), &n))
        form = Form::IpAddress;
    else if (length == 18 && line.StartsWith("30/SUBSCR/ORG1/") && OmNumberField(line, 15, 3, 0, 999, n))
        form = Form::Organization;
    else if (length == 20 && line.StartsWith("30/SUBSCR/PROF1/") && OmNumberField(line, 16, 4, 0, 1999, n))
        form = Form::Profile;
    else if (length == 23 && line.StartsWith("30/SUBSCR/SSI1/") && OmNumberField(line, 15, 8, 0, kMaxSsiRecordKey, n))
        form = Form::Ssi;
    else if (length == 23 && line.StartsWith("30/SUBSCR/REG1/")
        && OmNumberField(line, 15, 8, 1, kMaxRegistrationKey, n))
        form = Form::Registration;
    else if (length >= 15 && line.StartsWith("30/SUBSCR/CMD/"))
        form = Form::Command;
    if (form == Form::None) {
        ReplyInvalidParameter();
        return;
    }
    if (m_currentSlot >= kOmClientCount)
        return;

    const OmApiCalls& api = m_context.api;
    std::int32_t result = 0;
    std::uint32_t type = 0, action = 0, key = 0, ssi = 0;
    switch (form) {
    case Form::ConfigGui:
        AppendResult(m_reply, api.configOpenGuiWindow());
        break;
    case Form::SubscriberGui:
        AppendResult(m_reply, api.subscriberOpenGuiWindow());
        break;
    case Form::DownloadInit:
        AppendResult(m_reply, api.subscriberInitDownload());
        break;
    case Form::DownloadNext:
        result = api.subscriberGetNextDownload(&type, &key);
        AppendResult(m_reply, result);
        if (result == 0) {
            AppendValue(m_reply, "Kind..:  ", type);
            AppendValue(m_reply, "Number:  ", key);
        }
        break;
    case Form::Update:
        result = api.subscriberGetUpdate(&type, &action, &key);
        AppendResult(m_reply, result);
        if (result == 0) {
            AppendValue(m_reply, "Kind..:  ", type);
            AppendValue(m_reply, "Action:  ", action);
            AppendValue(m_reply, "Number:  ", key);
        }
        break;
    case Form::UserNumber:
        result = api.subscriberGetSsiFromUserNo(n, &ssi);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendSsiLine(m_reply, ssi);
        break;
    case Form::IpAddress:
        result = api.subscriberGetSsiFromIpAddr(n, &ssi);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendSsiLine(m_reply, ssi);
        break;
    case Form::Organization: {
        OrganizationRecord record {};
        result = api.subscriberGetOrganizationRecord(n, &record);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendRecordDump(m_reply, &record);
        break;
    }
    case Form::Profile: {
        ProfileRecord record {};
        result = api.subscriberGetProfileRecord(n, &record);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendRecordDump(m_reply, &record);
        break;
    }
    case Form::Ssi: {
        SsiRecord record {};
        result = api.subscriberGetSsiRecord(n, &record);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendRecordDump(m_reply, &record, kSsiPinOffset, kSsiPinSize);
        break;
    }
    case Form::Registration: {
        RegistrationRecord record {};
        result = api.subscriberGetRegistrationRecord(n, &record);
        AppendResult(m_reply, result);
        if (result == 0)
            AppendRecordDump(m_reply, &record);
        break;
    }
    case Form::Command: {
        const OmLine text = line.Mid(14, kOmLineCapacity);
        SubscriberCommandText command {};
        command.capacity = kOmLineCapacity;
        command.length = text.Length();
        std::memcpy(command.text, text.Data(), text.Length());
        AppendResult(m_reply, api.subscriberSendCommand(command));
        break;
    }
    case Form::None:
        break;
    }
}
