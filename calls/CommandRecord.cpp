/*
 * Sends the DGNA and enable/disable commands to the gateway and keeps each command's one pending
 * record until its answer arrives. SendCommand checks the addresses and completes them with the
 * own network. Then, under the record's lock, it refuses a second command while one is in use,
 * encodes and sends the request through Send, and fills the record only once the send succeeded.
 * The router's rows hand each answer to OnResult, which under the same lock matches the answer's
 * target against the pending record and stores the result. GetResult reads that result back for
 * handle 1, and DeleteItem frees the record for the next command.
 */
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
    // Encodes the message and sends Msg::kLength bytes of it under the message's type; a return of
    // 0 from the sender is the only success.
    const auto payload = Encode(m);
    return sender.SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength) == 0;
}

} // namespace

const char* CommandResultName(CommandResult result)
{
    // The names follow the enum's order, so a result's number indexes them; any number past the
    // last name (Answered, 7) reads as "?".
    constexpr const char* kNames[]
        = { "Done", "BadArgument", "NothingPending", "Busy", "NotSent", "Sent", "NoAnswerYet", "Answered" };
    const auto i = static_cast<std::size_t>(result);
    return i < std::size(kNames) ? kNames[i] : "?";
}

CommandResult CCommandRecord::DeleteItem(std::int32_t handle)
{
    // Only handle 1 exists. Clearing inUse frees the record for the next SendCommand, and a later
    // answer for its target is then dropped by OnResult.
    if (handle != 1)
        return CommandResult::BadArgument;
    CLockGuard lock(*this);
    inUse = 0;
    return CommandResult::Done;
}

CommandResult CDgnaCommand::Send(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
    std::uint8_t command, std::uint8_t parameter)
{
    // A count above the request's group capacity is refused before anything is encoded or sent.
    if (groupCount > kMaxDgnaGroups)
        return CommandResult::BadArgument;
    DgnaRequest m;
    // Dialled target and group addresses carry the own MCC and MNC in their TSI part, taken from
    // the own TSI (0 and 0 while it is not a TSI).
    const OwnNetwork own = GetOwnNetwork(m_state.GetOwnTsi());
    PartyIntoParts(target, own, m.targetTsi, m.targetDigits);
    m.present = 1;
    m.command = command;
    m.parameter = parameter;
    m.groupCount = static_cast<std::uint16_t>(groupCount);
    // The TSI parts of all groups in one array, their digit parts in another.
    for (std::size_t j = 0; j < groupCount; ++j) {
        // Each group is split into fresh parts, and each part is copied into slot j of its array,
        // at offset j times that part's size.
        TsiPart tsi {};
        DigitsPart digits {};
        PartyIntoParts(groups[j], own, tsi, digits);
        std::memcpy(m.groupTsis.data() + tsi.size() * j, tsi.data(), tsi.size());
        std::memcpy(m.groupDigits.data() + digits.size() * j, digits.data(), digits.size());
    }
    return SendMessage(m_sender, m) ? CommandResult::Sent : CommandResult::NotSent;
}

