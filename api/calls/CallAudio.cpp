// Until the audio channels are in place, calls see channels that do nothing.
#include "api/calls/CallAudio.h"

void CallAudioCloseChannel(std::uint16_t) { }
void CallAudioUpdate(const CCallRecord&) { }
