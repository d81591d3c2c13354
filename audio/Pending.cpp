// Audio steps not built yet. Each does no work.
#include "api/Subsystems.h"

bool AudioChannelsAllocate() { return true; }
void AudioChannelsFree() {}
void AudioSetStreamInPacing(std::uint32_t) {}
void VoiceSocketClose() {}
void AudioTask() {}
