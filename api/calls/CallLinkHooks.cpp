// Until the gateway link and the audio channels are in place, calls see a
// link that is down and channels that do nothing.
#include "api/calls/CallLinkHooks.h"

bool CallLinkIsConnected() { return false; }
bool CallLinkSend(std::uint16_t, const std::uint8_t*, std::uint16_t) { return false; }
bool CallLinkSendChannelAssignment(std::uint32_t, std::uint16_t, std::uint16_t) { return false; }
void CallAudioCloseChannel(std::uint16_t) {}
void CallAudioUpdate(const CCallRecord&) {}
