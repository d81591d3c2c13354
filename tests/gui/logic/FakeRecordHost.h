// A host table over a register of the test's own: the record dialogs' models
// read organizations, SSIs and registrations and the node's network through
// it. The table's functions are plain C, so they reach the one fake that is
// installed at a time.
#pragma once

#include <cstdint>
#include <map>

#include "gui/host/GuiHostApi.h"
#include "korvalden/KorvaldenApi.h"

namespace guitest {

class CFakeRecordHost {
public:
    std::map<std::uint32_t, OrganizationRecord> organizations;
    std::map<std::uint32_t, SsiRecord> ssis;
    std::map<std::uint32_t, RegistrationRecord> registrations;
    std::uint32_t prefixBits = 24;
    std::uint32_t networkBase = 0x0A010200; // 10.1.2.0
    bool downloaded = true;
    int organizationReads = 0;

    CFakeRecordHost() { Current() = this; }
    ~CFakeRecordHost() { Current() = nullptr; }
    CFakeRecordHost(const CFakeRecordHost&) = delete;
    CFakeRecordHost& operator=(const CFakeRecordHost&) = delete;

    const GuiHostApi& Table() const
    {
        static const GuiHostApi table = [] {
            GuiHostApi t {};
            t.version = KORVALDEN_GUI_HOST_API_VERSION;
            t.size = sizeof(GuiHostApi);
            t.GetNetworkPrefixBits = [] { return Current()->prefixBits; };
            t.GetNetworkBaseAddress = [] { return static_cast<std::int32_t>(Current()->networkBase); };
            t.GetOrganizationRecord = [](std::uint32_t number, OrganizationRecord* record) {
                ++Current()->organizationReads;
                return Find(Current()->organizations, number, record, 1000);
            };
            t.GetSsiRecord
                = [](std::uint32_t ssi, SsiRecord* record) { return Find(Current()->ssis, ssi, record, 0x1000000); };
            t.GetRegistrationRecord = [](std::uint32_t ssi, RegistrationRecord* record) {
                const std::int32_t found = Find(Current()->registrations, ssi, record, 0x1000000);
                // As the register: a record without registration information is none.
                return found == 0 && record->state == 0 ? -4 : found;
            };
            return t;
        }();
        return table;
    }

private:
    static CFakeRecordHost*& Current()
    {
        static CFakeRecordHost* current = nullptr;
        return current;
    }
    template <typename Record>
    static std::int32_t Find(
        const std::map<std::uint32_t, Record>& records, std::uint32_t key, Record* out, std::uint32_t limit)
    {
        if (!Current()->downloaded)
            return -2;
        if (key >= limit)
            return -1;
        const auto it = records.find(key);
        if (it == records.end())
            return -3;
        *out = it->second;
        return 0;
    }
};

} // namespace guitest
