// The SDS senders' way to the gateway: the link's SendFrame. A build without
// the gateway link has no link to send on, and every send fails as it does
// while the link is down.
#include "api/sds/SdsService.h"

#if __has_include("api/link/GatewayLink.h")
#include "api/link/GatewayLink.h"

std::int32_t SendSdsFrameOnLink(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return TheGatewayLink().SendFrame(type, payload, length);
}
#else
std::int32_t SendSdsFrameOnLink(std::uint16_t, const std::uint8_t*, std::uint16_t) { return -1; }
#endif
