// Steps of the API core whose subsystems are not built yet. Each does no work.
#include "api/Subsystems.h"

void LinkSendDeregistration() {}
void LinkClose() {}
void LinkTask() {}
bool LinkIsConnected() { return false; }
std::uint32_t LinkGetCurrentGateway() { return 0xFFFFFFFF; }
void RegisterReset() {}
void RegisterProcessQueuedMessages() {}
