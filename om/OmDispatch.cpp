// The command groups of the terminal, by their two-digit number. A group
// that is not listed answers "Unimplemented command". A new group is one
// function over the session (it reads CommandLine() and builds Reply(),
// its forms a table of om/pages/OmForms.h) and one line below.
#include <array>

#include "om/OmGroups.h"

namespace {

struct OmGroupEntry {
    std::uint8_t group;
    OmGroupFunction handler;
};

constexpr OmGroupEntry kOmCommandGroups[] = {
    { 0, &OmCmd00System },
    { 1, &OmCmd01Gateways },
    { 9, &OmCmd09AddressTest },
    { 20, &OmCmd20Register },
    { 21, &OmCmd21Profiles },
    { 22, &OmCmd22Ssis },
    { 23, &OmCmd23UserNumbers },
    { 24, &OmCmd24IpAddresses },
    { 26, &OmCmd26Organizations },
    { 30, &OmCmd30ApiCommands },
    { 51, &OmCmd51GatewayCommand },
    { 66, &OmCmd66Performance },
    { 70, &OmCmd70ConfigFile },
    { 71, &OmCmd71CommonConfig },
    { 72, &OmCmd72Gateways },
};

constexpr std::array<OmGroupFunction, 100> BuildGroupTable()
{
    std::array<OmGroupFunction, 100> table {};
    for (auto& handler : table)
        handler = &OmReplyUnimplemented;
    for (const auto& entry : kOmCommandGroups)
        table[entry.group] = entry.handler;
    return table;
}

constexpr std::array<OmGroupFunction, 100> kOmGroupTable = BuildGroupTable();

constexpr bool GroupsAreDistinctAndInRange()
{
    for (std::size_t i = 0; i < std::size(kOmCommandGroups); ++i) {
        if (kOmCommandGroups[i].group > 99)
            return false;
        for (std::size_t j = i + 1; j < std::size(kOmCommandGroups); ++j)
            if (kOmCommandGroups[i].group == kOmCommandGroups[j].group)
                return false;
    }
    return true;
}
static_assert(GroupsAreDistinctAndInRange(), "each command group has one handler");

} // namespace

void OmReplyUnimplemented(COmSession& session)
{
    session.ReplyUnimplementedCommand();
}

OmGroupFunction OmFindGroupHandler(std::uint32_t group)
{
    return group < kOmGroupTable.size() ? kOmGroupTable[group] : &OmReplyUnimplemented;
}
