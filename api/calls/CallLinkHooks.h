// The calls' view of the gateway link and the audio channels.
#pragma once

#include <cstdint>

class CCallRecord;

bool CallLinkIsConnected();
bool CallLinkSend(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length);
bool CallLinkSendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel);
void CallAudioCloseChannel(std::uint16_t channel);
void CallAudioUpdate(const CCallRecord& record);
void CallAudioSetMuted(std::uint16_t channel, bool muted);
