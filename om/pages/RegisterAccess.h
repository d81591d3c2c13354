// Where the register pages reach the library's register and the part of the
// API state they show it with. Nothing else in the pages names the library's
// objects.
#pragma once

#include <cstdint>

#include "register/RegisterTables.h"

struct OmRegisterState {
    bool downloaded = false;
    std::uint32_t prefixBits = 0;
    std::uint32_t networkBase = 0;
    // The SSI of the own TSI; 0 when the own identity is no TSI.
    std::uint32_t ownSsi = 0;
};

// The API state has a lock of its own: read it before the register's lock,
// never while holding it.
OmRegisterState OmReadRegisterState(CSubscriberRegister& reg);
struct OmContext;
// Puts a change line into the gateway's command queue; false when it is full.
bool OmQueueRegisterCommand(const OmContext& context, const CBoundedString<128>& line);
// The own home organization (own SSI, its record, its profile, that
// profile's home organization). It takes the register lock itself.
bool OmOwnHomeOrganization(CSubscriberRegister& reg, std::uint32_t& organization);

// The register under its read lock, with the state read just before. Writers
// (download records on the link task, the reset after a lost link) wait for
// the lock, so a long walk lets them in between two chunks with Pause. The
// lock is not recursive: never make a second one, nor call an accessor that
// locks the register itself, while one is alive.
class COmRegisterAccess {
public:
    explicit COmRegisterAccess(CSubscriberRegister& reg)
        : m_state(OmReadRegisterState(reg))
        , m_register(reg)
        , m_lock(m_register)
    {
    }
    COmRegisterAccess(const COmRegisterAccess&) = delete;
    COmRegisterAccess& operator=(const COmRegisterAccess&) = delete;

    const CSubscriberRegister& Register() const { return m_register; }
    const OmRegisterState& State() const { return m_state; }
    void Pause()
    {
        m_lock.unlock();
        m_lock.lock();
        ++m_pauses;
    }
    std::uint32_t Pauses() const { return m_pauses; }

private:
    OmRegisterState m_state;
    CSubscriberRegister& m_register;
    CRegisterReadLock m_lock;
    std::uint32_t m_pauses = 0;
};
