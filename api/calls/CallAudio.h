// The calls' hooks into the audio channels.
#pragma once

#include <cstdint>

class CCallRecord;

// Closes everything of an audio channel; called with the record's lock held.
void CallAudioCloseChannel(std::uint16_t channel);
// Switches the bound channel's coders by the record's state.
void CallAudioUpdate(const CCallRecord& record);
// Copies a call's receive muting into its channel at once.
void CallAudioSetMuted(std::uint16_t channel, bool muted);
