// Groups 00 (banner, versions, options, terminal connections), 01 (the
// gateway link), 09 (the IPv4 formats) and 66 (task load and the clocks).
// The link, the state and the scheduler write what these pages read from
// other threads; each value is read through its owner's getter, so a page
// may mix values from before and after a change but never a torn one.
#include "api/Address.h"
#include "api/ApiConfig.h"
#include "api/ApiState.h"
#include "api/GatewayStatus.h"
#include "api/LinkWorkingCopy.h"
#include "api/Scheduler.h"
#include "api/Startup.h"
#include "api/link/GatewayLink.h"
#include "om/OmPeerText.h"
#include "om/pages/OmPages.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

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
constexpr std::uint32_t kNodeL3Messages = 3;

CBoundedString<128> Labelled(const char* label, const CBoundedString<128>& value)
{
    return CBoundedString<128>(label) + value;
}

CBoundedString<128> NodeText(const ApiStateValues& state)
{
    return CBoundedString<128>(FormatUIntZeroPadded(state.nodeNumber, 3)) + " [BSC" + FormatUInt(state.bscIndex + 1u)
        + "]";
}

CBoundedString<128> TsiText(const TetraAddress& tsi)
{
    return CBoundedString<128>(FormatUInt(tsi.u.tsi.mcc)) + ":" + FormatUInt(tsi.u.tsi.mnc) + ":"
        + FormatUInt(tsi.u.tsi.ssi);
}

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
    std::uint32_t microseconds = PerformanceTicksToMicroseconds(ticks);
    if (fiveMsPeriod)
        microseconds *= 2;
    return CBoundedString<16>(FormatUIntFixedPoint(microseconds, 8, 2)) + "%";
}

void AppendSeries(OmReply& reply, const char* label, const CTaskSeries& series, bool fiveMsPeriod)
{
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
    if (status == GatewayStatus::None)
        return "";
    CBoundedString<32> text(GatewayStatusText(status));
    // An unnamed word keeps the width of the page's status column.
    if (text.View().starts_with("Error: "))
        text += "         ";
    return text;
}

// ---- Group 00 --------------------------------------------------------------

void COmTerminal::Cmd00System()
{
    const OmLine& line = m_commandLine;
    if (line == "00") {
        m_reply = OmBuildBanner(m_context);
    } else if (line == "00/A") {
        OmAppendLine(m_reply, "************* Versions *************");
        for (const auto& module : kModuleVersions)
            OmAppendLine(m_reply, CBoundedString<128>(module.label) + module.version);
        OmAppendLine(m_reply, Labelled("KorvaldenApi.h...:  ", FormatDateNumber(kApiVersionNumber)));
        OmAppendLine(m_reply, Labelled("Node L3 Messages.:  ", FormatUInt(kNodeL3Messages)));
    } else if (line == "00/C") {
        OmAppendLine(m_reply, "******** API DLL Compiler Options ********");
        OmAppendLine(m_reply, Labelled("Voice Streams max...........:  ", FormatUInt(kOmVoiceStreamsMax)));
    } else if (line == "00/OM") {
        m_reply = "********* OM TCP Connections *********\r";
        OmAppendLine(m_reply, "No.   State      Remote IP            ");
        OmAppendLine(m_reply, "----  ---------  ---------------------");
        for (std::uint32_t i = 0; i < kOmClientCount; ++i) {
            const COmTcpClient& client = m_server.Client(i);
            CBoundedString<128> text = CBoundedString<128>("OM") + FormatUInt(i) + ":  ";
            if (client.IsConnected()) {
                text += "Connected  ";
                text += FormatIpAddressPadded(client.RemoteAddress());
                text += ":";
                text += FormatUIntZeroPadded(client.RemotePort(), 5);
            } else {
                text += "                                ";
            }
            OmAppendLine(m_reply, text);
        }
    } else {
        ReplyInvalidParameter();
    }
}

// ---- Group 01 --------------------------------------------------------------

