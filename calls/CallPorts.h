// What the call records need of the audio channels, handed to the call tables
// (the audio subsystem implements it; tests hand a fake). Every member is
// called with the record's lock held: lock order record, then channel.
#pragma once

#include <cstdint>

// Which way a call's speech flows on its audio channel, by the call's state.
struct CallSpeech {
    bool sending = false;
    bool receiving = false;
    // The call's receive muting goes to the channel too (whenever receiving).
    bool copyMuted = false;
    bool muted = false;
};

class ICallAudio {
public:
    // Closes everything of a channel, whatever the grant is now: a channel
    // bound under a larger grant still closes.
    virtual void CloseChannel(std::uint16_t channel) = 0;
    // Switches a usable channel's coders (a channel beyond the grant is left).
    virtual void UpdateChannel(std::uint16_t channel, const CallSpeech& speech) = 0;
    // Copies a call's receive muting into its usable channel at once.
    virtual void SetChannelMuted(std::uint16_t channel, bool muted) = 0;

protected:
    ~ICallAudio() = default;
};
