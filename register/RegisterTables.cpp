/*
 * Keeps the in-memory subscriber register up to date from gateway messages. A message's 8-byte
 * head gives record type, action and key. A put of exactly head plus one 256-byte record stores
 * that record, a delete of exactly the head removes by key, and any other message is ignored.
 * Organizations and profiles sit in arrays indexed by record number. SSI records live in 10,000
 * slots reached through three direct-mapped indexes, by SSI, user number and IP host. Each layer
 * keeps counts on the one below: profiles count their home and associated organizations, SSIs
 * count their profile, and profile Delete refuses a profile that SSIs still use.
 */
#include "register/RegisterTables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/ApiState.h"
#include "platform/ByteCursor.h"

namespace {

constexpr std::uint16_t kEmptyMarkOffset = 1;

// What a table does with a message: the record of a put, or the key of a
// delete; nothing for any other length or action.
enum class MessageRole { Ignored, Put, Delete };

// Lengths must match exactly. For example, a put of 263 bytes, one short of 8 + 256, is ignored
// rather than read past its data.
MessageRole RoleOf(const RegisterMessage& message)
{
    const std::uint16_t length = message.Length();
    const RegisterMessageHead head = ReadRegisterMessageHead(message);
    if (length == kRegisterPutLength && head.action == static_cast<std::uint8_t>(RegisterAction::Put))
        return MessageRole::Put;
    if (length == kRegisterMessageHeadSize && head.action == static_cast<std::uint8_t>(RegisterAction::Delete))
        return MessageRole::Delete;
    return MessageRole::Ignored;
}

// Only reached for the Put role, so the 256 bytes after the 8-byte head are present.
template <typename Record> Record MessageRecord(const RegisterMessage& message)
{
    return RecordFromBytes<Record>(message.Data() + kRegisterMessageHeadSize);
}

// A put or a delete of a table keyed by record number.
template <typename Record, typename Table> void ApplyTableUpdate(Table& table, const RegisterMessage& message)
{
    // The type byte is not looked at here, and the Put and Delete results are dropped, so a
    // refused record leaves the table as it was.
    switch (RoleOf(message)) {
    case MessageRole::Put:
        table.Put(MessageRecord<Record>(message));
        break;
    case MessageRole::Delete:
        table.Delete(ReadRegisterMessageHead(message).key);
        break;
    case MessageRole::Ignored:
        break;
    }
}

template <std::uint16_t N, typename Field> void SetEmptyText(Field& field)
{
    // Fails the build if N differs from the field's real array size, so the capacity written
    // always matches the storage.
    static_assert(sizeof(field.text) == N);
    field.capacity = N;
    field.length = 0;
}

OrganizationRecord MakeDefaultOrganization()
{
    // Zero-initialized, so inUse is 0: every default record also serves as the free-slot marker
    // that Find and Put test.
    OrganizationRecord record {};
    record.emptyMark = 1;
    SetEmptyText<24>(record.description);
    return record;
}

ProfileRecord MakeDefaultProfile()
{
    ProfileRecord record {};
    record.emptyMark = 1;
    record.groupInactivityTimeout = 5;
    SetEmptyText<24>(record.description);
    return record;
}

SsiRecord MakeDefaultSsi()
{
    SsiRecord record {};
    record.emptyMark = 1;
    record.callTransferTime = 30;
    SetEmptyText<16>(record.groupText);
    SetEmptyText<24>(record.description);
    return record;
}

constexpr std::uint32_t kAssociatedOrganizationsActive = 1u << 2;

} // namespace

RegisterMessageHead ReadRegisterMessageHead(const RegisterMessage& message)
{
    // CByteReader marks a short read as failed instead of reading past Length(), so valid is false
    // for a message under 8 bytes.
    CByteReader in(reinterpret_cast<const std::uint8_t*>(message.Data()), message.Length());
    RegisterMessageHead head;
    head.type = in.GetU8();
    head.action = in.GetU8();
    in.Skip(2);
    head.key = in.GetU32();
    head.valid = !in.Failed();
    return head;
}

