// What the gateway link calls: the handler of received register data
// messages, and the link task's take of the next OM command line.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

constexpr std::uint16_t kRegisterDataMessageType = 78;

// One received register data message (its payload after the frame header).
// Download records are applied at once, the download-complete mark is set,
// update records are queued for the low-priority task; a record that claims
// more bytes than the payload holds is damaged and not applied. Returns the
// kind byte that the acknowledgement carries (every message is answered),
// or -1 when the payload is empty or the type is not the register data
// message (nothing to acknowledge).
std::int32_t RegisterOnGatewayMessage(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length);

// The oldest queued OM command line; false when none waits. The link task
// calls it at most once per pass and only after the handshake.
bool RegisterTakeOmCommand(CBoundedString<128>& line);

// The steps of a register data message.
void RegisterApplyDownloadRecord(const CBoundedString<380>& message);
void RegisterSetDownloadComplete();
void RegisterQueueUpdate(const CBoundedString<380>& message);
// The register reload request of the terminal and the window: true once per
// request, which it clears.
bool RegisterTakeReloadRequest();
bool OmCommandQueueGet(CBoundedString<128>& line);
