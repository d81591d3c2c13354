// The command groups of the terminal, by their two-digit number. A group
// that is not listed answers "Unimplemented command". A new group is one
// handler member of COmTerminal (it reads CommandLine() and builds Reply())
// and one line below.
#include <array>

#include "om/OmTerminal.h"

namespace {

struct OmGroupEntry {
    std::uint8_t group;
    OmGroupHandler handler;
};

constexpr OmGroupEntry kOmCommandGroups[] = {
    { 0, &COmTerminal::Cmd00System },
    { 1, &COmTerminal::Cmd01Gateways },
    { 9, &COmTerminal::Cmd09AddressTest },
    { 20, &COmTerminal::Cmd20Register },
    { 21, &COmTerminal::Cmd21Profiles },
    { 22, &COmTerminal::Cmd22Ssis },
    { 23, &COmTerminal::Cmd23UserNumbers },
    { 24, &COmTerminal::Cmd24IpAddresses },
    { 26, &COmTerminal::Cmd26Organizations },
    { 30, &COmTerminal::Cmd30ApiCommands },
    { 51, &COmTerminal::Cmd51GatewayCommand },
    { 66, &COmTerminal::Cmd66Performance },
    { 70, &COmTerminal::Cmd70ConfigFile },
    { 71, &COmTerminal::Cmd71CommonConfig },
    { 72, &COmTerminal::Cmd72Gateways },
};

constexpr std::array<OmGroupHandler, 100> BuildGroupTable()
{
    std::array<OmGroupHandler, 100> table {};
    for (auto& handler : table)
        handler = &COmTerminal::ReplyUnimplementedCommand;
    for (const auto& entry : kOmCommandGroups)
        table[entry.group] = entry.handler;
    return table;
}

constexpr std::array<OmGroupHandler, 100> kOmGroupTable = BuildGroupTable();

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

OmGroupHandler OmFindGroupHandler(std::uint32_t group)
{
    return group < kOmGroupTable.size() ? kOmGroupTable[group] : &COmTerminal::ReplyUnimplementedCommand;
}
