// Steps of the API core whose subsystems are not built yet. Each does no work.
#include "api/Subsystems.h"

void LinkSendDeregistration() {}
void LinkClose() {}
void LinkTask() {}
bool LinkIsConnected() { return false; }
std::uint32_t LinkGetCurrentGateway() { return 0xFFFFFFFF; }
std::int32_t SdsStoresOpen() { return 0; }
void SdsStoresClose() {}
void RegisterReset() {}
void RegisterProcessQueuedMessages() {}
