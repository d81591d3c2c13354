// Groups 70 (the file), 71 (the common configuration) and 72 (the gateway
// table), each a table of forms (om/pages/OmForms.h): a form is known by its
// exact length, its prefix and its fixed characters, and its fields are read
// before anything changes; every accepted change raises the save request.
#include <array>

#include "core/Address.h"
#include "core/ApiConfig.h"
#include "om/OmGroups.h"
#include "om/OmTerminal.h"
#include "om/pages/OmForms.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

// One text for every PIN: it shows neither the digits nor their number.
constexpr const char* kPinMask = "********";

// Seven digits, matching the user number form's field width of 7.
constexpr std::uint32_t kMaxUserNumber = 9999999;
// These are the decimal field's bounds, so a port outside 1024..65535 does not match the form.
constexpr std::uint32_t kMinOmPort = 1024;
constexpr std::uint32_t kMaxOmPort = 65535;

// A page line: the text and its single CR.
template <std::uint16_t N> void AppendLine(OmReply& reply, const CBoundedString<N>& text)
{
    // A line ends with a single CR and no LF.
    reply += text;
    reply += "\r";
}

void AppendLine(OmReply& reply, const char* text)
{
    AppendLine(reply, CBoundedString<128>(text));
}

enum class FileForm : std::uint8_t { Show, Save };

constexpr auto kFileForms = std::array {
    OmLiteralForm("70", OmActionOf(FileForm::Show)),
    OmLiteralForm("70/SAVE", OmActionOf(FileForm::Save)),
};

enum class CommonForm : std::uint8_t { Show, IdentityPrompt, UserNumber, Tsi, PinPrompted, NoPin, Pin, OmPort, OmPin };

constexpr OmForm TsiForm()
{
    // The line must be exactly 26 characters, with the MCC at 7 (4 digits), the MNC at 12 (5
    // digits) and the SSI at 18 (8 digits). The ':' separators are at 11 and 17. Example:
    // "71/TSI/0262:00001:12345678".
    OmForm form = OmPrefixForm("71/TSI/", 26, 26, OmActionOf(CommonForm::Tsi), OmDecimalField(7, 4, 1, kMaxMcc),
        OmDecimalField(12, 5, 1, kMaxMnc), OmDecimalField(18, 8, 1, kMaxSsi));
    form.slashes = { 11, 17, 0, 0 };
    form.separator = ':';
    return form;
}

// Tried in order: the two PIN words before the PIN number.
constexpr auto kCommonForms = std::array {
    OmLiteralForm("71", OmActionOf(CommonForm::Show)),
    OmPrefixForm("71/IDPROMPT/", 13, 13, OmActionOf(CommonForm::IdentityPrompt), OmChoiceField(12, kOmSignChoices)),
    OmPrefixForm("71/USERNO/", 17, 17, OmActionOf(CommonForm::UserNumber), OmDecimalField(10, 7, 1, kMaxUserNumber)),
    TsiForm(),
    OmLiteralForm("71/PIN/+", OmActionOf(CommonForm::PinPrompted)),
    OmLiteralForm("71/PIN/-", OmActionOf(CommonForm::NoPin)),
    // 1 to 9 digits to the end of the line.
    OmPrefixForm("71/PIN/", 8, 16, OmActionOf(CommonForm::Pin), OmDecimalField(7, 0, 1, 0xFFFFFFFF)),
    OmPrefixForm("71/OMPORT/", 15, 15, OmActionOf(CommonForm::OmPort), OmDecimalField(10, 5, kMinOmPort, kMaxOmPort)),
    // The ten characters from 9; what follows them is ignored.
    OmPrefixForm("71/OMPIN/", 10, kOmLineCapacity, OmActionOf(CommonForm::OmPin), OmDecimalField(9, 10, 0, 0xFFFFFFFF)),
};

enum class GatewayForm : std::uint8_t { Show, Set, Clear };

constexpr OmForm GatewaySetForm()
{
    // The description (from 21, at most 24 characters) is taken as it stands.
    OmForm form = OmPrefixForm(
        "72/", 21, kOmLineCapacity, OmActionOf(GatewayForm::Set), OmDecimalField(3, 1, 0, 9), OmIpField(5));
    // The slashes at 4 and 20 leave positions 5 to 19 for the IP text. The gateway index is the
    // single digit at 3, limited to 0..9.
    form.slashes = { 4, 20, 0, 0 };
    return form;
}

constexpr OmForm GatewayClearForm()
{
    // The line must be exactly "72/n/-", six characters: the index at 3, '/' at 4 and '-' at 5.
    // Example: "72/3/-".
    OmForm form = OmPrefixForm("72/", 6, 6, OmActionOf(GatewayForm::Clear), OmDecimalField(3, 1, 0, 9));
    form.slashes = { 4, 0, 0, 0 };
    form.keyword2 = "-";
    form.keyword2Offset = 5;
    return form;
}

// Set needs at least 21 characters and Clear exactly 6, so a "72/" line can match only one of
// them.
constexpr auto kGatewayForms = std::array {
    OmLiteralForm("72", OmActionOf(GatewayForm::Show)),
    GatewaySetForm(),
    GatewayClearForm(),
};

} // namespace

