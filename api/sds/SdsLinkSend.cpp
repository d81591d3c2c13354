// The SDS senders' way to the gateway: the link's SendFrame.
#include "api/link/GatewayLink.h"
#include "api/sds/SdsService.h"

std::int32_t SendSdsFrameOnLink(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return TheGatewayLink().SendFrame(type, payload, length);
}
