// Groups 70 (the file), 71 (the common configuration) and 72 (the gateway
// table). A form is known by its exact length, its prefix and its fixed
// characters; every accepted change raises the save request.
#include "api/Address.h"
#include "api/ApiConfig.h"
#include "om/OmTerminal.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

// One text for every PIN: it shows neither the digits nor their number.
constexpr const char* kPinMask = "********";

constexpr std::uint32_t kMaxUserNumber = 9999999;
constexpr std::uint32_t kMinOmPort = 1024;
constexpr std::uint32_t kMaxOmPort = 65535;

// A page line: the text and its single CR.
template <std::uint16_t N> void AppendLine(OmReply& reply, const CBoundedString<N>& text)
{
    reply += text;
    reply += "\r";
}

void AppendLine(OmReply& reply, const char* text)
{
    AppendLine(reply, CBoundedString<128>(text));
}

} // namespace

void COmTerminal::Cmd70ConfigFile()
{
    CApiConfig& config = m_context.config;
    if (m_commandLine == "70") {
        AppendLine(m_reply, "********* Configuration file *********");
        AppendLine(m_reply,
            CBoundedString<128>("Last save status...:  ") + (config.GetLastSaveStatus() == 0 ? "Ok" : "Error"));
        AppendLine(m_reply, CBoundedString<128>("Last save date/time:  ") + config.GetLastSaveTime());
    } else if (m_commandLine == "70/SAVE") {
        config.RaiseSaveRequest();
        m_reply = "Config.txt file save requested\r";
    } else {
        ReplyInvalidParameter();
    }
}

void COmTerminal::Cmd71CommonConfig()
{
    CApiConfig& config = m_context.config;
    const OmLine& line = m_commandLine;
    const std::uint16_t length = line.Length();
    std::uint32_t value = 0;
    bool accepted = true;

    if (line == "71") {
        ShowCommonConfig();
        return;
    }
    if (length == 13 && line.StartsWith("71/IDPROMPT/") && (line[12] == '+' || line[12] == '-')) {
        config.SetIdentityPrompt(line[12] == '+');
    } else if (length == 17 && line.StartsWith("71/USERNO/") && OmNumberField(line, 10, 7, 1, kMaxUserNumber, value)) {
        config.SetIdentityUserNumber(value);
    } else if (length == 26 && line.StartsWith("71/TSI/") && line[11] == ':' && line[17] == ':') {
        std::uint32_t mcc = 0, mnc = 0, ssi = 0;
        accepted = OmNumberField(line, 7, 4, 1, kMaxMcc, mcc) && OmNumberField(line, 12, 5, 1, kMaxMnc, mnc)
            && OmNumberField(line, 18, 8, 1, kMaxSsi, ssi);
        if (accepted)
            config.SetIdentityTsi(ssi, mnc, mcc);
    } else if (line == "71/PIN/+") {
        config.SetPin(kPinEnteredAtRunTime);
    } else if (line == "71/PIN/-") {
        config.SetPin(kNoPin);
    } else if (length >= 8 && length <= 16 && line.StartsWith("71/PIN/")
        && OmNumberField(line, 7, static_cast<std::uint16_t>(length - 7), 1, 0xFFFFFFFF, value)) {
        config.SetPin(value);
    } else if (length == 15 && line.StartsWith("71/OMPORT/")
        && OmNumberField(line, 10, 5, kMinOmPort, kMaxOmPort, value)) {
        config.SetOmPort(value);
    } else if (length >= 10 && line.StartsWith("71/OMPIN/") && OmNumberField(line, 9, 10, 0, 0xFFFFFFFF, value)) {
        config.SetOmPin(value);
    } else {
        accepted = false;
    }
    if (!accepted) {
        ReplyInvalidParameter();
        return;
    }
    config.RaiseSaveRequest();
    ShowCommonConfig();
}

void COmTerminal::ShowCommonConfig()
{
    const ApiConfigValues values = m_context.config.Values();
    AppendLine(m_reply, "********* 71 Common Configuration *********");
    AppendLine(m_reply, CBoundedString<128>("Prompt User for ID..:  ") + FormatYesNo(values.identityPrompt ? 1 : 0));
    if (!values.identityIsTsi)
        AppendLine(m_reply, CBoundedString<128>("ID [User Number]....:  ") + FormatUInt(values.userNumber));
    else
        AppendLine(m_reply,
            CBoundedString<128>("ID [TSI]............:  ") + FormatUIntZeroPadded(values.mcc, 4) + ":"
                + FormatUIntZeroPadded(values.mnc, 5) + ":" + FormatUIntZeroPadded(values.ssi, 8));
    const char* pin = values.pin == kPinEnteredAtRunTime ? "User prompted" : values.pin > kMaxPin ? "None" : kPinMask;
    AppendLine(m_reply, CBoundedString<128>("PIN Code............:  ") + pin);
    AppendLine(m_reply, CBoundedString<128>("OM TCP Port.........:  ") + FormatUInt(values.omPort));
    AppendLine(m_reply, CBoundedString<128>("OM PIN Code.........:  ") + (values.omPin == 0 ? "0" : kPinMask));
}

void COmTerminal::Cmd72Gateways()
{
    CApiConfig& config = m_context.config;
    const OmLine& line = m_commandLine;
    const std::uint16_t length = line.Length();

    if (line == "72") {
        ShowGatewayConfig();
        return;
    }
    if (length >= 6 && line.StartsWith("72/") && OmIsDigit(line[3]) && line[4] == '/') {
        const std::uint32_t index = static_cast<std::uint32_t>(line[3] - '0');
        GatewayEntry entry = config.GetGateway(index);
        std::uint32_t address = 0;
        if (length >= 21 && line[20] == '/' && ParseIpAddressPadded(line.Mid(5, 15), &address)) {
            entry.ipv4 = address;
            entry.description = line.Mid(21, 24);
        } else if (length == 6 && line[5] == '-') {
            entry.ipv4 = 0;
            entry.description.Clear();
        } else {
            ReplyInvalidParameter();
            return;
        }
        config.SetGateway(index, entry);
        config.RaiseSaveRequest();
        ShowGatewayConfig();
        return;
    }
    ReplyInvalidParameter();
}

void COmTerminal::ShowGatewayConfig()
{
    AppendLine(m_reply, "********* 72 Gateway Configuration **********");
    AppendLine(m_reply, "GW  IP Address       Description             ");
    AppendLine(m_reply, "--  ---------------  ------------------------");
    for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
        const GatewayEntry entry = m_context.config.GetGateway(n);
        CBoundedString<128> text = FormatUInt(n);
        text += ":  ";
        if (entry.ipv4 != 0)
            text = text + FormatIpAddressPadded(entry.ipv4) + "  ";
        else
            text += "                 ";
        AppendLine(m_reply, text + PadRight(entry.description, 24));
    }
}
