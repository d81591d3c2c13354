// Group 51: the operator's text passed to the gateway through the OM command
// queue, and the page of the last line any producer put there. The gateway
// checks the text; the terminal only hides the secrets it may carry when it
// shows a line again.
#include <array>

#include "core/CommandSecrets.h"
#include "om/OmGroups.h"
#include "om/OmPeerText.h"
#include "om/pages/OmForms.h"
#include "om/pages/OmPages.h"
#include "register/RegisterDownload.h"
#include "textlib/DateTime.h"

namespace {

enum class GatewayCommandForm : std::uint8_t { Title, LastCommand, Queue };

constexpr auto kGatewayCommandForms = std::array {
    OmLiteralForm("51", OmActionOf(GatewayCommandForm::Title)),
    OmLiteralForm("51/D", OmActionOf(GatewayCommandForm::LastCommand)),
    OmPrefixForm("51/", 4, kOmLineCapacity, OmActionOf(GatewayCommandForm::Queue)),
};

} // namespace

void OmCmd51GatewayCommand(COmSession& session)
{
    OmReply& reply = session.Reply();
    OmFormValues values;
    const OmForm* form = OmReadLine(kGatewayCommandForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    const OmLine& line = session.CommandLine();
    switch (static_cast<GatewayCommandForm>(form->action)) {
    case GatewayCommandForm::Title: {
        reply = "Application Gateway Subscriber commands";
        break;
    }
    case GatewayCommandForm::LastCommand: {
        const COmCommandQueue& queue = session.Context().reg.Download().Commands();
        OmAppendLine(reply, "********** Last Command to Gateway **********");
        // The label and the line go in one after the other: a line may use all
        // 128 characters, more than a 128-character string holds with the label.
        reply += "API command:  ";
        OmAppendLine(reply, OmPeerText(MaskCommandSecrets(queue.LastLine())));
        OmAppendLine(reply, CBoundedString<128>("Date/Time..:  ") + FormatPackedDateTime(queue.LastLineTime()));
        break;
    }
    case GatewayCommandForm::Queue: {
        const CBoundedString<128> text = line.Mid(3, kOmLineCapacity);
        // A control character would end or spoil the gateway's text.
        bool printable = true;
        for (const char c : text.View())
            printable = printable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (printable)
            session.ReplyQueued(session.Context().reg.Download().Commands().Put(text));
        else
            session.ReplyInvalidParameter();
        if (!(MaskCommandSecrets(text) == text))
            session.ForgetCommandLine();
        break;
    }
    }
}
