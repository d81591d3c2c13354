/*
 * Adapts the calls' link and audio hooks to the gateway link and the audio subsystem. A send
 * counts as success only when the link returns 0.
 */
#include "api/calls/CallLinkHooks.h"

#include "api/link/GatewayLink.h"
#include "api/link/GatewayMessages.h"
#include "audio/AudioSubsystem.h"

bool CallLinkIsConnected() { return TheGatewayLink().IsConnected(); }
bool CallLinkSend(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return TheGatewayLink().SendFrame(type, payload, length) == 0;
}
bool CallLinkSendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    // The assignment carries the channel as one byte. A channel such as 300 is refused without
    // sending anything.
    return channel <= 0xFF && SendAudioChannelAssignment(voiceReference, callId, static_cast<std::uint8_t>(channel)) == 0;
}
void CallAudioCloseChannel(std::uint16_t channel) { AudioCloseChannel(channel); }
void CallAudioUpdate(const CCallRecord& record) { AudioUpdateCall(record); }
void CallAudioSetMuted(std::uint16_t channel, bool muted) { AudioSetChannelMuted(channel, muted); }
