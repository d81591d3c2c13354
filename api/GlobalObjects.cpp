#include "api/Startup.h"

#include "api/ApiConfig.h"
#include "api/ApiState.h"
#include "api/GatewayRouter.h"
#include "api/GatewayStatus.h"
#include "api/LinkWorkingCopy.h"
#include "api/Scheduler.h"
#include "api/calls/CallRecord.h"
#include "api/calls/CommandRecord.h"
#include "api/link/GatewayLink.h"
#include "api/register/RegisterDownload.h"
#include "api/register/RegisterTables.h"
#include "api/sds/SdsStore.h"

void BuildGlobalObjects()
{
    // In the library's order of its global objects; the ones the link and
    // the scheduler use follow.
    TheSdsInbox();
    TheSdsOutbox();
    TheGatewayLink();
    TheCallTables();
    TheDgnaCommand();
    TheEnableDisableCommand();
    TheApiState();
    TheApiConfig();
    TheRegister();
    TheRegisterDownload();
    TheGatewayStatus();
    TheLinkWorkingCopy();
    TheScheduler();
    LibraryGatewayRouter();
}
