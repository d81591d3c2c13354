// Register tables and indexes of full size that a test fills and spoils at
// will, for the consistency check.
#pragma once

#include <cstring>
#include <vector>

#include "om/pages/OmPages.h"
#include "register/RegisterRecords.h"

// Owns each table in a vector of the real register size and lends raw pointers to them through
// View, so a test can plant any inconsistency by writing the public fields directly.
class CRegisterFixture {
public:
    // Marks an index entry that leads to no slot; every index starts filled with it.
    static constexpr std::uint16_t kFree = 0xFFFF;

    CRegisterFixture()
        : organizations(kOrganizationCount)
        , profiles(kProfileCount)
        , ssis(kSubscriberSlots)
        , ssiIndex(kSsiIndexSize, kFree)
        , userNumberIndex(kUserNumberIndexSize, kFree)
        , ipHostIndex(kIpHostIndexSize, kFree)
    {
        // Zeroing the records leaves inUse at 0, so each slot stays free until an Add call sets
        // it.
        std::memset(organizations.data(), 0, organizations.size() * sizeof(OrganizationRecord));
        std::memset(profiles.data(), 0, profiles.size() * sizeof(ProfileRecord));
        std::memset(ssis.data(), 0, ssis.size() * sizeof(SsiRecord));
    }

    void AddOrganization(std::uint16_t number)
    {
        // The number is written to match the slot; tests overwrite it afterwards to plant a record
        // whose number disagrees with its position.
        organizations[number].inUse = 1;
        organizations[number].number = number;
    }
    void AddProfile(std::uint16_t number)
    {
        profiles[number].inUse = 1;
        profiles[number].number = number;
    }
    // A consistent SSI record in slot, entered into every index it belongs to.
    void AddSsi(std::uint16_t slot, std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile,
        std::uint32_t userNumber = 0, std::uint32_t ipHost = 0)
    {
        SsiRecord& record = ssis[slot];
        record.inUse = 1;
        record.kind = kind;
        record.ssi = ssi;
        record.profile = profile;
        record.userNumber = userNumber;
        record.ipHost = ipHost;
        // The SSI, user number and IP host serve directly as positions in their indexes, so each
        // must be below that index's size. A user number or IP host of 0 means none and adds no
        // entry.
        ssiIndex[ssi] = slot;
        if (userNumber != 0)
            userNumberIndex[userNumber] = slot;
        if (ipHost != 0)
            ipHostIndex[ipHost] = slot;
    }

    // The view points into this fixture's vectors: it is valid only while the fixture lives, and
    // it sees every later change made through the public fields.
    RegisterCheckView View() const
    {
        RegisterCheckView view;
        view.organizations = organizations.data();
        view.profiles = profiles.data();
        view.ssis = ssis.data();
        view.ssiIndex = ssiIndex.data();
        view.userNumberIndex = userNumberIndex.data();
        view.ipHostIndex = ipHostIndex.data();
        return view;
    }

    std::vector<OrganizationRecord> organizations;
    std::vector<ProfileRecord> profiles;
    std::vector<SsiRecord> ssis;
    std::vector<std::uint16_t> ssiIndex;
    std::vector<std::uint16_t> userNumberIndex;
    std::vector<std::uint16_t> ipHostIndex;
};