// ---- Organizations ----------------------------------------------------------

COrganizationTable::COrganizationTable()
    : m_records(new (std::nothrow) OrganizationRecord[kOrganizationCount])
    , m_homeCount(new (std::nothrow) std::uint32_t[kOrganizationCount])
    , m_associatedCount(new (std::nothrow) std::uint32_t[kOrganizationCount])
{
    // Clear writes through every array, so it runs only when all allocations succeeded.
    if (IsAllocated())
        Clear();
}

const OrganizationRecord& COrganizationTable::DefaultRecord()
{
    // Built once on first use; every Clear, Delete and put of a free record copies this same
    // value.
    static const OrganizationRecord record = MakeDefaultOrganization();
    return record;
}

void COrganizationTable::Clear()
{
    // The organization use counters are zeroed here as well, so after a Clear they only agree with
    // the profile table if the profiles are cleared too, as ClearAll does.
    std::fill_n(m_records.get(), kOrganizationCount, DefaultRecord());
    std::fill_n(m_homeCount.get(), kOrganizationCount, 0u);
    std::fill_n(m_associatedCount.get(), kOrganizationCount, 0u);
    m_count = 0;
}

bool COrganizationTable::Put(const OrganizationRecord& record)
{
    const std::uint32_t number = record.number;
    if (number >= kOrganizationCount)
        return false;
    // For example, a put with inUse 0 into a free slot goes +1 then −1, leaving the count
    // unchanged. The same put into a used slot goes −1, acting as a delete.
    if (m_records[number].inUse == 0)
        ++m_count;
    m_records[number] = record;
    // A put of a record marked free would leave the count one too high.
    if (record.inUse == 0) {
        --m_count;
        m_records[number] = DefaultRecord();
    }
    return true;
}

bool COrganizationTable::Delete(std::uint32_t number)
{
    // Refusing an already free slot keeps repeated deletes from lowering m_count twice. Profiles
    // that name this organization are not checked.
    if (number >= kOrganizationCount || m_records[number].inUse == 0)
        return false;
    --m_count;
    m_records[number] = DefaultRecord();
    return true;
}

const OrganizationRecord* COrganizationTable::Find(std::uint32_t number) const
{
    if (number >= kOrganizationCount || m_records[number].inUse == 0)
        return nullptr;
    return &m_records[number];
}

void COrganizationTable::ApplyUpdate(const RegisterMessage& message)
{
    ApplyTableUpdate<OrganizationRecord>(*this, message);
}

// ---- Profiles ---------------------------------------------------------------

CProfileTable::CProfileTable(COrganizationTable& organizations)
    : m_organizations(organizations)
    , m_records(new (std::nothrow) ProfileRecord[kProfileCount])
    , m_ssiCount(new (std::nothrow) std::uint32_t[kProfileCount])
{
    if (IsAllocated())
        Clear();
}

const ProfileRecord& CProfileTable::DefaultRecord()
{
    static const ProfileRecord record = MakeDefaultProfile();
    return record;
}

void CProfileTable::Clear()
{
    std::fill_n(m_records.get(), kProfileCount, DefaultRecord());
    std::fill_n(m_ssiCount.get(), kProfileCount, 0u);
    m_count = 0;
}

// Moves the organization counters of a stored profile by step (+1 or -1).
// Put has checked every organization number of the record to be below 1,000.
void CProfileTable::CountOrganizations(const ProfileRecord& record, int step)
{
    const std::uint16_t home = record.homeOrganization;
    // The home organization is counted whatever its value, 0 included. Associated entries are
    // counted only when flag bit 2 is set; zero entries are skipped, and a duplicate is counted
    // once per appearance.
    m_organizations.m_homeCount[home] += step;
    if ((record.flags & kAssociatedOrganizationsActive) == 0)
        return;
    for (std::uint16_t organization : record.associatedOrganizations) {
        if (organization != 0)
            m_organizations.m_associatedCount[organization] += step;
    }
}

