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

// API state.
void ApiStateSetOwnIdentityUnknown();
void ApiStateReset();

// SDS stores: 0, or -3 when either file cannot be opened or created.
std::int32_t SdsStoresOpen();
void SdsStoresClose();

// Subscriber register.
void RegisterReset();
void RegisterProcessQueuedMessages();
// One received register data message (its payload after the frame header):
// the kind byte that the acknowledgement carries, or -1 when there is none.
std::int32_t RegisterOnGatewayMessage(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length);
// The reload request: true once per request, which it clears.
bool RegisterTakeReloadRequest();
// The oldest queued terminal command line for the gateway.
bool OmCommandQueueGet(CBoundedString<128>& line);
