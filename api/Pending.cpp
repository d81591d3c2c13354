// Steps of the API core whose subsystems are not built yet. Each does no work.
#include "api/Subsystems.h"

void ApiStateSetOwnIdentityUnknown() {}
void ApiStateReset() {}
void LinkCopyConfiguration() {}
void LinkClearWorkingCopy() {}
void LinkSendDeregistration() {}
void LinkClose() {}
void LinkTask() {}
void RegisterReset() {}
void RegisterProcessQueuedMessages() {}
