// Group 51: the operator's text passed to the gateway through the OM command
// queue, and the page of the last line any producer put there. The gateway
// checks the text; the terminal only hides the secrets it may carry when it
// shows a line again.
#include "api/CommandSecrets.h"
#include "api/register/RegisterDownload.h"
#include "om/OmPeerText.h"
#include "om/pages/OmPages.h"
#include "textlib/DateTime.h"

void COmTerminal::Cmd51GatewayCommand()
{
    const OmLine& line = m_commandLine;
    if (line == "51") {
        m_reply = "Application Gateway Subscriber commands";
    } else if (line == "51/D") {
        const COmCommandQueue& queue = m_context.reg.Download().Commands();
        OmAppendLine(m_reply, "********** Last Command to Gateway **********");
        // The label and the line go in one after the other: a line may use all
        // 128 characters, more than a 128-character string holds with the label.
        m_reply += "API command:  ";
        OmAppendLine(m_reply, OmPeerText(MaskCommandSecrets(queue.LastLine())));
        OmAppendLine(m_reply, CBoundedString<128>("Date/Time..:  ") + FormatPackedDateTime(queue.LastLineTime()));
    } else if (line.Length() > 3 && line.StartsWith("51/")) {
        const CBoundedString<128> text = line.Mid(3, kOmLineCapacity);
        // A control character would end or spoil the gateway's text.
        bool printable = true;
        for (const char c : text.View())
            printable = printable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (printable)
            ReplyQueued(m_context.reg.Download().Commands().Put(text));
        else
            ReplyInvalidParameter();
        if (!(MaskCommandSecrets(text) == text))
            ForgetCommandLine();
    } else {
        ReplyInvalidParameter();
    }
}