bool CProfileTable::Put(const ProfileRecord& record)
{
    const std::uint32_t number = record.number;
    // Every organization number is checked before any counter moves, so a refused record changes
    // nothing. The associated list is checked even when its flag is clear.
    if (number >= kProfileCount || record.homeOrganization >= kOrganizationCount)
        return false;
    for (std::uint16_t organization : record.associatedOrganizations) {
        if (organization >= kOrganizationCount)
            return false;
    }
    ProfileRecord& slot = m_records[number];
    // The old record's counts are removed before the new ones are added. For example, changing
    // home from 3 to 7 gives homeCount[3] −1 and homeCount[7] +1.
    if (slot.inUse == 0)
        ++m_count;
    else
        CountOrganizations(slot, -1);
    if (record.inUse == 0) {
        // A record marked free empties the slot; its SSI users keep counting.
        --m_count;
        slot = DefaultRecord();
        return true;
    }
    CountOrganizations(record, +1);
    slot = record;
    return true;
}

bool CProfileTable::Delete(std::uint32_t number)
{
    // A profile still used by any SSI cannot be deleted; its slot and counts stay as they are.
    if (number >= kProfileCount || m_records[number].inUse == 0 || m_ssiCount[number] != 0)
        return false;
    CountOrganizations(m_records[number], -1);
    --m_count;
    m_records[number] = DefaultRecord();
    return true;
}

const ProfileRecord* CProfileTable::Find(std::uint32_t number) const
{
    if (number >= kProfileCount || m_records[number].inUse == 0)
        return nullptr;
    return &m_records[number];
}

void CProfileTable::ApplyUpdate(const RegisterMessage& message)
{
    ApplyTableUpdate<ProfileRecord>(*this, message);
}

// ---- Subscribers ------------------------------------------------------------

CSubscriberTable::CSubscriberTable(CProfileTable& profiles)
    : m_profiles(profiles)
    , m_ssi(new (std::nothrow) SsiRecord[kSubscriberSlots])
    , m_registration(new (std::nothrow) RegistrationRecord[kSubscriberSlots])
    , m_ssiIndex(new (std::nothrow) std::uint16_t[kSsiIndexSize])
    , m_userIndex(new (std::nothrow) std::uint16_t[kUserNumberIndexSize])
    , m_ipIndex(new (std::nothrow) std::uint16_t[kIpHostIndexSize])
{
    if (IsAllocated())
        Clear();
}

const SsiRecord& CSubscriberTable::DefaultRecord()
{
    static const SsiRecord record = MakeDefaultSsi();
    return record;
}

const RegistrationRecord& CSubscriberTable::DefaultRegistration()
{
    // All zero, so its state is 0, which the lookups report as NoRegistration.
    static const RegistrationRecord record {};
    return record;
}

void CSubscriberTable::Clear()
{
    std::fill_n(m_ssi.get(), kSubscriberSlots, DefaultRecord());
    std::fill_n(m_registration.get(), kSubscriberSlots, DefaultRegistration());
    // The flag starts true, so the first Clear, from the constructor, fills all three indexes with
    // kNoSlot.
    if (m_indexesDirty) {
        std::fill_n(m_ssiIndex.get(), kSsiIndexSize, kNoSlot);
        std::fill_n(m_userIndex.get(), kUserNumberIndexSize, kNoSlot);
        std::fill_n(m_ipIndex.get(), kIpHostIndexSize, kNoSlot);
        m_indexesDirty = false;
    }
    m_counters = SubscriberCounters {};
    m_searchStart = 0;
}

