// A register behind the GUI host table for the SSI dialog's models: records
// a test puts in, the lines the dialog sends, and a command queue that can
// refuse. One fake at a time (the table holds plain functions).
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/SsiPageModel.h"

namespace guitest {

// A register served through the GUI host table. Table() makes this instance current, so the
// instance whose Table was called last decides what every table function reads and where sent
// lines go.
struct FakeSsiRegister {
    std::map<std::uint32_t, SsiRecord> ssis;
    std::map<std::uint32_t, ProfileRecord> profiles;
    std::map<std::uint32_t, OrganizationRecord> organizations;
    // Returned unchanged by the table's GetNetworkPrefixBits entry.
    std::uint32_t prefixBits = 12;
    std::vector<std::string> lines;
    // While set, SendCommand answers -3 and the line is not recorded in lines.
    bool refuseCommands = false;

    static FakeSsiRegister*& Current()
    {
        static FakeSsiRegister* current = nullptr;
        return current;
    }

    // Both SendCommand and SendCommandText point here, so lines collects what either path sends.
    static std::int32_t SendCommand(const char* text)
    {
        if (Current()->refuseCommands)
            return -3;
        Current()->lines.emplace_back(text);
        return 0;
    }
    // The three record lookups return -3 for a missing key and otherwise copy the stored record.
    static std::int32_t GetSsi(std::uint32_t ssi, SsiRecord* record)
    {
        const auto& m = Current()->ssis;
        const auto it = m.find(ssi);
        if (it == m.end())
            return -3;
        *record = it->second;
        return 0;
    }
    static std::int32_t GetProfile(std::uint32_t number, ProfileRecord* record)
    {
        const auto& m = Current()->profiles;
        const auto it = m.find(number);
        if (it == m.end())
            return -3;
        *record = it->second;
        return 0;
    }
    static std::int32_t GetOrganization(std::uint32_t number, OrganizationRecord* record)
    {
        const auto& m = Current()->organizations;
        const auto it = m.find(number);
        if (it == m.end())
            return -3;
        *record = it->second;
        return 0;
    }
    // First match in ascending SSI order; a user number of 0 never matches.
    static std::int32_t ByUserNumber(std::uint32_t user, SsiRecord* record)
    {
        for (const auto& [ssi, r] : Current()->ssis) {
            if (user != 0 && r.userNumber == user) {
                *record = r;
                return 0;
            }
        }
        return -3;
    }
    // Same scan as ByUserNumber, but on ipHost. An address of 0 finds nothing.
    static std::int32_t ByIpAddress(std::uint32_t address, SsiRecord* record)
    {
        for (const auto& [ssi, r] : Current()->ssis) {
            if (address != 0 && r.ipHost == address) {
                *record = r;
                return 0;
            }
        }
        return -3;
    }
    static std::uint32_t PrefixBits() { return Current()->prefixBits; }

    // Returns the table by value; entries not assigned here stay empty.
    GuiHostApi Table()
    {
        Current() = this;
        GuiHostApi host {};
        host.version = KORVALDEN_GUI_HOST_API_VERSION;
        host.size = sizeof(GuiHostApi);
        host.SendCommand = &SendCommand;
        host.SendCommandText = &SendCommand;
        host.GetSsiRecord = &GetSsi;
        host.GetProfileRecord = &GetProfile;
        host.GetOrganizationRecord = &GetOrganization;
        host.GetSsiRecordByUserNo = &ByUserNumber;
        host.GetSsiRecordByIpAddr = &ByIpAddress;
        host.GetNetworkPrefixBits = &PrefixBits;
        return host;
    }
};

inline OrganizationRecord Organization(std::uint16_t number, const char* description)
{
    OrganizationRecord o {};
    o.inUse = 1;
    o.number = number;
    SetRecordText(o.description, description);
    return o;
}

// The security mode defaults to 0 when a test leaves it out.
inline ProfileRecord Profile(std::uint16_t number, const char* description, std::uint16_t home, std::uint8_t mode = 0)
{
    ProfileRecord p {};
    p.inUse = 1;
    p.number = number;
    SetRecordText(p.description, description);
    p.homeOrganization = home;
    p.securityMode = mode;
    return p;
}

// Besides the given fields, it sets a call transfer time of 30 and gives the group text and
// description zero length, each with its capacity set.
inline SsiRecord Ssi(std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, std::uint32_t user = 0)
{
    SsiRecord s {};
    s.inUse = 1;
    s.kind = kind;
    s.ssi = ssi;
    s.profile = profile;
    s.userNumber = user;
    s.callTransferTime = 30;
    SetRecordText(s.groupText, "");
    SetRecordText(s.description, "");
    return s;
}

} // namespace guitest
