// Groups 00 (banner, versions, options, terminal connections), 01 (the
// gateway link), 09 (the IPv4 formats) and 66 (task load and the clocks).
// The link, the state and the scheduler write what these pages read from
// other threads; each value is read through its owner's getter, so a page
// may mix values from before and after a change but never a torn one.
#include <array>

#include "core/Address.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "core/Version.h"
#include "link/GatewayLink.h"
#include "om/OmGroups.h"
#include "om/OmPeerText.h"
#include "om/pages/OmForms.h"
#include "om/pages/OmPages.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

// Pairs a dotted label with its version text for one line of the versions page.
struct ModuleVersion {
    const char* label;
    const char* version;
};

// Each module of the library keeps its own version text.
constexpr ModuleVersion kModuleVersions[] = {
    { "KorvaldenApi.dll.:  ", kApiVersionText },
    { "DllGui...........:  ", "7.30 2009-02-19" },
    { "DllOm............:  ", "7.30 2009-02-19" },
    { "DllL3............:  ", "7.30 2009-02-19" },
    { "NuskLib..........:  ", "7.30 2009-02-19" },
};
// Printed as the "Node L3 Messages" line of page 00/A.
constexpr std::uint32_t kNodeL3Messages = 3;

// The label carries its own dots and spacing, so the value starts at a fixed column.
CBoundedString<128> Labelled(const char* label, const CBoundedString<128>& value)
{
    return CBoundedString<128>(label) + value;
}

// The node number is zero-padded to three digits, and the zero-based BSC index is shown from 1.
// Node 7 with BSC index 0 reads "007 [BSC1]".
CBoundedString<128> NodeText(const ApiStateValues& state)
{
    return CBoundedString<128>(FormatUIntZeroPadded(state.nodeNumber, 3)) + " [BSC" + FormatUInt(state.bscIndex + 1u)
        + "]";
}

// Shows the TSI as "mcc:mnc:ssi" in plain decimals.
CBoundedString<128> TsiText(const TetraAddress& tsi)
{
    return CBoundedString<128>(FormatUInt(tsi.u.tsi.mcc)) + ":" + FormatUInt(tsi.u.tsi.mnc) + ":"
        + FormatUInt(tsi.u.tsi.ssi);
}

// The address is first packed into dial digits, and that packed form is what gets formatted.
CBoundedString<128> UserNumberText(const TetraAddress& number)
{
    PackedDialDigits digits {};
    TetraAddressToDialDigits(&digits, number);
    return FormatDialString(digits);
}

// One value of the CPU page: ticks as a share of the task's period in
// percent with two decimals.
CBoundedString<16> LoadText(std::uint32_t ticks, bool fiveMsPeriod)
{
    // The last two digits of the number become the decimals. For a 10 ms period, 1 % is 100 µs, so
    // microseconds read directly as percent. For a 5 ms period, doubling gives the same scale:
    // 1234 µs becomes 2468, shown as 24.68%.
    std::uint32_t microseconds = PerformanceTicksToMicroseconds(ticks);
    if (fiveMsPeriod)
        microseconds *= 2;
    return CBoundedString<16>(FormatUIntFixedPoint(microseconds, 8, 2)) + "%";
}

void AppendSeries(OmReply& reply, const char* label, const CTaskSeries& series, bool fiveMsPeriod)
{
    // The four values follow the header's column order: Last, Aver, Peak, PeakHold.
    CBoundedString<128> line(label);
    line += LoadText(series.Last(), fiveMsPeriod);
    line += LoadText(series.Average(), fiveMsPeriod);
    line += LoadText(series.WindowMaximum(), fiveMsPeriod);
    line += LoadText(series.PeakHold(), fiveMsPeriod);
    OmAppendLine(reply, line);
}

} // namespace

CBoundedString<32> OmGatewayListStatusText(std::uint32_t status)
{
    // Gateways with no status get a blank column.
    if (status == GatewayStatus::None)
        return "";
    CBoundedString<32> text(GatewayStatusText(status));
    // An unnamed word keeps the width of the page's status column.
    if (text.View().starts_with("Error: "))
        text += "         ";
    return text;
}

// ---- Group 00 --------------------------------------------------------------

