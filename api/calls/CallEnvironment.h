// What the call records and command records need from the rest of the
// library: the link, the granted audio channels and the audio channels
// themselves (the own identity comes from the API state). The library installs its own; tests install a
// fake that records the messages.
#pragma once

#include <cstdint>

#include "api/KorvaldenApi.h"

class CCallRecord;

class ICallEnvironment {
public:
    virtual ~ICallEnvironment() = default;
    virtual bool IsConnected() = 0;
    // One whole gateway message; false when it could not be sent.
    virtual bool Send(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) = 0;
    virtual std::uint16_t GrantedChannelCount() = 0;
    // The audio channel assignment (voice reference 0 frees the channel).
    virtual bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel) = 0;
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
