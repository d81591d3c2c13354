#pragma once

#include <cstdint>

// The gateway call id of an API call for the audio exports: -2 for a handle
// outside 1 to 255, -1 for a free record or an ended call; otherwise the id
// is written and the result is 1 for an outgoing set-up without an id yet.
std::int32_t GetActiveCallId(std::int32_t handle, std::uint16_t* callId);