namespace {

enum class SystemForm : std::uint8_t { Banner, Versions, Options, Connections };

// OmReadLine matches the command line against these forms, and the matched form's action picks the
// case below.
constexpr auto kSystemForms = std::array {
    OmLiteralForm("00", OmActionOf(SystemForm::Banner)),
    OmLiteralForm("00/A", OmActionOf(SystemForm::Versions)),
    OmLiteralForm("00/C", OmActionOf(SystemForm::Options)),
    OmLiteralForm("00/OM", OmActionOf(SystemForm::Connections)),
};

} // namespace

void OmCmd00System(COmSession& session)
{
    OmReply& reply = session.Reply();
    OmFormValues values;
    const OmForm* form = OmReadLine(kSystemForms, session.CommandLine(), values);
    // Any line that fits no form gets the invalid-parameter reply, and nothing else is written.
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    switch (static_cast<SystemForm>(form->action)) {
    case SystemForm::Banner: {
        // The banner replaces the whole reply instead of being appended to it.
        reply = OmBuildBanner(session.Context());
        break;
    }
    case SystemForm::Versions: {
        OmAppendLine(reply, "************* Versions *************");
        for (const auto& module : kModuleVersions)
            OmAppendLine(reply, CBoundedString<128>(module.label) + module.version);
        OmAppendLine(reply, Labelled("KorvaldenApi.h...:  ", FormatDateNumber(kApiVersionNumber)));
        OmAppendLine(reply, Labelled("Node L3 Messages.:  ", FormatUInt(kNodeL3Messages)));
        break;
    }
    case SystemForm::Options: {
        OmAppendLine(reply, "******** API DLL Compiler Options ********");
        OmAppendLine(reply, Labelled("Voice Streams max...........:  ", FormatUInt(kOmVoiceStreamsMax)));
        break;
    }
    case SystemForm::Connections: {
        // Assigning starts the page afresh. The title's own "\r" ends its line.
        reply = "********* OM TCP Connections *********\r";
        OmAppendLine(reply, "No.   State      Remote IP            ");
        OmAppendLine(reply, "----  ---------  ---------------------");
        // Every client slot gets a line, connected or not.
        for (std::uint32_t i = 0; i < kOmClientCount; ++i) {
            const COmTcpClient& client = session.Server().Client(i);
            CBoundedString<128> text = CBoundedString<128>("OM") + FormatUInt(i) + ":  ";
            if (client.IsConnected()) {
                text += "Connected  ";
                text += FormatIpAddressPadded(client.RemoteAddress());
                text += ":";
                text += FormatUIntZeroPadded(client.RemotePort(), 5);
            } else {
                // The 32 blanks match the 9-column State and 21-column Remote IP columns plus the
                // two spaces between them. This keeps idle slots as wide as connected ones.
                text += "                                ";
            }
            OmAppendLine(reply, text);
        }
        break;
    }
    }
}

// ---- Group 01 --------------------------------------------------------------

namespace {

enum class GatewaysForm : std::uint8_t { Status, List, ClearErrors, Reconnect, Automatic, Forced };

// Only the Forced form carries a field, a single decimal digit from 0 to 9, for the gateway number
// after "01/".
constexpr auto kGatewaysForms = std::array {
    OmLiteralForm("01", OmActionOf(GatewaysForm::Status)),
    OmLiteralForm("01/L", OmActionOf(GatewaysForm::List)),
    OmLiteralForm("01/C", OmActionOf(GatewaysForm::ClearErrors)),
    OmLiteralForm("01/+", OmActionOf(GatewaysForm::Reconnect)),
    OmLiteralForm("01/A", OmActionOf(GatewaysForm::Automatic)),
    OmPrefixForm("01/", 4, 4, OmActionOf(GatewaysForm::Forced), OmDecimalField(3, 1, 0, 9)),
};

} // namespace

