// The two global stores and their opening at start-up and closing at
// shut-down.
#include "api/Subsystems.h"
#include "api/sds/SdsStore.h"

std::int32_t SdsStoresOpen()
{
    {
        CLockGuard guard(TheSdsInbox().Lock());
        if (TheSdsInbox().Open() != 0)
            return -3;
    }
    CLockGuard guard(TheSdsOutbox().Lock());
    return TheSdsOutbox().Open() != 0 ? -3 : 0;
}

// The outbox first, the reverse of the opening.
void SdsStoresClose()
{
    {
        CLockGuard guard(TheSdsOutbox().Lock());
        TheSdsOutbox().Close();
    }
    CLockGuard guard(TheSdsInbox().Lock());
    TheSdsInbox().Close();
}
