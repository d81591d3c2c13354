// Group 51: the operator's text passed to the gateway through the OM command
// queue, and the page of the last line any producer put there. The gateway
// checks the text; the terminal only hides the secrets it may carry when it
// shows a line again.
#include "api/CommandSecrets.h"
#include "api/register/RegisterDownload.h"
#include "om/OmGroups.h"
#include "om/OmPeerText.h"
#include "om/pages/OmPages.h"
#include "textlib/DateTime.h"

void OmCmd51GatewayCommand(COmSession& session)
{
    const OmLine& line = session.CommandLine();
    if (line == "51") {
        session.Reply() = "Application Gateway Subscriber commands";
    } else if (line == "51/D") {
        const COmCommandQueue& queue = session.Context().reg.Download().Commands();
        OmAppendLine(session.Reply(), "********** Last Command to Gateway **********");
        // The label and the line go in one after the other: a line may use all
        // 128 characters, more than a 128-character string holds with the label.
        session.Reply() += "API command:  ";
        OmAppendLine(session.Reply(), OmPeerText(MaskCommandSecrets(queue.LastLine())));
        OmAppendLine(
            session.Reply(), CBoundedString<128>("Date/Time..:  ") + FormatPackedDateTime(queue.LastLineTime()));
    } else if (line.Length() > 3 && line.StartsWith("51/")) {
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
    } else {
        session.ReplyInvalidParameter();
    }
}
