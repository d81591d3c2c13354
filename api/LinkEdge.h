// The library's side of the gateway link's ports: the events it gives the
// link, and the sender through which calls, SDS, the connection exports and
// the terminal reach the gateway.
#pragma once

#include "api/link/GatewayPorts.h"

// The library's link, or the sender a test put in its place.
IGatewaySender& TheGatewaySender();
// Replaces the link as the sender (nullptr restores it).
void SetGatewaySender(IGatewaySender* sender);
