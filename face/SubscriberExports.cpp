// The Subscriber* exports: thin forwards to the register's accessors and
// cursors. Null output pointers are answered with -1.
#include <cstring>

#include "core/ApiState.h"
#include "face/SubscriberResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterDownload.h"
#include "register/RegisterLookups.h"
#include "root/Library.h"

namespace {

// Before the first start-up the register is not built: it is not downloaded
// then, and an export does not allocate it.
constexpr std::int32_t kNotDownloaded = -2;

} // namespace

// Only a register that has not been built is checked here. A null record and a register not yet
// downloaded are answered by the lookup's own result: BadArgument gives -1, and any result the
// table does not name gives -4. The five lookups below follow the same pattern.
extern "C" KORVALDEN_API std::int32_t SubscriberGetOrganizationRecord1(std::uint32_t number, OrganizationRecord* record)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetOrganizationRecord(g_library.reg.Register(), number, record));
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetProfileRecord1(std::uint32_t number, ProfileRecord* record)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetProfileRecord(g_library.reg.Register(), number, record));
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetSsiRecord1(std::uint32_t ssi, SsiRecord* record)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetSsiRecord(g_library.reg.Register(), ssi, record));
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetRegistrationRecord1(std::uint32_t ssi, RegistrationRecord* record)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetRegistrationRecord(g_library.reg.Register(), ssi, record));
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetSsiFromUserNo(std::uint32_t userNumber, std::uint32_t* ssi)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetSsiFromUserNo(g_library.reg.Register(), userNumber, ssi));
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetSsiFromIpAddr(std::uint32_t ipAddress, std::uint32_t* ssi)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberLookupCodes, RegisterGetSsiFromIpAddr(g_library.reg.Register(), ipAddress, ssi));
}

// Only the built check comes first; the cursor itself reports a register not yet downloaded as -2.
extern "C" KORVALDEN_API std::int32_t SubscriberInitDownload(void)
{
    if (!g_library.reg.IsBuilt())
        return kNotDownloaded;
    return CodeOf(kSubscriberCursorCodes, g_library.reg.Download().InitApiDownload());
}

extern "C" KORVALDEN_API std::int32_t SubscriberGetNextDownload(std::uint32_t* recordType, std::uint32_t* key)
{
    // The download check comes before the null check, so a null pointer before download gives -2,
    // not -1.
    if (!g_library.reg.IsBuilt() || !g_library.reg.Register().State().IsRegisterDownloaded())
        return kNotDownloaded;
    if (recordType == nullptr || key == nullptr)
        return -1;
    std::uint32_t type = 0;
    std::uint32_t k = 0;
    const RegisterCursorResult result = g_library.reg.Download().GetApiNextDownload(type, k);
    // The outputs are written only on Ok. End gives -3, and any unnamed cursor result gives -4.
    if (result == RegisterCursorResult::Ok) {
        *recordType = type;
        *key = k;
    }
    return CodeOf(kSubscriberCursorCodes, result);
}

// Follows the same order as the download cursor. All three outputs are written together, only on
// Ok.
extern "C" KORVALDEN_API std::int32_t SubscriberGetUpdate(
    std::uint32_t* recordType, std::uint32_t* action, std::uint32_t* key)
{
    if (!g_library.reg.IsBuilt() || !g_library.reg.Register().State().IsRegisterDownloaded())
        return kNotDownloaded;
    if (recordType == nullptr || action == nullptr || key == nullptr)
        return -1;
    std::uint32_t type = 0;
    std::uint32_t act = 0;
    std::uint32_t k = 0;
    const RegisterCursorResult result = g_library.reg.Download().GetApiUpdate(type, act, k);
    if (result == RegisterCursorResult::Ok) {
        *recordType = type;
        *action = act;
        *key = k;
    }
    return CodeOf(kSubscriberCursorCodes, result);
}

extern "C" KORVALDEN_API std::int32_t SubscriberSendCommand(SubscriberCommandText line)
{
    // Before download the text is not checked at all, and the answer is -2.
    if (!g_library.reg.IsBuilt() || !g_library.reg.Register().State().IsRegisterDownloaded())
        return kNotDownloaded;
    // A text from an application must carry its own capacity and a length
    // that fits it.
    if (line.capacity != sizeof(line.text) || line.length > sizeof(line.text))
        return -1;
    // Only length bytes are appended, so the text needs no terminator. A result the command table
    // does not name gives -3.
    CBoundedString<128> text;
    text.Append(line.text, line.length);
    return CodeOf(kSubscriberCommandCodes, g_library.reg.Download().SendCommand(text));
}

// Always answers 0, whether or not the request was recorded.
extern "C" KORVALDEN_API std::int32_t SubscriberOpenGuiWindow(void)
{
    // Before start-up there is no window to open and no task to take the
    // request, which would otherwise open the window at the next start.
    if (g_library.state.IsStarted())
        g_library.reg.Download().RequestSubscriberWindow();
    return 0;
}
