// The register's lookups for the exports, the windows and the terminal:
// records copied out by key, and use counts.
#pragma once

#include <cstdint>

#include "register/RegisterTables.h"

// What a lookup found.
enum class [[nodiscard]] RegisterLookupResult {
    Ok,
    NotDownloaded, // checked first
    BadArgument,   // a key out of range or a null output
    NotStored,
    NoRegistration, // the SSI is stored without registration information
};

// Lookups take the register lock themselves: never call them while holding
// a CRegisterReadLock (the lock is not recursive).
RegisterLookupResult RegisterGetOrganizationRecord(
    CSubscriberRegister& reg, std::uint32_t number, OrganizationRecord* out);
RegisterLookupResult RegisterGetProfileRecord(CSubscriberRegister& reg, std::uint32_t number, ProfileRecord* out);
RegisterLookupResult RegisterGetSsiRecord(CSubscriberRegister& reg, std::uint32_t ssi, SsiRecord* out);
RegisterLookupResult RegisterGetRegistrationRecord(
    CSubscriberRegister& reg, std::uint32_t ssi, RegistrationRecord* out);
RegisterLookupResult RegisterGetSsiFromUserNo(CSubscriberRegister& reg, std::uint32_t number, std::uint32_t* ssi);
RegisterLookupResult RegisterGetSsiFromIpAddr(CSubscriberRegister& reg, std::uint32_t address, std::uint32_t* ssi);
// How many profiles have an organization as their home or list it as an
// associated one, and how many SSIs a profile has; 0 for an index beyond
// the tables (the windows pass indexes of existing records).
enum class RegisterUseCount { HomeProfiles, AssociatedProfiles, ProfileSsis };
std::uint32_t RegisterGetUseCount(CSubscriberRegister& reg, RegisterUseCount count, std::uint32_t index);
