// The library's copy of the subscriber register: organizations, profiles,
// SSIs with their registrations, the three look-up indexes and the counters.
// The tables themselves take no lock; CSubscriberRegister holds the one lock
// under which they are read and written (see there).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "register/RegisterRecords.h"
#include "textlib/BoundedString.h"

// The data of a register message: type, action, two unused bytes, u32 key,
// then (puts only) the 256-byte record.
using RegisterMessage = CBoundedString<380>;
constexpr std::uint16_t kRegisterMessageHeadSize = 8;
constexpr std::uint16_t kRegisterPutLength = kRegisterMessageHeadSize + kRecordSize;

struct RegisterMessageHead {
    std::uint8_t type = 0;
    std::uint8_t action = 0;
    std::uint32_t key = 0;
    bool valid = false; // false: shorter than the head
};
RegisterMessageHead ReadRegisterMessageHead(const RegisterMessage& message);

class COrganizationTable {
public:
    // The tables are allocated without throwing: check IsAllocated.
    COrganizationTable();
    bool IsAllocated() const { return m_records && m_homeCount && m_associatedCount; }

    void Clear();
    bool Put(const OrganizationRecord& record);
    bool Delete(std::uint32_t number);
    void ApplyUpdate(const RegisterMessage& message);

    // nullptr for a number out of range or a free slot.
    const OrganizationRecord* Find(std::uint32_t number) const;
    const OrganizationRecord& Slot(std::uint32_t number) const { return m_records[number]; }
    std::uint32_t Count() const { return m_count; }
    std::uint32_t HomeProfiles(std::uint32_t number) const { return m_homeCount[number]; }
    std::uint32_t AssociatedProfiles(std::uint32_t number) const { return m_associatedCount[number]; }

    static const OrganizationRecord& DefaultRecord();

private:
    friend class CProfileTable;

    std::unique_ptr<OrganizationRecord[]> m_records;
    std::unique_ptr<std::uint32_t[]> m_homeCount;
    std::unique_ptr<std::uint32_t[]> m_associatedCount;
    std::uint32_t m_count = 0;
};

class CProfileTable {
public:
    explicit CProfileTable(COrganizationTable& organizations);
    bool IsAllocated() const { return m_records && m_ssiCount; }

    void Clear();
    bool Put(const ProfileRecord& record);
    bool Delete(std::uint32_t number);
    void ApplyUpdate(const RegisterMessage& message);

    const ProfileRecord* Find(std::uint32_t number) const;
    const ProfileRecord& Slot(std::uint32_t number) const { return m_records[number]; }
    std::uint32_t Count() const { return m_count; }
    std::uint32_t SsiUsers(std::uint32_t number) const { return m_ssiCount[number]; }

    static const ProfileRecord& DefaultRecord();

private:
    friend class CSubscriberTable;

    void CountOrganizations(const ProfileRecord& record, int step);

    COrganizationTable& m_organizations;
    std::unique_ptr<ProfileRecord[]> m_records;
    std::unique_ptr<std::uint32_t[]> m_ssiCount;
    std::uint32_t m_count = 0;
};

struct SubscriberCounters {
    std::uint32_t ssiRecords = 0;
    std::uint32_t byKind = 0;
    std::uint32_t mobile = 0;
    std::uint32_t group = 0;
    std::uint32_t application = 0;
    std::uint32_t dialIn = 0;
    std::uint32_t emergency = 0;
    std::uint32_t userNumbers = 0;
    std::uint32_t ipHosts = 0;

    bool operator==(const SubscriberCounters&) const = default;
};

class CSubscriberTable {
public:
    static constexpr std::uint16_t kNoSlot = 0xFFFF;
    static constexpr int kNone = -1;

    explicit CSubscriberTable(CProfileTable& profiles);
    bool IsAllocated() const { return m_ssi && m_registration && m_ssiIndex && m_userIndex && m_ipIndex; }

    void Clear();
    bool Put(const SsiRecord& record);
    bool Delete(std::uint32_t ssi);
    bool PutRegistration(const RegistrationRecord& record);
    void ApplyUpdate(const RegisterMessage& message);

    // Slot of a key, or kNone; a key out of range never reaches an index.
    int SlotOfSsi(std::uint32_t ssi) const;
    int SlotOfUserNumber(std::uint32_t number) const;
    int SlotOfIpHost(std::uint32_t host) const;