CommandResult CEnableDisableCommand::Send(const TetraAddress& target, std::uint8_t command, std::uint8_t mode)
{
    EnableDisableRequest m;
    PartyIntoParts(target, GetOwnNetwork(m_state.GetOwnTsi()), m.targetTsi, m.targetDigits);
    m.present = 1;
    m.command = command;
    // Mode 1 to 3 is split into its two bits: mode 3 sets both mode and modeHigh to 1, mode 2 sets
    // only modeHigh, and mode 1 only mode.
    m.mode = mode & 1;
    m.modeHigh = static_cast<std::uint8_t>((mode >> 1) & 1);
    return SendMessage(m_sender, m) ? CommandResult::Sent : CommandResult::NotSent;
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
    // The answer names its target. One for another target, or one arriving after the record was
    // deleted, returns without touching the record.
    const TetraAddress target = PartyFromParts(m.targetTsi, m.targetDigits);
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    // Any result but the per-group value applies to every requested group at once.
    if (m.result != kDgnaResultPerGroup) {
        for (std::size_t g = 0; g < record.groupCount; ++g)
            record.groups[g].result = m.result;
        return;
    }
    // The entry count comes from the network: bounded by the frame. The
    // answer may list more entries than the request's 40 groups.
    const std::size_t entries
        = std::min<std::size_t>(m.entryCount, (payload.size() - DgnaResult::kLength) / DgnaResultEntry::kLength);
    // For each requested group the entries are scanned in order, and the first with the same group
    // address gives its result. A group that no entry names keeps the pending value set at send.
    for (std::size_t g = 0; g < record.groupCount; ++g) {
        for (std::size_t j = 0; j < entries; ++j) {
            const std::optional<DgnaResultEntry> entry = Decode<DgnaResultEntry>(
                payload.subspan(DgnaResult::kLength + DgnaResultEntry::kLength * j, DgnaResultEntry::kLength));
            // A failed decode ends the scan for this group only; the next group scans again from
            // the first entry.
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

CommandResult CDgnaCommand::SendCommand(
    TetraAddress target, std::span<TetraAddress> groups, std::uint8_t command, std::uint8_t parameter)
{
    // A target must be Valid, not Empty, at most one group is taken, and the command must be 0 to
    // 4. Commands 2 to 4 also need a parameter of 1 to 6.
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || groups.size() > 1 || command > 4)
        return CommandResult::BadArgument;
    for (TetraAddress& group : groups)
        if (ValidateTetraAddress(&group) != AddressCheck::Valid)
            return CommandResult::BadArgument;
    if (command >= 2 && (parameter == 0 || parameter > 6))
        return CommandResult::BadArgument;
    const TetraAddress own = m_state.GetOwnTsi();
    // The completion changes only a TSI with MNC and MCC both 0. It is applied to the local target
    // and to the caller's own group entries, before the lock is taken.
    CompleteWithOwnNetwork(target, own);
    for (TetraAddress& group : groups)
        CompleteWithOwnNetwork(group, own);

    CDgnaCommand& record = *this;
    CLockGuard lock(record);
    if (record.inUse)
        return CommandResult::Busy;
    const CommandResult sent = Send(target, groups.data(), groups.size(), command, parameter);
    // On NotSent or BadArgument the record is left as it was, so inUse stays 0 and the command can
    // be tried again.
    if (sent != CommandResult::Sent)
        return sent;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.parameter = parameter;
    // Groups are cleared first so places beyond groupCount hold nothing from an earlier command.
    // Each sent group then waits with the pending value until OnResult replaces it.
    record.groups = {};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        record.groups[g].group = groups[g];
        record.groups[g].result = kDgnaResultPending;
    }
    record.groupCount = static_cast<std::uint16_t>(groups.size());
    return CommandResult::Sent;
}

CommandResult CDgnaCommand::GetResult(std::int32_t handle, DgnaCommandView& out)
{
    if (handle != 1)
        return CommandResult::BadArgument;
    CDgnaCommand& record = *this;
    CLockGuard lock(record);
    if (!record.inUse)
        return CommandResult::NothingPending;
    // resultReady is set only by OnResult, so until the answer arrives the view is left unwritten.
    if (!record.resultReady)
        return CommandResult::NoAnswerYet;
    out.target = record.target;
    out.command = record.command;
    out.parameter = record.parameter;
    out.groupCount = record.groupCount;
    // The view points at the record's own group array, so its contents follow later writes to the
    // record by another command or answer.
    out.groups = record.groups.data();
    return CommandResult::Answered;
}

CommandResult CEnableDisableCommand::SendCommand(TetraAddress target, std::uint8_t command, std::uint8_t mode)
{
    // Commands 0 to 2 and modes 1 to 3 are accepted; mode 0 would set neither bit in Send.
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || command > 2 || mode == 0 || mode > 3)
        return CommandResult::BadArgument;
    CompleteWithOwnNetwork(target, m_state.GetOwnTsi());
    CEnableDisableCommand& record = *this;
    CLockGuard lock(record);
    if (record.inUse)
        return CommandResult::Busy;
    const CommandResult sent = Send(target, command, mode);
    if (sent != CommandResult::Sent)
        return sent;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.mode = mode;
    // The answer fields are zeroed so a read before this command's answer never shows a previous
    // command's result.
    record.result = 0;
    record.value1 = record.value2 = 0;
    return CommandResult::Sent;
}

CommandResult CEnableDisableCommand::GetResult(std::int32_t handle, EnableDisableView& out)
{
    if (handle != 1)
        return CommandResult::BadArgument;
    CEnableDisableCommand& record = *this;
    CLockGuard lock(record);
    if (!record.inUse)
        return CommandResult::NothingPending;
    // The command itself is written even when NoAnswerYet is returned. The answer fields keep the
    // caller's values until Answered.
    out.target = record.target;
    out.command = record.command;
    out.mode = record.mode;
    if (!record.resultReady)
        return CommandResult::NoAnswerYet;
    out.result = record.result;
    out.value1 = record.value1;
    out.value2 = record.value2;
    return CommandResult::Answered;
}
