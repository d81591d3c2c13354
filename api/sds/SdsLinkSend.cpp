// The SDS senders' way to the gateway. The gateway link is not part of the
// library yet, so there is never a link to send on: every send fails as it
// does while the link is down. With the link this becomes
// TheGatewayLink().SendFrame(type, payload, length).
#include "api/sds/SdsService.h"

std::int32_t SendSdsFrameOnLink(std::uint16_t, const std::uint8_t*, std::uint16_t) { return -1; }