void COmTerminal::Cmd01Gateways()
{
    const OmLine& line = m_commandLine;
    if (line == "01") {
        const bool connected = OmGatewayConnected(m_context);
        const ApiStateValues state = m_context.state.Snapshot();
        CGatewayLink& link = m_context.link;
        // With no current gateway the number reads 0, and so do the address
        // and description: entry 0's.
        const std::uint32_t linkCurrent = m_context.sender.CurrentGateway();
        const std::uint32_t current = linkCurrent < kGatewayCount ? linkCurrent : 0;
        const GatewayEntry entry = m_context.config.GetGateway(current);
        auto value = [this](const char* label, const CBoundedString<128>& text) {
            OmAppendLine(m_reply, CBoundedString<128>(label) + PadRight(text, 27));
        };
        auto connectedValue = [&](const char* label, const CBoundedString<128>& text) {
            value(label, connected ? text : CBoundedString<128>());
        };
        OmAppendLine(m_reply, "********* Gateway Connection Status *********");
        value("ID.............:  ", OmIdentityText(m_context));
        value("Gateway select.:  ", link.GetForcedGateway() == kAutomaticGateway ? "Auto" : "Forced");
        value("State..........:  ", connected ? "Connected" : "Searching");
        connectedValue("Subscr. Reg. DL:  ", state.registerDownloaded ? "Ok" : "In progress");
        connectedValue("Connected since:  ", link.ConnectTime());
        OmAppendLine(m_reply, "List:");
        value("Gateway Number.:  ", FormatUInt(current));
        value("IP Address/Port:  ", CBoundedString<128>(FormatIpAddress(entry.ipv4)) + ":" + FormatUInt(entry.port));
        value("Description....:  ", entry.description);
        OmAppendLine(m_reply, "Node:");
        connectedValue("Node Number....:  ", NodeText(state));
        connectedValue("Description....:  ", OmPeerText(state.nodeDescription));
        OmAppendLine(m_reply, "Subscriber:");
        connectedValue("User Number....:  ", UserNumberText(state.longUserNumber));
        connectedValue("Description....:  ", OmPeerText(state.userDescription));
        connectedValue("ASSI...........:  ", FormatUInt(state.ownTsi.u.tsi.ssi));
        connectedValue("TSI............:  ", TsiText(state.ownTsi));
        OmAppendLine(m_reply, "System:");
        connectedValue("Mobile IP Addr.:  ",
            CBoundedString<128>(FormatIpAddressPadded(state.networkBaseAddress)) + "/"
                + FormatUInt(state.networkPrefixBits));
    } else if (line == "01/L") {
        OmAppendLine(m_reply, "***************************** Gateway Status ******************************");
        OmAppendLine(m_reply, "GW  IP Address       Description               Status                      ");
        OmAppendLine(m_reply, "--  ---------------  ------------------------  ----------------------------");
        const auto status = m_context.gatewayStatus.Snapshot();
        for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
            const GatewayEntry entry = m_context.config.GetGateway(n);
            if (entry.ipv4 == 0)
                continue;
            OmAppendLine(m_reply,
                CBoundedString<128>(FormatUInt(n)) + ":  " + FormatIpAddressPadded(entry.ipv4) + "  "
                    + PadRight(entry.description, 24) + "  " + PadRight(OmGatewayListStatusText(status[n]), 28));
        }
    } else if (line == "01/C") {
        m_context.gatewayStatus.ResetNotConnected();
        m_reply = "Gateway errors cleared!";
    } else if (line == "01/+") {
        m_context.linkCopy.RaiseReconnectRequest();
        m_reply = "Gateway reconnect requested!";
    } else if (line == "01/A") {
        m_context.link.SetForcedGateway(kAutomaticGateway);
        m_reply = "Gateway select:  Auto";
    } else if (line.Length() == 4 && line.StartsWith("01/") && OmIsDigit(line[3])) {
        m_context.link.SetForcedGateway(static_cast<std::int16_t>(line[3] - '0'));
        m_reply = CBoundedString<128>("Gateway select:  ") + line.Mid(3, 1) + " Forced";
    } else {
        ReplyInvalidParameter();
    }
}

// ---- Group 09 --------------------------------------------------------------

void COmTerminal::Cmd09AddressTest()
{
    if (m_commandLine != "09") {
        ReplyInvalidParameter();
        return;
    }
    OmAppendLine(m_reply, FormatIpAddressPadded(kOmTestAddress));
    OmAppendLine(m_reply, FormatIpAddress(kOmTestAddress));
}

// ---- Group 66 --------------------------------------------------------------

void COmTerminal::Cmd66Performance()
{
    const OmLine& line = m_commandLine;
    if (line == "66") {
        ShowCpuPerformance();
    } else if (line == "66/C") {
        if (m_currentSlot < kOmClientCount)
            m_context.scheduler.ResetMaxima();
        ShowCpuPerformance();
    } else if (line == "66/T") {
        OmAppendLine(
            m_reply, CBoundedString<128>("1msec. Timer:  ") + FormatUIntZeroPadded(GetMsTick(), 10) + " msec.");
    } else if (line == "66/Q") {
        OmAppendLine(m_reply, Labelled("QPC Counter..:  ", FormatUIntZeroPadded(GetPerformanceCount(), 10)));
        const auto hertz = static_cast<std::uint32_t>(PerformanceCounterFrequency() * 1000000.0);
        OmAppendLine(m_reply, CBoundedString<128>("QPC Frequency:  ") + FormatUIntFixedPoint(hertz, 10, 6) + "MHz");
    } else {
        ReplyInvalidParameter();
    }
}

void OmAppendCpuPage(OmReply& reply, const CTaskStatistics& hp, const CTaskStatistics& mp, const CTaskStatistics& lp)
{
    OmAppendLine(reply, "********************* CPU Performance **********************");
    OmAppendLine(reply, "CPU Load              Last      Aver      Peak      PeakHold");
    OmAppendLine(reply, "--------------------  --------  --------  --------  --------");
    AppendSeries(reply, "HP Task delta [5ms]:", hp.Period(), true);
    AppendSeries(reply, "HP Task load [5ms].:", hp.RunTime(), true);
    AppendSeries(reply, "MP Task load [5ms].:", mp.RunTime(), true);
    AppendSeries(reply, "LP Task load [10ms]:", lp.RunTime(), false);
}

void COmTerminal::ShowCpuPerformance()
{
    const CTaskScheduler& scheduler = m_context.scheduler;
    m_reply.Clear();
    OmAppendCpuPage(m_reply, scheduler.Hp(), scheduler.Mp(), scheduler.Lp());
}