void OmCmd01Gateways(COmSession& session)
{
    OmReply& reply = session.Reply();
    OmFormValues values;
    const OmForm* form = OmReadLine(kGatewaysForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    const OmLine& line = session.CommandLine();
    switch (static_cast<GatewaysForm>(form->action)) {
    case GatewaysForm::Status: {
        const bool connected = OmGatewayConnected(session.Context());
        // The state fields on this page all come from this one copy.
        const ApiStateValues state = session.Context().state.Snapshot();
        CGatewayLink& link = session.Context().link;
        // With no current gateway the number reads 0, and so do the address
        // and description: entry 0's.
        const std::uint32_t linkCurrent = session.Context().sender.CurrentGateway();
        const std::uint32_t current = linkCurrent < kGatewayCount ? linkCurrent : 0;
        const GatewayEntry entry = session.Context().config.GetGateway(current);
        // Every value is padded to 27 columns after its label.
        auto value = [&reply](const char* label, const CBoundedString<128>& text) {
            OmAppendLine(reply, CBoundedString<128>(label) + PadRight(text, 27));
        };
        // While not connected, the label still prints but its value is blank. The node, subscriber
        // and system values are therefore hidden until a link exists.
        auto connectedValue = [&](const char* label, const CBoundedString<128>& text) {
            value(label, connected ? text : CBoundedString<128>());
        };
        OmAppendLine(reply, "********* Gateway Connection Status *********");
        value("ID.............:  ", OmIdentityText(session.Context()));
        // Any forced gateway other than kAutomaticGateway shows as "Forced".
        value("Gateway select.:  ", link.GetForcedGateway() == kAutomaticGateway ? "Auto" : "Forced");
        value("State..........:  ", connected ? "Connected" : "Searching");
        connectedValue("Subscr. Reg. DL:  ", state.registerDownloaded ? "Ok" : "In progress");
        connectedValue("Connected since:  ", link.ConnectTime());
        OmAppendLine(reply, "List:");
        value("Gateway Number.:  ", FormatUInt(current));
        value("IP Address/Port:  ", CBoundedString<128>(FormatIpAddress(entry.ipv4)) + ":" + FormatUInt(entry.port));
        value("Description....:  ", entry.description);
        OmAppendLine(reply, "Node:");
        connectedValue("Node Number....:  ", NodeText(state));
        connectedValue("Description....:  ", OmPeerText(state.nodeDescription));
        OmAppendLine(reply, "Subscriber:");
        connectedValue("User Number....:  ", UserNumberText(state.longUserNumber));
        connectedValue("Description....:  ", OmPeerText(state.userDescription));
        connectedValue("ASSI...........:  ", FormatUInt(state.ownTsi.u.tsi.ssi));
        connectedValue("TSI............:  ", TsiText(state.ownTsi));
        OmAppendLine(reply, "System:");
        connectedValue("Mobile IP Addr.:  ",
            CBoundedString<128>(FormatIpAddressPadded(state.networkBaseAddress)) + "/"
                + FormatUInt(state.networkPrefixBits));
        break;
    }
    case GatewaysForm::List: {
        OmAppendLine(reply, "***************************** Gateway Status ******************************");
        OmAppendLine(reply, "GW  IP Address       Description               Status                      ");
        OmAppendLine(reply, "--  ---------------  ------------------------  ----------------------------");
        // The status of all gateways is copied once before the loop. n indexes both that copy and
        // the configuration.
        const auto status = session.Context().gatewayStatus.Snapshot();
        for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
            const GatewayEntry entry = session.Context().config.GetGateway(n);
            // An entry with address 0 is not listed.
            if (entry.ipv4 == 0)
                continue;
            OmAppendLine(reply,
                CBoundedString<128>(FormatUInt(n)) + ":  " + FormatIpAddressPadded(entry.ipv4) + "  "
                    + PadRight(entry.description, 24) + "  " + PadRight(OmGatewayListStatusText(status[n]), 28));
        }
        break;
    }
    case GatewaysForm::ClearErrors: {
        // Only the status kept for the list is reset here; the link is not touched.
        session.Context().gatewayStatus.ResetNotConnected();
        reply = "Gateway errors cleared!";
        break;
    }
    case GatewaysForm::Reconnect: {
        // The reply confirms only that the request was raised on the link working copy.
        session.Context().linkCopy.RaiseReconnectRequest();
        reply = "Gateway reconnect requested!";
        break;
    }
    case GatewaysForm::Automatic: {
        session.Context().link.SetForcedGateway(kAutomaticGateway);
        reply = "Gateway select:  Auto";
        break;
    }
    case GatewaysForm::Forced: {
        // The parsed digit becomes the forced gateway number.
        session.Context().link.SetForcedGateway(static_cast<std::int16_t>(values.field[0]));
        // The reply echoes the command's character after "01/" instead of reformatting the parsed
        // value.
        reply = CBoundedString<128>("Gateway select:  ") + line.Mid(3, 1) + " Forced";
        break;
    }
    }
}