int CSubscriberTable::SlotOfSsi(std::uint32_t ssi) const
{
    if (!IsSsiInRange(ssi))
        return kNone;
    // An index entry is trusted only when the slot it names is in use and holds this very key.
    // kNoSlot (0xFFFF) fails the first test because it is at least 10,000.
    const std::uint16_t slot = m_ssiIndex[ssi];
    if (slot >= kSubscriberSlots || m_ssi[slot].inUse == 0 || m_ssi[slot].ssi != ssi)
        return kNone;
    return slot;
}

int CSubscriberTable::SlotOfUserNumber(std::uint32_t number) const
{
    if (!IsUserNumberInRange(number))
        return kNone;
    const std::uint16_t slot = m_userIndex[number];
    if (slot >= kSubscriberSlots || m_ssi[slot].inUse == 0 || m_ssi[slot].userNumber != number)
        return kNone;
    return slot;
}

int CSubscriberTable::SlotOfIpHost(std::uint32_t host) const
{
    if (!IsIpHostInRange(host))
        return kNone;
    const std::uint16_t slot = m_ipIndex[host];
    if (slot >= kSubscriberSlots || m_ssi[slot].inUse == 0 || m_ssi[slot].ipHost != host)
        return kNone;
    return slot;
}

std::uint32_t* CSubscriberTable::KindCounter(std::uint8_t kind)
{
    switch (kind) {
    case SSI_KIND_MOBILE:
        return &m_counters.mobile;
    case SSI_KIND_GROUP:
        return &m_counters.group;
    case SSI_KIND_APPLICATION:
        return &m_counters.application;
    case SSI_KIND_DIAL_IN:
        return &m_counters.dialIn;
    case SSI_KIND_EMERGENCY:
        return &m_counters.emergency;
    default:
        return nullptr;
    }
}

void CSubscriberTable::CountType(std::uint8_t kind, int step)
{
    // byKind moves for every kind, while a per-kind counter moves only for the five known kinds.
    m_counters.byKind += step;
    if (std::uint32_t* counter = KindCounter(kind))
        *counter += step;
}

int CSubscriberTable::FindFreeSlot()
{
    // Round-robin search from after the last slot handed out. For example, if start is 9999 and
    // that slot is free, it returns 9999 and the next search starts at 0.
    for (std::uint32_t n = 0; n < kSubscriberSlots; ++n) {
        const std::uint32_t slot = (m_searchStart + n) % kSubscriberSlots;
        if (m_ssi[slot].inUse == 0) {
            m_searchStart = (slot + 1) % kSubscriberSlots;
            return static_cast<int>(slot);
        }
    }
    return kNone;
}

int CSubscriberTable::Insert(std::uint32_t ssi, std::uint8_t kind)
{
    // Callers have checked the SSI's range, since it indexes m_ssiIndex directly. The fresh slot
    // starts with user number and IP host 0, so no secondary index points at it yet.
    const int slot = FindFreeSlot();
    if (slot == kNone)
        return kNone;
    SsiRecord& record = m_ssi[slot];
    record = DefaultRecord();
    m_registration[slot] = DefaultRegistration();
    record.inUse = 1;
    record.ssi = ssi;
    record.kind = kind;
    m_registration[slot].ssi = ssi;
    m_ssiIndex[ssi] = static_cast<std::uint16_t>(slot);
    m_indexesDirty = true;
    ++m_counters.ssiRecords;
    CountType(kind, +1);
    return slot;
}

