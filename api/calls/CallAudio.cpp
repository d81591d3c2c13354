/*
 * Forwards each call audio hook unchanged to its audio subsystem function.
 */
#include "api/calls/CallAudio.h"

#include "audio/AudioSubsystem.h"

void CallAudioCloseChannel(std::uint16_t channel)
{
    AudioCloseChannel(channel);
}
void CallAudioUpdate(const CCallRecord& record)
{
    AudioUpdateCall(record);
}
void CallAudioSetMuted(std::uint16_t channel, bool muted)
{
    AudioSetChannelMuted(channel, muted);
}