// ---- Group 09 --------------------------------------------------------------

namespace {

// Only the bare "09" is accepted, and the action value is unused.
constexpr auto kAddressTestForms = std::array { OmLiteralForm("09", 0) };

} // namespace

void OmCmd09AddressTest(COmSession& session)
{
    OmFormValues values;
    if (OmReadLine(kAddressTestForms, session.CommandLine(), values) == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    // Prints the same fixed address in both formats, so the two can be compared.
    OmAppendLine(session.Reply(), FormatIpAddressPadded(kOmTestAddress));
    OmAppendLine(session.Reply(), FormatIpAddress(kOmTestAddress));
}

// ---- Group 66 --------------------------------------------------------------

namespace {

enum class PerformanceForm : std::uint8_t { Cpu, ClearPeaks, Tick, Counter };

constexpr auto kPerformanceForms = std::array {
    OmLiteralForm("66", OmActionOf(PerformanceForm::Cpu)),
    OmLiteralForm("66/C", OmActionOf(PerformanceForm::ClearPeaks)),
    OmLiteralForm("66/T", OmActionOf(PerformanceForm::Tick)),
    OmLiteralForm("66/Q", OmActionOf(PerformanceForm::Counter)),
};

} // namespace

void OmCmd66Performance(COmSession& session)
{
    OmFormValues values;
    const OmForm* form = OmReadLine(kPerformanceForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    switch (static_cast<PerformanceForm>(form->action)) {
    case PerformanceForm::Cpu: {
        OmShowCpuPerformance(session);
        break;
    }
    case PerformanceForm::ClearPeaks: {
        // The peaks are cleared only for sessions whose slot number is below kOmClientCount. Other
        // sessions still get the page.
        if (session.SlotNumber() < kOmClientCount)
            session.Context().scheduler.ResetMaxima();
        OmShowCpuPerformance(session);
        break;
    }
    case PerformanceForm::Tick: {
        // Shows the millisecond tick zero-padded to ten digits.
        OmAppendLine(
            session.Reply(), CBoundedString<128>("1msec. Timer:  ") + FormatUIntZeroPadded(GetMsTick(), 10) + " msec.");
        break;
    }
    case PerformanceForm::Counter: {
        OmAppendLine(session.Reply(), Labelled("QPC Counter..:  ", FormatUIntZeroPadded(GetPerformanceCount(), 10)));
        // Scaling by a million and printing six decimals shows the frequency in MHz. For example,
        // 10.0 becomes 10000000, shown as 10.000000MHz.
        const auto hertz = static_cast<std::uint32_t>(PerformanceCounterFrequency() * 1000000.0);
        OmAppendLine(
            session.Reply(), CBoundedString<128>("QPC Frequency:  ") + FormatUIntFixedPoint(hertz, 10, 6) + "MHz");
        break;
    }
    }
}

void OmAppendCpuPage(OmReply& reply, const CTaskStatistics& hp, const CTaskStatistics& mp, const CTaskStatistics& lp)
{
    OmAppendLine(reply, "********************* CPU Performance **********************");
    OmAppendLine(reply, "CPU Load              Last      Aver      Peak      PeakHold");
    OmAppendLine(reply, "--------------------  --------  --------  --------  --------");
    // The HP task has two rows: its period delta and its run time. The other tasks show run time
    // only.
    AppendSeries(reply, "HP Task delta [5ms]:", hp.Period(), true);
    AppendSeries(reply, "HP Task load [5ms].:", hp.RunTime(), true);
    AppendSeries(reply, "MP Task load [5ms].:", mp.RunTime(), true);
    // Only the low-priority task runs on a 10 ms period, so its ticks are not doubled.
    AppendSeries(reply, "LP Task load [10ms]:", lp.RunTime(), false);
}

void OmShowCpuPerformance(COmSession& session)
{
    const CTaskScheduler& scheduler = session.Context().scheduler;
    // The reply is cleared first, so 66/C shows only the CPU page.
    session.Reply().Clear();
    OmAppendCpuPage(session.Reply(), scheduler.Hp(), scheduler.Mp(), scheduler.Lp());
}
