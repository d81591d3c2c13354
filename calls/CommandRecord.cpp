#include "calls/CommandRecord.h"

#include <algorithm>
#include <cstring>

#include "core/Address.h"
#include "core/ApiState.h"
#include "platform/ByteCursor.h"

using namespace GatewayMessage;

namespace {

template <typename Msg> bool SendMessage(IGatewaySender& sender, const Msg& m)
{
    const auto payload = Encode(m);
    return sender.SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength) == 0;
}

} // namespace

std::int32_t CCommandRecord::DeleteItem(std::int32_t handle)
{
    if (handle != 1)
        return -1;
    CLockGuard lock(*this);
    inUse = 0;
    return 0;
}

CommandSendResult CDgnaCommand::Send(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
    std::uint8_t command, std::uint8_t parameter)
{
    if (groupCount > kMaxDgnaGroups)
        return CommandSendResult::TooManyGroups;
    DgnaRequest m;
    const OwnNetwork own = GetOwnNetwork(m_state.GetOwnTsi());
    PartyIntoParts(target, own, m.targetTsi, m.targetDigits);
    m.present = 1;
    m.command = command;
    m.parameter = parameter;
    m.groupCount = static_cast<std::uint16_t>(groupCount);
    // The TSI parts of all groups in one array, their digit parts in another.
    for (std::size_t j = 0; j < groupCount; ++j) {
        TsiPart tsi {};
        DigitsPart digits {};
        PartyIntoParts(groups[j], own, tsi, digits);
        std::memcpy(m.groupTsis.data() + tsi.size() * j, tsi.data(), tsi.size());
        std::memcpy(m.groupDigits.data() + digits.size() * j, digits.data(), digits.size());
    }
    return SendMessage(m_sender, m) ? CommandSendResult::Sent : CommandSendResult::NotSent;
}

CommandSendResult CEnableDisableCommand::Send(const TetraAddress& target, std::uint8_t command, std::uint8_t mode)
{
    EnableDisableRequest m;
    PartyIntoParts(target, GetOwnNetwork(m_state.GetOwnTsi()), m.targetTsi, m.targetDigits);
    m.present = 1;
    m.command = command;
    m.mode = mode & 1;
    m.modeHigh = static_cast<std::uint8_t>((mode >> 1) & 1);
    return SendMessage(m_sender, m) ? CommandSendResult::Sent : CommandSendResult::NotSent;
}

std::array<GatewayRoute, 1> CDgnaCommand::Routes()
{
    return { RouteTo<DgnaResult, &CDgnaCommand::OnResult>(*this) };
}

std::array<GatewayRoute, 1> CEnableDisableCommand::Routes()
{
    return { RouteTo<EnableDisableResult, &CEnableDisableCommand::OnResult>(*this) };
}

void CDgnaCommand::OnResult(const DgnaResult& m, GatewayPayload payload)
{
    CDgnaCommand& record = *this;
    CLockGuard lock(record);
    const TetraAddress target = PartyFromParts(m.targetTsi, m.targetDigits);
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    if (m.result != kDgnaResultPerGroup) {
        for (std::size_t g = 0; g < record.groupCount; ++g)
            record.groups[g].result = m.result;
        return;
    }
    // The entry count comes from the network: bounded by the frame. The
    // answer may list more entries than the request's 40 groups.
    const std::size_t entries
        = std::min<std::size_t>(m.entryCount, (payload.size() - DgnaResult::kLength) / DgnaResultEntry::kLength);
    for (std::size_t g = 0; g < record.groupCount; ++g) {
        for (std::size_t j = 0; j < entries; ++j) {
            const std::optional<DgnaResultEntry> entry = Decode<DgnaResultEntry>(
                payload.subspan(DgnaResult::kLength + DgnaResultEntry::kLength * j, DgnaResultEntry::kLength));
            if (!entry)
                break;
            const TetraAddress group = PartyFromParts(entry->groupTsi, entry->groupDigits);
            if (CompareTetraAddress(&record.groups[g].group, &group)) {
                record.groups[g].result = entry->result;
                break;
            }
        }
    }
}

void CEnableDisableCommand::OnResult(const EnableDisableResult& m, GatewayPayload)
{
    CEnableDisableCommand& record = *this;
    CLockGuard lock(record);
    const TetraAddress target = PartyFromParts(m.targetTsi, m.targetDigits);
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    record.result = m.result;
    record.value1 = m.value1;
    record.value2 = m.value2;
}

std::int32_t CDgnaCommand::SendCommand(
    TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command, std::uint8_t parameter)
{
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || groupCount > 1 || groups == nullptr || command > 4)
        return -1;
    for (std::uint32_t g = 0; g < groupCount; ++g)
        if (ValidateTetraAddress(&groups[g]) != AddressCheck::Valid)
            return -1;
    if (command >= 2 && (parameter == 0 || parameter > 6))
        return -1;
    const TetraAddress own = m_state.GetOwnTsi();
    CompleteWithOwnNetwork(target, own);
    for (std::uint32_t g = 0; g < groupCount; ++g)
        CompleteWithOwnNetwork(groups[g], own);

    CDgnaCommand& record = *this;
    CLockGuard lock(record);
    if (record.inUse)
        return -5;
    if (Send(target, groups, groupCount, command, parameter) != CommandSendResult::Sent)
        return -3;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.parameter = parameter;
    record.groups = {};
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        record.groups[g].group = groups[g];
        record.groups[g].result = kDgnaResultPending;
    }
    record.groupCount = static_cast<std::uint16_t>(groupCount);
    return 1;
}

std::int32_t CDgnaCommand::GetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* parameter, std::uint32_t* groupCount, DgnaGroupResult** groups)
{
    if (handle != 1 || target == nullptr || command == nullptr || parameter == nullptr || groupCount == nullptr
        || groups == nullptr)
        return -1;
    CDgnaCommand& record = *this;
    CLockGuard lock(record);
    if (!record.inUse)
        return -2;
    if (!record.resultReady)
        return 0;
    *target = record.target;
    *command = record.command;
    *parameter = record.parameter;
    *groupCount = record.groupCount;
    *groups = record.groups.data();
    return 1;
}

std::int32_t CEnableDisableCommand::SendCommand(TetraAddress target, std::uint8_t command, std::uint8_t mode)
{
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || command > 2 || mode == 0 || mode > 3)
        return -1;
    CompleteWithOwnNetwork(target, m_state.GetOwnTsi());
    CEnableDisableCommand& record = *this;
    CLockGuard lock(record);
    if (record.inUse)
        return -5;
    if (Send(target, command, mode) != CommandSendResult::Sent)
        return -3;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.mode = mode;
    record.result = 0;
    record.value1 = record.value2 = 0;
    return 1;
}

std::int32_t CEnableDisableCommand::GetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* mode, std::uint32_t* result, std::uint8_t* value1, std::uint8_t* value2)
{
    if (handle != 1 || target == nullptr || command == nullptr || mode == nullptr || result == nullptr
        || value1 == nullptr || value2 == nullptr)
        return -1;
    CEnableDisableCommand& record = *this;
    CLockGuard lock(record);
    if (!record.inUse)
        return -2;
    *target = record.target;
    *command = record.command;
    *mode = record.mode;
    if (!record.resultReady)
        return 0;
    *result = record.result;
    *value1 = record.value1;
    *value2 = record.value2;
    return 1;
}
