/*
 * Answers the register's read-only queries. Each lookup checks that the register is downloaded and
 * that its key is in range. It then finds the record through the organization or profile table, or
 * through one of the subscriber table's SSI, user-number or IP-host indexes, and hands back a
 * copy. Organization and SSI records leave with their stored IP host parts combined with the
 * network base address. Use counts come from counters that the tables keep while they apply puts
 * and deletes.
 */
#include "register/RegisterLookups.h"

#include "core/ApiState.h"

namespace {

// A stored host part of 0 means no address and stays 0. Any other host is ORed with the base. For
// example, host 0x12345 under base 0x0A000000 gives 0x0A012345.
std::uint32_t WithBase(std::uint32_t host, std::uint32_t base)
{
    return host != 0 ? (host | base) : 0;
}

} // namespace

// Each accessor reads what it needs of the API state first (the state's lock
// is never taken under the register lock), copies the record out under the
// shared lock, and writes the caller's memory after releasing it.

RegisterLookupResult RegisterGetOrganizationRecord(
    CSubscriberRegister& reg, std::uint32_t number, OrganizationRecord* out)
{
    // The downloaded check comes before the argument checks, so a bad key on an undownloaded
    // register reports NotDownloaded.
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (number >= kOrganizationCount || out == nullptr)
        return RegisterLookupResult::BadArgument;
    // The base is read before the lock is taken, because the API state's lock is never taken under
    // the register lock.
    const std::uint32_t base = reg.State().GetNetworkBaseAddress();
    OrganizationRecord copy;
    {
        CRegisterReadLock lock(reg);
        const OrganizationRecord* record = reg.organizations.Find(number);
        if (record == nullptr)
            return RegisterLookupResult::NotStored;
        copy = *record;
    }
    // Both ends of the organization's address range get the base, and an absent end (0) stays 0.
    copy.ipHostLow = WithBase(copy.ipHostLow, base);
    copy.ipHostHigh = WithBase(copy.ipHostHigh, base);
    *out = copy;
    return RegisterLookupResult::Ok;
}

// Profile records carry no address fields, so nothing is read from the API state here.
RegisterLookupResult RegisterGetProfileRecord(CSubscriberRegister& reg, std::uint32_t number, ProfileRecord* out)
{
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (number >= kProfileCount || out == nullptr)
        return RegisterLookupResult::BadArgument;
    ProfileRecord copy;
    {
        CRegisterReadLock lock(reg);
        const ProfileRecord* record = reg.profiles.Find(number);
        if (record == nullptr)
            return RegisterLookupResult::NotStored;
        copy = *record;
    }
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiRecord(CSubscriberRegister& reg, std::uint32_t ssi, SsiRecord* out)
{
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsSsiInRange(ssi) || out == nullptr)
        return RegisterLookupResult::BadArgument;
    const std::uint32_t base = reg.State().GetNetworkBaseAddress();
    SsiRecord copy;
    {
        CRegisterReadLock lock(reg);
        const int slot = reg.subscribers.SlotOfSsi(ssi);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        // The whole 256-byte SSI record is copied while the shared lock still keeps the slot from
        // being rewritten.
        copy = reg.subscribers.Slot(slot);
    }
    copy.ipHost = WithBase(copy.ipHost, base);
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetRegistrationRecord(CSubscriberRegister& reg, std::uint32_t ssi, RegistrationRecord* out)
{
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsSsiInRange(ssi) || out == nullptr)
        return RegisterLookupResult::BadArgument;
    RegistrationRecord copy;
    {
        CRegisterReadLock lock(reg);
        const int slot = reg.subscribers.SlotOfSsi(ssi);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        copy = reg.subscribers.Registration(slot);
    }
    // A registration state of 0 is the zeroed default that Insert gives every new SSI slot. It
    // stays 0 until a registration put arrives, so this is told apart from a missing SSI.
    if (copy.state == 0)
        return RegisterLookupResult::NoRegistration;
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiFromUserNo(CSubscriberRegister& reg, std::uint32_t number, std::uint32_t* ssi)
{
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsUserNumberInRange(number) || ssi == nullptr)
        return RegisterLookupResult::BadArgument;
    std::uint32_t found = 0;
    {
        CRegisterReadLock lock(reg);
        const int slot = reg.subscribers.SlotOfUserNumber(number);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        found = reg.subscribers.Slot(slot).ssi;
    }
    *ssi = found;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiFromIpAddr(CSubscriberRegister& reg, std::uint32_t address, std::uint32_t* ssi)
{
    if (!reg.State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    // Only the host part is looked up. For example, with 12 prefix bits the mask is 0x000FFFFF and
    // address 0x0A012345 gives host 0x12345. With 8 prefix bits a host above 0xFFFFF is out of the
    // index's range and gives BadArgument.
    const std::uint32_t host = address & RegisterHostMask(reg.State().GetNetworkPrefixBits());
    if (!IsIpHostInRange(host) || ssi == nullptr)
        return RegisterLookupResult::BadArgument;
    std::uint32_t found = 0;
    {
        CRegisterReadLock lock(reg);
        const int slot = reg.subscribers.SlotOfIpHost(host);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        found = reg.subscribers.Slot(slot).ssi;
    }
    *ssi = found;
    return RegisterLookupResult::Ok;
}

// No downloaded check is made here. An index beyond the table gives 0, the same value as a stored
// record with no users.
std::uint32_t RegisterGetUseCount(CSubscriberRegister& reg, RegisterUseCount count, std::uint32_t index)
{
    CRegisterReadLock lock(reg);
    switch (count) {
    case RegisterUseCount::HomeProfiles:
        return index < kOrganizationCount ? reg.organizations.HomeProfiles(index) : 0;
    case RegisterUseCount::AssociatedProfiles:
        return index < kOrganizationCount ? reg.organizations.AssociatedProfiles(index) : 0;
    case RegisterUseCount::ProfileSsis:
        // The profile's SSI count is raised and lowered by CSubscriberTable::Put and Delete.
        return index < kProfileCount ? reg.profiles.SsiUsers(index) : 0;
    }
    return 0;
}
