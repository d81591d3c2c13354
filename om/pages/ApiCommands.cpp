// Group 30: the library's own configuration-window and register exports,
// called as an application would and their results printed; its forms are
// a table (om/pages/OmForms.h).
#include <array>
#include <cstddef>
#include <cstring>

#include "korvalden/KorvaldenApi.h"
#include "om/OmContext.h"
#include "om/OmGroups.h"
#include "om/pages/OmForms.h"
#include "om/pages/OmPages.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

namespace {

// With the next constant, these fix every dump at 8 × 32 = 256 bytes, read from the record's first
// byte onward.
constexpr std::uint32_t kRecordDumpLines = 8;
constexpr std::uint32_t kRecordDumpBytesPerLine = 32;
// The PIN of an SsiRecord, never shown.
constexpr std::uint32_t kSsiPinOffset = offsetof(SsiRecord, pin);
// Offset and size of the PIN inside an SsiRecord; passed as the mask range so that those bytes
// print as asterisks in the dump.
constexpr std::uint32_t kSsiPinSize = sizeof(SsiRecord::pin);

// Upper bounds handed to OmDecimalField, tighter than the field widths alone: a 7-digit user
// number of 9999999 and an 8-digit SSI key of 16777215 fall outside. The registration key allows
// 16777215.
constexpr std::uint32_t kMaxUserNumberField = 9999998;
constexpr std::uint32_t kMaxSsiRecordKey = 16777214;
constexpr std::uint32_t kMaxRegistrationKey = 16777215;

void AppendResult(OmReply& reply, std::int32_t result)
{
    // The result is printed signed, so a negative result from an export keeps its minus sign.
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
    // Each pass dumps one 32-byte slice; chunk has exactly that capacity, so the Append takes the
    // whole slice.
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

// Each value becomes a form's action through Act, and OmCmd30ApiCommands casts the action back to
// select its case.
enum class ApiForm : std::uint8_t {
    Title,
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

constexpr std::uint8_t Act(ApiForm form)
{
    return OmActionOf(form);
}

// For each prefix form, the two numbers after it appear to be the accepted line lengths, equal to
// the prefix length plus the field width. For example, "30/SUBSCR/USERNO/" is 17 characters, plus
// 7 digits, giving exactly 24.
constexpr auto kApiForms = std::array {
    OmLiteralForm("30", Act(ApiForm::Title)),
    OmLiteralForm("30/CONFIG/GUI", Act(ApiForm::ConfigGui)),
    OmLiteralForm("30/SUBSCR/GUI", Act(ApiForm::SubscriberGui)),
    OmLiteralForm("30/SUBSCR/DLINIT", Act(ApiForm::DownloadInit)),
    OmLiteralForm("30/SUBSCR/DLNEXT", Act(ApiForm::DownloadNext)),
    OmLiteralForm("30/SUBSCR/UPDATE", Act(ApiForm::Update)),
    OmPrefixForm("30/SUBSCR/USERNO/", 24, 24, Act(ApiForm::UserNumber), OmDecimalField(17, 7, 1, kMaxUserNumberField)),
    OmPrefixForm("30/SUBSCR/IPADDR/", 32, 32, Act(ApiForm::IpAddress), OmIpField(17)),
    OmPrefixForm("30/SUBSCR/ORG1/", 18, 18, Act(ApiForm::Organization), OmDecimalField(15, 3, 0, 999)),
    OmPrefixForm("30/SUBSCR/PROF1/", 20, 20, Act(ApiForm::Profile), OmDecimalField(16, 4, 0, 1999)),
    OmPrefixForm("30/SUBSCR/SSI1/", 23, 23, Act(ApiForm::Ssi), OmDecimalField(15, 8, 0, kMaxSsiRecordKey)),
    OmPrefixForm("30/SUBSCR/REG1/", 23, 23, Act(ApiForm::Registration), OmDecimalField(15, 8, 1, kMaxRegistrationKey)),
    // The command text (from 14) goes to the export as it stands.
    OmPrefixForm("30/SUBSCR/CMD/", 15, kOmLineCapacity, Act(ApiForm::Command)),
};

} // namespace

// Matches the line against kApiForms, prints the title, or calls one export and prints its result.
// A line that matches no form gets the invalid-parameter reply.
void OmCmd30ApiCommands(COmSession& session)
{
    OmReply& reply = session.Reply();
    OmFormValues values;
    const OmForm* form = OmReadLine(kApiForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    // form->action was built by Act, so this cast recovers the ApiForm of the matched entry.
    const auto which = static_cast<ApiForm>(form->action);
    if (which == ApiForm::Title) {
        reply = "API Commands\r";
        return;
    }
    // The form is recognised first: a line of Config.txt runs before the
    // library is started and calls no export.
    if (session.SlotNumber() >= kOmClientCount)
        return;

    // The first field's value: a user number, address or record key, depending on the form. Forms
    // without a field leave it unused.
    const std::uint32_t n = values.field[0];
    const OmApiCalls& api = session.Context().api;
    std::int32_t result = 0;
    std::uint32_t type = 0, action = 0, key = 0, ssi = 0;
    switch (which) {
    // Already answered above; this case only completes the switch.
    case ApiForm::Title:
        break;
    case ApiForm::ConfigGui:
        AppendResult(reply, api.configOpenGuiWindow());
        break;
    case ApiForm::SubscriberGui:
        AppendResult(reply, api.subscriberOpenGuiWindow());
        break;
    case ApiForm::DownloadInit:
        AppendResult(reply, api.subscriberInitDownload());
        break;
    case ApiForm::DownloadNext:
        // The kind and number are printed only on result 0; any other result prints just the
        // Result line.
        result = api.subscriberGetNextDownload(&type, &key);
        AppendResult(reply, result);
        if (result == 0) {
            AppendValue(reply, "Kind..:  ", type);
            AppendValue(reply, "Number:  ", key);
        }
        break;
    case ApiForm::Update:
        result = api.subscriberGetUpdate(&type, &action, &key);
        AppendResult(reply, result);
        if (result == 0) {
            AppendValue(reply, "Kind..:  ", type);
            AppendValue(reply, "Action:  ", action);
            AppendValue(reply, "Number:  ", key);
        }
        break;
    case ApiForm::UserNumber:
        result = api.subscriberGetSsiFromUserNo(n, &ssi);
        AppendResult(reply, result);
        if (result == 0)
            AppendSsiLine(reply, ssi);
        break;
    case ApiForm::IpAddress:
        // n holds the address in the form OmIpField read it from the line.
        result = api.subscriberGetSsiFromIpAddr(n, &ssi);
        AppendResult(reply, result);
        if (result == 0)
            AppendSsiLine(reply, ssi);
        break;
    case ApiForm::Organization: {
        // The record is zero-filled first, so bytes the export leaves untouched dump as 00.
        OrganizationRecord record {};
        result = api.subscriberGetOrganizationRecord(n, &record);
        AppendResult(reply, result);
        if (result == 0)
            AppendRecordDump(reply, &record);
        break;
    }
    case ApiForm::Profile: {
        ProfileRecord record {};
        result = api.subscriberGetProfileRecord(n, &record);
        AppendResult(reply, result);
        if (result == 0)
            AppendRecordDump(reply, &record);
        break;
    }
    case ApiForm::Ssi: {
        SsiRecord record {};
        result = api.subscriberGetSsiRecord(n, &record);
        AppendResult(reply, result);
        // The PIN bytes are masked in the dump, so the SSI record's PIN is never shown.
        if (result == 0)
            AppendRecordDump(reply, &record, kSsiPinOffset, kSsiPinSize);
        break;
    }
    case ApiForm::Registration: {
        RegistrationRecord record {};
        result = api.subscriberGetRegistrationRecord(n, &record);
        AppendResult(reply, result);
        if (result == 0)
            AppendRecordDump(reply, &record);
        break;
    }
    case ApiForm::Command: {
        // The command text begins after the 14 characters of "30/SUBSCR/CMD/". The form's minimum
        // length of 15 guarantees at least one character.
        const OmLine text = session.CommandLine().Mid(14, kOmLineCapacity);
        // Zero-initialised, so any bytes after the copied text stay zero.
        SubscriberCommandText command {};
        command.capacity = kOmLineCapacity;
        command.length = text.Length();
        std::memcpy(command.text, text.Data(), text.Length());
        AppendResult(reply, api.subscriberSendCommand(command));
        break;
    }
    }
}
