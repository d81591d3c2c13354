// The opening of the two stores at start-up and their closing at shut-down.
#include "sds/SdsService.h"
#include "sds/SdsStore.h"

bool CSdsService::OpenStores()
{
    {
        CLockGuard guard(m_inbox.Lock());
        if (m_inbox.Open() != SdsStoreResult::Ok)
            return false;
    }
    CLockGuard guard(m_outbox.Lock());
    return m_outbox.Open() == SdsStoreResult::Ok;
}

// The outbox first, the reverse of the opening. A store whose flush fails
// keeps its writes in the journal, for the next opening to replay.
void CSdsService::CloseStores()
{
    {
        CLockGuard guard(m_outbox.Lock());
        static_cast<void>(m_outbox.Close());
    }
    CLockGuard guard(m_inbox.Lock());
    static_cast<void>(m_inbox.Close());
}