    const SsiRecord& Slot(std::uint32_t slot) const { return m_ssi[slot]; }
    const RegistrationRecord& Registration(std::uint32_t slot) const { return m_registration[slot]; }
    const SubscriberCounters& Counters() const { return m_counters; }
    // The three indexes whole, for the terminal's consistency walk.
    const std::uint16_t* SsiIndex() const { return m_ssiIndex.get(); }
    const std::uint16_t* UserNumberIndex() const { return m_userIndex.get(); }
    const std::uint16_t* IpHostIndex() const { return m_ipIndex.get(); }

    static const SsiRecord& DefaultRecord();
    static const RegistrationRecord& DefaultRegistration();

    // Bytes the tables and indexes take.
    static constexpr std::size_t kMemoryBytes = kSubscriberSlots * 2 * kRecordSize
        + (std::size_t { kSsiIndexSize } + kUserNumberIndexSize + kIpHostIndexSize) * sizeof(std::uint16_t);

private:
    int FindFreeSlot();
    int Insert(std::uint32_t ssi, std::uint8_t kind);
    void SetUserNumber(std::uint32_t slot, std::uint32_t number);
    void SetIpHost(std::uint32_t slot, std::uint32_t host);
    template <typename Key>
    void MoveSecondaryKey(std::uint32_t slot, std::uint32_t key, std::uint16_t* index, std::uint32_t& count,
        bool (*inRange)(std::uint32_t), int (CSubscriberTable::*slotOf)(std::uint32_t) const, Key field);
    void CountType(std::uint8_t kind, int step);
    std::uint32_t* KindCounter(std::uint8_t kind);

    CProfileTable& m_profiles;
    std::unique_ptr<SsiRecord[]> m_ssi;
    std::unique_ptr<RegistrationRecord[]> m_registration;
    std::unique_ptr<std::uint16_t[]> m_ssiIndex;
    std::unique_ptr<std::uint16_t[]> m_userIndex;
    std::unique_ptr<std::uint16_t[]> m_ipIndex;
    SubscriberCounters m_counters;
    std::uint32_t m_searchStart = 0;
    // Set when an index was written since the last clear, so that clearing an
    // empty register does not sweep 54 MB again.
    bool m_indexesDirty = true;
};

// The three tables and their lock. Writers (download records on the link
// task, updates on the low-priority task, the reset) take it exclusively;
// accessors, pages and window wrappers take it shared and copy records out.
// Lock order: no other lock is ever held together with this one. The API
// state (the downloaded flag, the network prefix bits and base address, the
// own SSI) has a lock of its own, so the register reads it before it takes
// its lock, never while it holds it.
class CApiState;

class CSubscriberRegister {
public:
    explicit CSubscriberRegister(CApiState& state)
        : profiles(organizations)
        , subscribers(profiles)
        , m_state(state)
    {
    }

    COrganizationTable organizations;
    CProfileTable profiles;
    CSubscriberTable subscribers;

    // False when any table's memory could not be had.
    bool IsAllocated() const
    {
        return organizations.IsAllocated() && profiles.IsAllocated() && subscribers.IsAllocated();
    }
    std::shared_mutex& Lock() { return m_lock; }
    CApiState& State() { return m_state; }
    // False when the own identity is not a TSI.
    bool OwnSsi(std::uint32_t& ssi);
    // The own home organization: the own SSI's record, its profile, that
    // profile's home organization, each stored. It takes the lock itself.
    bool OwnHomeOrganization(std::uint32_t& organization);
    void ClearAll()
    {
        subscribers.Clear();
        profiles.Clear();
        organizations.Clear();
    }

private:
    std::shared_mutex m_lock;
    CApiState& m_state;
};

// The register's lock, shared or exclusive, on the register it is given.
class CRegisterReadLock : public std::shared_lock<std::shared_mutex> {
public:
    explicit CRegisterReadLock(CSubscriberRegister& reg)
        : std::shared_lock<std::shared_mutex>(reg.Lock())
    {
    }
};
class CRegisterWriteLock : public std::unique_lock<std::shared_mutex> {
public:
    explicit CRegisterWriteLock(CSubscriberRegister& reg)
        : std::unique_lock<std::shared_mutex>(reg.Lock())
    {
    }
};
