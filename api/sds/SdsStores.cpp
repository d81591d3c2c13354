// The two global stores and their opening at start-up and closing at
// shut-down.
#include "api/Subsystems.h"
#include "api/sds/SdsStore.h"

std::int32_t SdsStoresOpen()
{
    {
        CLockGuard guard(TheSdsInbox().Lock());
        if (TheSdsInbox().Open() != SdsStoreResult::Ok)
            return -3;
    }
    CLockGuard guard(TheSdsOutbox().Lock());
    return TheSdsOutbox().Open() != SdsStoreResult::Ok ? -3 : 0;
}

// The outbox first, the reverse of the opening. A store whose flush fails
// keeps its writes in the journal, for the next opening to replay.
void SdsStoresClose()
{
    {
        CLockGuard guard(TheSdsOutbox().Lock());
        static_cast<void>(TheSdsOutbox().Close());
    }
    CLockGuard guard(TheSdsInbox().Lock());
    static_cast<void>(TheSdsInbox().Close());
}
