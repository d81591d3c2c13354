// Every path by which the windows reach the core: the wrappers of the GUI
// host table. Each goes through the
// core's own locked access (command queue, register, configuration, state),
// so the GUI thread reads and writes nothing the task threads hold.
#include "gui/host/GuiCoreAccess.h"

#include <algorithm>
#include <cstring>

#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/Log.h"
#include "face/SubscriberResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterDownload.h"
#include "register/RegisterLookups.h"
#include "root/Library.h"

namespace {

// The longest command text read from the window; a longer text is cut at this length.
constexpr std::size_t kCommandCapacity = 128;
// The description length kept per gateway, as CBoundedString<24> holds.
constexpr std::size_t kDescriptionCapacity = 24;

// The table's calls are plain C and carry no context: they reach the
// library's one access object, set when it is built.
CGuiCoreAccess* g_access = nullptr;

void HostLogLine(const char* line)
{
    // A null line is dropped instead of logged.
    if (line != nullptr)
        LogLine(CBoundedString<128>(line));
}

void GuiRequestRegisterReload(std::uint8_t value)
{
    // Nonzero asks for a register reload; zero calls TakeReloadRequest instead.
    if (value != 0)
        g_access->reg.Download().RequestReload();
    else
        g_access->reg.Download().TakeReloadRequest();
}

std::int32_t GuiSendCommand(const char* text)
{
    CBoundedString<128> line;
    // strnlen stops at 128 characters, so an unterminated text is read no further; a null text
    // sends an empty line.
    if (text != nullptr)
        line.Append(text, strnlen(text, kCommandCapacity));
    return CodeOf(kSubscriberCommandCodes, g_access->reg.Download().SendCommand(line));
}

std::int32_t GuiInitDownload()
{
    return CodeOf(kSubscriberCursorCodes, g_access->reg.Download().InitGuiDownload());
}

std::int32_t GuiGetNextDownload(std::uint32_t* recordType, std::uint32_t* key)
{
    std::uint32_t type = 0;
    std::uint32_t k = 0;
    // The values go to locals first, so a null out-pointer only drops that value and the cursor
    // result is still returned.
    const RegisterCursorResult result = g_access->reg.Download().GetGuiNextDownload(type, k);
    if (recordType != nullptr)
        *recordType = type;
    if (key != nullptr)
        *key = k;
    return CodeOf(kSubscriberCursorCodes, result);
}

std::int32_t GuiGetUpdate(std::uint32_t* recordType, std::uint32_t* action, std::uint32_t* key)
{
    std::uint32_t type = 0;
    std::uint32_t act = 0;
    std::uint32_t k = 0;
    // Same as the download cursor: each out-pointer is written only when not null.
    const RegisterCursorResult result = g_access->reg.Download().GetGuiUpdate(type, act, k);
    if (recordType != nullptr)
        *recordType = type;
    if (action != nullptr)
        *action = act;
    if (key != nullptr)
        *key = k;
    return CodeOf(kSubscriberCursorCodes, result);
}

std::int32_t GuiGetSsiRecordByUserNo(std::uint32_t userNumber, SsiRecord* record)
{
    std::uint32_t ssi = 0;
    // Two lookups, user number to SSI and then SSI to record; a failure of the first is returned
    // and the record is not touched.
    RegisterLookupResult found = RegisterGetSsiFromUserNo(g_access->reg.Register(), userNumber, &ssi);
    if (found == RegisterLookupResult::Ok)
        found = RegisterGetSsiRecord(g_access->reg.Register(), ssi, record);
    return CodeOf(kSubscriberLookupCodes, found);
}

std::int32_t GuiGetSsiRecordByIpAddr(std::uint32_t address, SsiRecord* record)
{
    std::uint32_t ssi = 0;
    // The same two steps as by user number, starting from an IP address.
    RegisterLookupResult found = RegisterGetSsiFromIpAddr(g_access->reg.Register(), address, &ssi);
    if (found == RegisterLookupResult::Ok)
        found = RegisterGetSsiRecord(g_access->reg.Register(), ssi, record);
    return CodeOf(kSubscriberLookupCodes, found);
}

std::int32_t GuiGetHomeProfileCount(std::uint32_t organization)
{
    // The use count itself is the answer here, not a result code.
    return static_cast<std::int32_t>(
        RegisterGetUseCount(g_access->reg.Register(), RegisterUseCount::HomeProfiles, organization));
}

std::int32_t GuiGetAssociatedProfileCount(std::uint32_t organization)
{
    return static_cast<std::int32_t>(
        RegisterGetUseCount(g_access->reg.Register(), RegisterUseCount::AssociatedProfiles, organization));
}

std::int32_t GuiGetProfileSsiCount(std::uint32_t profile)
{
    return static_cast<std::int32_t>(
        RegisterGetUseCount(g_access->reg.Register(), RegisterUseCount::ProfileSsis, profile));
}

std::uint32_t GuiGetNetworkPrefixBits()
{
    // Read through the state's own access, as the other paths are.
    return g_access->state.GetNetworkPrefixBits();
}

std::int32_t GuiGetNetworkBaseAddress()
{
    // The base address is returned with the same bits as a signed integer.
    return static_cast<std::int32_t>(g_access->state.GetNetworkBaseAddress());
}

std::int32_t GuiGetUserInformation(KorvaldenApiUserInformation* record)
{
    // These two reuse the public exports, so the window gets the same codes as an application
    // does.
    return KorvaldenApiGetUserInformation(record);
}

std::int32_t GuiGetConnectionStatus(KorvaldenApiConnectionRecord* record)
{
    return KorvaldenApiGetConnectionStatus2(record);
}

bool SetLocalConfiguration(const GuiLocalConfiguration* configuration)
{
    // A null configuration is taken as nothing to change and still reports true.
    if (configuration == nullptr)
        return true;
    CApiConfig& config = g_access->config;
    {
        // One update: the link never sees half of the window's change.
        CLockGuard guard(config);
        // Starts from the current values so fields the window does not set, such as each gateway's
        // port, keep their value.
        ApiConfigValues values = config.Values();
        values.ssi = configuration->ssi;
        values.mnc = configuration->mnc;
        values.mcc = configuration->mcc;
        values.omPort = configuration->omPort;
        values.pin = configuration->pin;
        values.userNumber = configuration->userNumber;
        values.identityPrompt = configuration->identityPrompt != 0;
        // Any nonzero identity kind selects a TSI, zero a user number.
        values.identityIsTsi = configuration->identityKind != 0;
        // Both bounds limit the loop, so whichever side has fewer gateways decides how many are
        // copied.
        for (std::size_t i = 0; i < kGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
            const GuiLocalGateway& from = configuration->gateways[i];
            GatewayEntry& to = values.gateways[i];
            to.ipv4 = from.ipv4;
            // The port stays: the window shows it but does not set it.
            to.description = CBoundedString<24>();
            // strnlen stops at the field's size for an unterminated description, and min cuts the
            // text to 24 characters.
            to.description.Append(
                from.description, std::min(strnlen(from.description, sizeof(from.description)), kDescriptionCapacity));
        }
        // All fields go in with one call under the lock, so no reader sees a mix of old and new
        // values.
        config.SetValues(values);
    }
    // The save request is raised after the lock is released.
    config.RaiseSaveRequest();
    return true;
}

bool GetLocalConfiguration(GuiLocalConfiguration* configuration)
{
    // A null pointer is answered with true and nothing written.
    if (configuration == nullptr)
        return true;
    const ApiConfigValues values = g_access->config.Values();
    // Zeroing first leaves every field not set below, and gateway slots beyond kGatewayCount, as
    // zero.
    std::memset(configuration, 0, sizeof(*configuration));
    configuration->ssi = values.ssi;
    configuration->mnc = values.mnc;
    configuration->mcc = values.mcc;
    configuration->omPort = values.omPort;
    configuration->pin = values.pin;
    configuration->userNumber = values.userNumber;
    configuration->identityPrompt = values.identityPrompt ? 1 : 0;
    configuration->identityKind = values.identityIsTsi ? 1 : 0;
    for (std::size_t i = 0; i < kGatewayCount && i < KORVALDEN_GUI_GATEWAY_COUNT; ++i) {
        GuiLocalGateway& to = configuration->gateways[i];
        to.ipv4 = values.gateways[i].ipv4;
        to.port = values.gateways[i].port;
        // The field's size is handed to CopyTo as its bound.
        values.gateways[i].description.CopyTo(to.description, sizeof(to.description));
    }
    return true;
}

// Positional initialisers: the order of entries must follow the order of GuiHostApi's fields.
constexpr GuiHostApi kHostTable {
    KORVALDEN_GUI_HOST_API_VERSION,
    sizeof(GuiHostApi),
    &HostLogLine,
    &GuiRequestRegisterReload,
    &GuiSendCommand,
    // The delete commands go the same way as every other command line.
    &GuiSendCommand,
    &GuiInitDownload,
    &GuiGetNextDownload,
    &GuiGetUpdate,
    &GuiGetSsiRecordByUserNo,
    &GuiGetSsiRecordByIpAddr,
    &GuiGetHomeProfileCount,
    &GuiGetAssociatedProfileCount,
    &GuiGetProfileSsiCount,
    &GuiGetNetworkPrefixBits,
    &GuiGetNetworkBaseAddress,
    &GuiGetUserInformation,
    &GuiGetConnectionStatus,
    &SetLocalConfiguration,
    &GetLocalConfiguration,
    &SubscriberGetOrganizationRecord1,
    &SubscriberGetProfileRecord1,
    &SubscriberGetSsiRecord1,
    &SubscriberGetRegistrationRecord1,
};

} // namespace

CGuiCoreAccess::CGuiCoreAccess(CLibraryRegister& reg, CApiState& state, CApiConfig& config)
    : reg(reg)
    , state(state)
    , config(config)
{
    // Sets the global that every table function reads, so no table call may come before this
    // constructor; a second access object would replace the first.
    g_access = this;
}

const GuiHostApi& CGuiCoreAccess::Table() const
{
    // The table is one constant, the same for every access object; its calls reach whichever
    // object was built last.
    return kHostTable;
}
