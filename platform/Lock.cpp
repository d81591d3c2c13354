#include "platform/Lock.h"

#include <pthread.h>

#include <cstdlib>

namespace {

static_assert(sizeof(pthread_mutex_t) <= 40 && alignof(pthread_mutex_t) <= 8);

pthread_mutex_t* Native(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

} // namespace

CCriticalSection::CCriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(Native(m_mutex), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(Native(m_mutex));
}

void CCriticalSection::Lock()
{
    // Fails only on a broken lock (a thread that died holding it, too many
    // re-entries): going on would corrupt the record it guards.
    if (pthread_mutex_lock(Native(m_mutex)) != 0)
        std::abort();
}

void CCriticalSection::Unlock()
{
    pthread_mutex_unlock(Native(m_mutex));
}

bool CCriticalSection::TryLock()
{
    return pthread_mutex_trylock(Native(m_mutex)) == 0;
}