// The user number or IP host of one SSI moves to key: an SSI that held the
// key loses it, the old key leaves the index and the new one enters it.
template <typename Key>
void CSubscriberTable::MoveSecondaryKey(std::uint32_t slot, std::uint32_t key, std::uint16_t* index,
    std::uint32_t& count, bool (*inRange)(std::uint32_t), int (CSubscriberTable::*slotOf)(std::uint32_t) const,
    Key field)
{
    SsiRecord& record = m_ssi[slot];
    // Worked case: SSI A in slot 5 holds user number 42, and a put gives 42 to slot 9. A's field
    // becomes 0 and index[42] is cleared (count −1). Slot 9's old number 0 is out of range, so
    // nothing is removed. Then 42 maps to slot 9 (count +1), leaving the count unchanged.
    const std::uint32_t old = field.Get(record);
    if (key == old)
        return;
    if (inRange(key)) {
        const int holder = (this->*slotOf)(key);
        if (holder != kNone && static_cast<std::uint32_t>(holder) != slot) {
            field.Set(m_ssi[holder], 0);
            index[key] = kNoSlot;
            --count;
        }
    }
    // The old key leaves the index only if the index still points at this slot; a key already
    // taken away by another SSI is left alone.
    if ((this->*slotOf)(old) == static_cast<int>(slot)) {
        index[old] = kNoSlot;
        --count;
    }
    // An out-of-range key is still stored in the record but gets no index entry and no count, so
    // lookups by it find nothing.
    field.Set(record, key);
    if (inRange(key)) {
        index[key] = static_cast<std::uint16_t>(slot);
        m_indexesDirty = true;
        ++count;
    }
}

namespace {

// Packed fields are read and written by value.
struct UserNumberField {
    static std::uint32_t Get(const SsiRecord& r) { return r.userNumber; }
    static void Set(SsiRecord& r, std::uint32_t v) { r.userNumber = v; }
};
struct IpHostField {
    static std::uint32_t Get(const SsiRecord& r) { return r.ipHost; }
    static void Set(SsiRecord& r, std::uint32_t v) { r.ipHost = v; }
};

// Plain functions, so their addresses can be passed as the inRange function pointer.
bool UserNumberInRange(std::uint32_t number)
{
    return IsUserNumberInRange(number);
}
bool IpHostInRange(std::uint32_t host)
{
    return IsIpHostInRange(host);
}

} // namespace

void CSubscriberTable::SetUserNumber(std::uint32_t slot, std::uint32_t number)
{
    MoveSecondaryKey(slot, number, m_userIndex.get(), m_counters.userNumbers, &UserNumberInRange,
        &CSubscriberTable::SlotOfUserNumber, UserNumberField {});
}

void CSubscriberTable::SetIpHost(std::uint32_t slot, std::uint32_t host)
{
    MoveSecondaryKey(slot, host, m_ipIndex.get(), m_counters.ipHosts, &IpHostInRange, &CSubscriberTable::SlotOfIpHost,
        IpHostField {});
}

bool CSubscriberTable::Put(const SsiRecord& record)
{
    const std::uint32_t ssi = record.ssi;
    const std::uint32_t profile = record.profile;
    // An SSI can only be stored under a profile that is already stored, so profiles must arrive
    // before their SSIs.
    if (!IsSsiInRange(ssi) || !IsValidSsiKind(record.kind) || m_profiles.Find(profile) == nullptr)
        return false;

    int slot = SlotOfSsi(ssi);
    if (slot != kNone) {
        // An unchanged record returns at once, so every counter stays untouched.
        if (SameRecord(m_ssi[slot], record))
            return true;
        // A kind change removes the SSI and inserts it afresh, so the per-kind counters move from
        // the old kind to the new one.
        if (m_ssi[slot].kind != record.kind) {
            Delete(ssi);
            slot = kNone;
        }
    }
    // A new SSI in a full table is refused before it takes anything away.
    if (slot == kNone && m_counters.ssiRecords >= kSubscriberSlots)
        return false;

    // After the full-table check Insert should always find a slot; its kNone result is still
    // handled.
    const bool inPlace = slot != kNone;
    if (!inPlace) {
        slot = Insert(ssi, record.kind);
        if (slot == kNone)
            return false;
    }
    // Taking a user number or host part away from its old holder happens in
    // SetUserNumber and SetIpHost.
    SetUserNumber(slot, record.userNumber);
    SetIpHost(slot, record.ipHost);
    // The old profile loses one user and the new one gains one. Staying in the same profile nets
    // zero.
    if (inPlace) {
        const std::uint32_t oldProfile = m_ssi[slot].profile;
        if (oldProfile < kProfileCount && m_profiles.m_ssiCount[oldProfile] > 0)
            --m_profiles.m_ssiCount[oldProfile];
    }
    ++m_profiles.m_ssiCount[profile];
    m_ssi[slot] = record;
    // A record that arrived with inUse 0 is still stored as in use; removal goes through Delete.
    m_ssi[slot].inUse = 1;
    return true;
}