void OmCmd70ConfigFile(COmSession& session)
{
    OmReply& reply = session.Reply();
    CApiConfig& config = session.Context().config;
    OmFormValues values;
    // OmReadLine returns the matching form or nullptr, and fills values with that form's fields.
    const OmForm* form = OmReadLine(kFileForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    switch (static_cast<FileForm>(form->action)) {
    case FileForm::Show:
        AppendLine(reply, "********* Configuration file *********");
        AppendLine(
            reply, CBoundedString<128>("Last save status...:  ") + (config.GetLastSaveStatus() == 0 ? "Ok" : "Error"));
        AppendLine(reply, CBoundedString<128>("Last save date/time:  ") + config.GetLastSaveTime());
        break;
    case FileForm::Save:
        config.RaiseSaveRequest();
        // The reply is replaced, not appended. This command only raises the request.
        reply = "Config.txt file save requested\r";
        break;
    }
}

void OmCmd71CommonConfig(COmSession& session)
{
    CApiConfig& config = session.Context().config;
    OmFormValues values;
    const OmForm* form = OmReadLine(kCommonForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    // Field indexes follow the order in which the form lists its fields.
    const auto& field = values.field;
    switch (static_cast<CommonForm>(form->action)) {
    case CommonForm::Show:
        OmShowCommonConfig(session);
        return;
    case CommonForm::IdentityPrompt:
        config.SetIdentityPrompt(field[0] == 1);
        break;
    case CommonForm::UserNumber:
        // The form takes exactly seven digits, so shorter numbers are zero-padded. Example:
        // "71/USERNO/0004711".
        config.SetIdentityUserNumber(field[0]);
        break;
    case CommonForm::Tsi:
        // All three fields are checked before anything changes.
        config.SetIdentityTsi(field[2], field[1], field[0]);
        break;
    case CommonForm::PinPrompted:
        config.SetPin(kPinEnteredAtRunTime);
        break;
    case CommonForm::NoPin:
        config.SetPin(kNoPin);
        break;
    case CommonForm::Pin:
        // "71/PIN/" plus 1 to 9 digits, for example "71/PIN/1234". "+" and "-" have already
        // matched their own forms.
        config.SetPin(field[0]);
        break;
    case CommonForm::OmPort:
        // The port must have exactly five digits. Example: "71/OMPORT/08080".
        config.SetOmPort(field[0]);
        break;
    case CommonForm::OmPin:
        config.SetOmPin(field[0]);
        break;
    }
    // Only the change cases reach this point, because Show returns early. Each accepted change
    // raises the save request and then shows the page again.
    config.RaiseSaveRequest();
    OmShowCommonConfig(session);
}

void OmShowCommonConfig(COmSession& session)
{
    OmReply& reply = session.Reply();
    const ApiConfigValues values = session.Context().config.Values();
    AppendLine(reply, "********* 71 Common Configuration *********");
    AppendLine(reply, CBoundedString<128>("Prompt User for ID..:  ") + FormatYesNo(values.identityPrompt ? 1 : 0));
    if (!values.identityIsTsi)
        AppendLine(reply, CBoundedString<128>("ID [User Number]....:  ") + FormatUInt(values.userNumber));
    else
        AppendLine(reply,
            CBoundedString<128>("ID [TSI]............:  ") + FormatUIntZeroPadded(values.mcc, 4) + ":"
                + FormatUIntZeroPadded(values.mnc, 5) + ":" + FormatUIntZeroPadded(values.ssi, 8));
    // Any stored value above kMaxPin shows as "None". Every real PIN shows the same mask.
    const char* pin = values.pin == kPinEnteredAtRunTime ? "User prompted" : values.pin > kMaxPin ? "None" : kPinMask;
    AppendLine(reply, CBoundedString<128>("PIN Code............:  ") + pin);
    AppendLine(reply, CBoundedString<128>("OM TCP Port.........:  ") + FormatUInt(values.omPort));
    // An OM PIN of 0 is shown as "0", and any other value is masked.
    AppendLine(reply, CBoundedString<128>("OM PIN Code.........:  ") + (values.omPin == 0 ? "0" : kPinMask));
}

void OmCmd72Gateways(COmSession& session)
{
    CApiConfig& config = session.Context().config;
    OmFormValues values;
    const OmForm* form = OmReadLine(kGatewayForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    const auto action = static_cast<GatewayForm>(form->action);
    if (action == GatewayForm::Show) {
        OmShowGatewayConfig(session);
        return;
    }
    // The form's field range guarantees an index of 0..9.
    const std::uint32_t index = values.field[0];
    // The stored entry is read first, so any field other than the address and the description
    // keeps its value.
    GatewayEntry entry = config.GetGateway(index);
    if (action == GatewayForm::Set) {
        entry.ipv4 = values.field[1];
        // The description is the text from position 21, at most 24 characters, taken as typed.
        entry.description = session.CommandLine().Mid(21, 24);
    } else {
        // Clearing stores address 0, which the show page prints as a blank column.
        entry.ipv4 = 0;
        entry.description.Clear();
    }
    config.SetGateway(index, entry);
    config.RaiseSaveRequest();
    OmShowGatewayConfig(session);
}

void OmShowGatewayConfig(COmSession& session)
{
    OmReply& reply = session.Reply();
    AppendLine(reply, "********* 72 Gateway Configuration **********");
    AppendLine(reply, "GW  IP Address       Description             ");
    AppendLine(reply, "--  ---------------  ------------------------");
    for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
        const GatewayEntry entry = session.Context().config.GetGateway(n);
        CBoundedString<128> text = FormatUInt(n);
        text += ":  ";
        // The 17 spaces fill the width of the 15-character address column and its two spaces,
        // keeping the description column aligned.
        if (entry.ipv4 != 0)
            text = text + FormatIpAddressPadded(entry.ipv4) + "  ";
        else
            text += "                 ";
        // Descriptions are padded to 24 characters to match the header's dashes.
        AppendLine(reply, text + PadRight(entry.description, 24));
    }
}
