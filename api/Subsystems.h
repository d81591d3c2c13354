// The calls by which start-up, shut-down and the three tasks reach the other
// subsystems. Each is defined by the subsystem that owns it; until a
// subsystem is built its calls are empty and say so where they are defined.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

// Terminal.
// A command line for the gateway with its SSI PIN codes and security key
// fields replaced by the PIN mask, as the last-command page may show it.
CBoundedString<128> OmMaskCommandSecrets(const CBoundedString<128>& line);

// API state, configuration and gateway link.
void LinkCopyConfiguration();
void LinkClearWorkingCopy();
void LinkSendDeregistration();
void LinkClose();
void LinkTask();

// Voice socket, bound after each TCP connect to the link's local address.
std::int32_t VoiceSocketBind(std::uint32_t address, std::uint16_t port);
void VoiceSocketGetLocalAddress(std::uint32_t& address, std::uint16_t& port);
void VoiceSocketSetPeer(std::uint32_t address, std::uint16_t port);

// Audio: false from CheckCpuFeatures when the speech codec cannot run.
bool CheckCpuFeatures();
bool AudioChannelsAllocate();
void AudioChannelsFree();
void AudioSetStreamInPacing(std::uint32_t msTick);
void VoiceSocketClose();
void AudioTask();