bool CSubscriberTable::Delete(std::uint32_t ssi)
{
    // A free index entry ends early. A stale entry is cleared on the next line even when the slot
    // no longer holds this SSI.
    if (!IsSsiInRange(ssi) || m_ssiIndex[ssi] == kNoSlot)
        return false;
    const int slot = SlotOfSsi(ssi);
    m_ssiIndex[ssi] = kNoSlot;
    if (slot == kNone)
        return false;
    SsiRecord& record = m_ssi[slot];
    // Counters and secondary keys are undone before the record is reset, because SetUserNumber and
    // SetIpHost read the old keys from it.
    CountType(record.kind, -1);
    SetUserNumber(slot, 0);
    SetIpHost(slot, 0);
    const std::uint32_t profile = record.profile;
    if (profile < kProfileCount && m_profiles.m_ssiCount[profile] > 0)
        --m_profiles.m_ssiCount[profile];
    record = DefaultRecord();
    --m_counters.ssiRecords;
    return true;
}

bool CSubscriberTable::PutRegistration(const RegistrationRecord& record)
{
    // A registration is kept only for an SSI that is already stored. It is rewritten only when its
    // bytes differ.
    const int slot = SlotOfSsi(record.ssi);
    if (slot == kNone)
        return false;
    if (!SameRecord(m_registration[slot], record))
        m_registration[slot] = record;
    return true;
}

void CSubscriberTable::ApplyUpdate(const RegisterMessage& message)
{
    const MessageRole role = RoleOf(message);
    if (role == MessageRole::Ignored)
        return;
    // Registration deletes and every other record type are ignored here.
    switch (static_cast<RegisterRecordType>(ReadRegisterMessageHead(message).type)) {
    case RegisterRecordType::Ssi:
        if (role == MessageRole::Put)
            Put(MessageRecord<SsiRecord>(message));
        else
            Delete(ReadRegisterMessageHead(message).key);
        break;
    case RegisterRecordType::Registration:
        if (role == MessageRole::Put)
            PutRegistration(MessageRecord<RegistrationRecord>(message));
        break;
    default:
        break;
    }
}

bool CSubscriberRegister::OwnSsi(std::uint32_t& ssi)
{
    // Reads the API state, so it is called before taking the register lock.
    const TetraAddress own = m_state.GetOwnTsi();
    if (own.kind != TETRA_ADDRESS_TSI)
        return false;
    ssi = own.u.tsi.ssi;
    return true;
}

bool CSubscriberRegister::OwnHomeOrganization(std::uint32_t& organization)
{
    // The own SSI is fetched before the lock below, keeping the API state's lock outside the
    // register lock.
    std::uint32_t ownSsi = 0;
    if (!OwnSsi(ownSsi))
        return false;
    CSubscriberRegister& reg = *this;
    CRegisterReadLock lock(reg);
    const int slot = reg.subscribers.SlotOfSsi(ownSsi);
    if (slot == CSubscriberTable::kNone)
        return false;
    // Every step of the chain must be stored: SSI, then its profile, then that profile's home
    // organization. A missing link gives false.
    const ProfileRecord* profile = reg.profiles.Find(reg.subscribers.Slot(slot).profile);
    if (profile == nullptr)
        return false;
    const std::uint32_t home = profile->homeOrganization;
    if (reg.organizations.Find(home) == nullptr)
        return false;
    organization = home;
    return true;
}
