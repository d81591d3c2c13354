// A register of records held in maps, for the record dialogs' models.
#pragma once

#include <cstring>
#include <map>
#include <string_view>

#include "gui/logic/RegisterRecordsView.h"

namespace guitest {

// Sets capacity to the size of the field's text array, zeroes the whole array, then copies the
// text. "Fire brigade" gives length 12, and every byte after it is zero.
template <typename Text> void SetRecordText(Text& field, std::string_view text)
{
    field.capacity = sizeof(field.text);
    field.length = static_cast<std::uint16_t>(text.size());
    std::memset(field.text, 0, sizeof(field.text));
    std::memcpy(field.text, text.data(), text.size());
}

// Serves the IRegisterRecords lookups from three maps that a test fills directly or through the
// Add helpers.
class CFakeRegister : public IRegisterRecords {
public:
    std::map<std::uint32_t, OrganizationRecord> organizations;
    std::map<std::uint32_t, ProfileRecord> profiles;
    std::map<std::uint32_t, SsiRecord> ssis;

    OrganizationRecord& AddOrganization(std::uint32_t number, std::string_view description)
    {
        // operator[] followed by a fresh record means re-adding a number replaces the old record
        // completely. The returned reference stays valid for later edits.
        OrganizationRecord& record = organizations[number];
        record = OrganizationRecord {};
        record.inUse = 1;
        // The key is kept as 32 bits, while the record's number is narrowed to 16 bits.
        record.number = static_cast<std::uint16_t>(number);
        SetRecordText(record.description, description);
        return record;
    }
    ProfileRecord& AddProfile(std::uint32_t number, std::string_view description)
    {
        ProfileRecord& record = profiles[number];
        record = ProfileRecord {};
        record.inUse = 1;
        record.number = static_cast<std::uint16_t>(number);
        SetRecordText(record.description, description);
        return record;
    }
    SsiRecord& AddSsi(std::uint32_t ssi, std::uint8_t kind, std::uint32_t userNumber, std::string_view description)
    {
        SsiRecord& record = ssis[ssi];
        record = SsiRecord {};
        record.inUse = 1;
        record.kind = kind;
        record.ssi = ssi;
        record.userNumber = userNumber;
        SetRecordText(record.description, description);
        return record;
    }

    bool GetOrganization(std::uint32_t number, OrganizationRecord& record) const override
    {
        return Find(organizations, number, record);
    }
    bool GetProfile(std::uint32_t number, ProfileRecord& record) const override
    {
        return Find(profiles, number, record);
    }
    bool GetSsi(std::uint32_t ssi, SsiRecord& record) const override { return Find(ssis, ssi, record); }
    // Scans in ascending SSI order and returns the first match. A user number of 0 never matches,
    // so records without a user number are never returned by this lookup.
    bool GetSsiByUserNo(std::uint32_t userNumber, SsiRecord& record) const override
    {
        for (const auto& [ssi, candidate] : ssis) {
            if (userNumber != 0 && candidate.userNumber == userNumber) {
                record = candidate;
                return true;
            }
        }
        return false;
    }

private:
    // On a miss it returns false and leaves the caller's record as it was.
    template <typename Map, typename Record> static bool Find(const Map& map, std::uint32_t key, Record& record)
    {
        const auto found = map.find(key);
        if (found == map.end())
            return false;
        record = found->second;
        return true;
    }
};

} // namespace guitest
