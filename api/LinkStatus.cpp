/*
 * Answers link status through a swappable atomic pointer. It defaults to an adapter that forwards
 * to the link functions. Passing nullptr to SetLinkStatus reinstalls that default, so the pointer
 * is never null.
 */
#include "api/LinkStatus.h"

#include <atomic>

#include "api/Subsystems.h"

namespace {

class CGatewayLinkStatus final : public ILinkStatus {
public:
    bool IsConnected() override { return LinkIsConnected(); }
    std::uint32_t CurrentGateway() override { return LinkGetCurrentGateway(); }
};

CGatewayLinkStatus g_gatewayLinkStatus;
std::atomic<ILinkStatus*> g_linkStatus { &g_gatewayLinkStatus };

} // namespace

ILinkStatus& TheLinkStatus()
{
    return *g_linkStatus.load(std::memory_order_acquire);
}

void SetLinkStatus(ILinkStatus* status)
{
    g_linkStatus.store(status ? status : &g_gatewayLinkStatus, std::memory_order_release);
}
