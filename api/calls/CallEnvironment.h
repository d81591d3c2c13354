// What the call records need from the rest of the library beside the
// gateway sender: the granted audio channels and the audio channels
// themselves (the own identity comes from the API state). The library
// installs its own; tests install a fake.
#pragma once

#include <cstdint>

#include "api/KorvaldenApi.h"

class CCallRecord;

class ICallEnvironment {
public:
    virtual ~ICallEnvironment() = default;
    virtual std::uint16_t GrantedChannelCount() = 0;
    // Closes everything of an audio channel; called with the record's lock held.
    virtual void CloseAudioChannel(std::uint16_t channel) = 0;
    // Switches the bound channel's coders by the record's state.
    virtual void UpdateAudio(const CCallRecord& record) = 0;
    // Copies the call's receive muting into its audio channel.
    virtual void SetAudioMuted(std::uint16_t channel, bool muted) = 0;
};

ICallEnvironment& CallEnvironment();
// Replaces the environment (nullptr restores the library's own).
void SetCallEnvironment(ICallEnvironment* environment);
