/*
 * Answers lookups in the subscriber register: organization, profile, SSI and registration records
 * by number, and an SSI by user number or IP address. Each record and SSI lookup checks in a fixed
 * order. It answers NotDownloaded until the register is marked downloaded, then BadArgument for an
 * out-of-range key or a null output, then NotStored when no record exists. Only on Ok is the
 * caller's output written. Records that hold IP host parts are returned with the network base
 * address merged in.
 */
#include "api/register/RegisterLookups.h"

#include "api/ApiState.h"

namespace {

// A host part of 0 means no address and stays 0; any other is ORed with the base, e.g. host
// 0x00000005 with base 0x0A000000 gives 0x0A000005.
std::uint32_t WithBase(std::uint32_t host, std::uint32_t base)
{
    return host != 0 ? (host | base) : 0;
}

} // namespace

// Each accessor reads what it needs of the API state first (the state's lock
// is never taken under the register lock), copies the record out under the
// shared lock, and writes the caller's memory after releasing it.

RegisterLookupResult RegisterGetOrganizationRecord(std::uint32_t number, OrganizationRecord* out)
{
    // The download check comes first, so before the download each of these lookups answers
    // NotDownloaded even for a bad argument.
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (number >= kOrganizationCount || out == nullptr)
        return RegisterLookupResult::BadArgument;
    const std::uint32_t base = TheRegister().State().GetNetworkBaseAddress();
    OrganizationRecord copy;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const OrganizationRecord* record = reg.organizations.Find(number);
        if (record == nullptr)
            return RegisterLookupResult::NotStored;
        copy = *record;
    }
    copy.ipHostLow = WithBase(copy.ipHostLow, base);
    copy.ipHostHigh = WithBase(copy.ipHostHigh, base);
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetProfileRecord(std::uint32_t number, ProfileRecord* out)
{
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (number >= kProfileCount || out == nullptr)
        return RegisterLookupResult::BadArgument;
    ProfileRecord copy;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const ProfileRecord* record = reg.profiles.Find(number);
        if (record == nullptr)
            return RegisterLookupResult::NotStored;
        copy = *record;
    }
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiRecord(std::uint32_t ssi, SsiRecord* out)
{
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsSsiInRange(ssi) || out == nullptr)
        return RegisterLookupResult::BadArgument;
    const std::uint32_t base = TheRegister().State().GetNetworkBaseAddress();
    SsiRecord copy;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const int slot = reg.subscribers.SlotOfSsi(ssi);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        // The record is copied by value while the read lock is held, so the base merge below
        // changes the copy, not the stored entry.
        copy = reg.subscribers.Slot(slot);
    }
    copy.ipHost = WithBase(copy.ipHost, base);
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetRegistrationRecord(std::uint32_t ssi, RegistrationRecord* out)
{
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsSsiInRange(ssi) || out == nullptr)
        return RegisterLookupResult::BadArgument;
    RegistrationRecord copy;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const int slot = reg.subscribers.SlotOfSsi(ssi);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        copy = reg.subscribers.Registration(slot);
    }
    // A stored slot whose registration state is 0 counts as no registration, and the output is
    // left untouched.
    if (copy.state == 0)
        return RegisterLookupResult::NoRegistration;
    *out = copy;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiFromUserNo(std::uint32_t number, std::uint32_t* ssi)
{
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    if (!IsUserNumberInRange(number) || ssi == nullptr)
        return RegisterLookupResult::BadArgument;
    std::uint32_t found = 0;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const int slot = reg.subscribers.SlotOfUserNumber(number);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        // Only the SSI is taken from the slot; the rest of the record stays in the register.
        found = reg.subscribers.Slot(slot).ssi;
    }
    *ssi = found;
    return RegisterLookupResult::Ok;
}

RegisterLookupResult RegisterGetSsiFromIpAddr(std::uint32_t address, std::uint32_t* ssi)
{
    if (!TheRegister().State().IsRegisterDownloaded())
        return RegisterLookupResult::NotDownloaded;
    // Only the host part is kept, using the mask for the current prefix bits, so a full address
    // and its bare host part find the same slot.
    const std::uint32_t host = address & RegisterHostMask(TheRegister().State().GetNetworkPrefixBits());
    if (!IsIpHostInRange(host) || ssi == nullptr)
        return RegisterLookupResult::BadArgument;
    std::uint32_t found = 0;
    {
        CSubscriberRegister& reg = TheRegister();
        CRegisterReadLock lock(reg.Lock());
        const int slot = reg.subscribers.SlotOfIpHost(host);
        if (slot == CSubscriberTable::kNone)
            return RegisterLookupResult::NotStored;
        found = reg.subscribers.Slot(slot).ssi;
    }
    *ssi = found;
    return RegisterLookupResult::Ok;
}

// Reads counts without the download check. An index out of range for its table, or a count kind
// the switch does not name, gives 0, the same as a real zero count.
std::uint32_t RegisterGetUseCount(RegisterUseCount count, std::uint32_t index)
{
    CSubscriberRegister& reg = TheRegister();
    CRegisterReadLock lock(reg.Lock());
    switch (count) {
    case RegisterUseCount::HomeProfiles:
        return index < kOrganizationCount ? reg.organizations.HomeProfiles(index) : 0;
    case RegisterUseCount::AssociatedProfiles:
        return index < kOrganizationCount ? reg.organizations.AssociatedProfiles(index) : 0;
    case RegisterUseCount::ProfileSsis:
        return index < kProfileCount ? reg.profiles.SsiUsers(index) : 0;
    }
    return 0;
}
