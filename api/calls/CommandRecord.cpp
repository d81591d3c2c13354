/*
 * Builds the DGNA and enable/disable requests and matches the gateway's answers to the one pending
 * record of each kind. The exports call SendDgna and SendEnableDisable while they hold the
 * record's lock. The result handlers take the same lock, rebuild the answer's target address from
 * its parts, and fill the record only when it is in use for that same target. Send encodes a
 * message by the catalogue and sends it at its fixed length.
 */
#include "api/calls/CommandRecord.h"

#include <algorithm>
#include <cstring>

#include "api/Address.h"
#include "api/ApiState.h"
#include "platform/ByteCursor.h"
#include "api/LinkEdge.h"

using namespace GatewayMessage;

namespace {

template <typename Msg> bool Send(const Msg& m)
{
    const auto payload = Encode(m);
    // The frame carries exactly Msg::kLength bytes, and only a SendFrame result of 0 counts as
    // sent.
    return TheGatewaySender().SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength) == 0;
}

} // namespace

CommandSendResult SendDgna(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
    std::uint8_t command, std::uint8_t parameter)
{
    // The group count is checked before anything is built, so an oversized request never reaches
    // the link.
    if (groupCount > kMaxDgnaGroups)
        return CommandSendResult::TooManyGroups;
    DgnaRequest m;
    const OwnNetwork own = GetOwnNetwork(TheApiState().GetOwnTsi());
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
        // Group j's parts go at j times the part size in each array, so group 1's TSI part starts
        // right after group 0's.
        std::memcpy(m.groupTsis.data() + tsi.size() * j, tsi.data(), tsi.size());
        std::memcpy(m.groupDigits.data() + digits.size() * j, digits.data(), digits.size());
    }
    return Send(m) ? CommandSendResult::Sent : CommandSendResult::NotSent;
}

CommandSendResult SendEnableDisable(const TetraAddress& target, std::uint8_t command, std::uint8_t mode)
{
    EnableDisableRequest m;
    PartyIntoParts(target, GetOwnNetwork(TheApiState().GetOwnTsi()), m.targetTsi, m.targetDigits);
    m.present = 1;
    m.command = command;
    // Mode 3 goes out as mode 1 with modeHigh 1, and mode 2 goes out as mode 0 with modeHigh 1.
    m.mode = mode & 1;
    m.modeHigh = static_cast<std::uint8_t>((mode >> 1) & 1);
    return Send(m) ? CommandSendResult::Sent : CommandSendResult::NotSent;
}

void OnDgnaResult(const DgnaResult& m, GatewayPayload payload)
{
    CDgnaCommand& record = TheDgnaCommand();
    CLockGuard lock(record);
    const TetraAddress target = PartyFromParts(m.targetTsi, m.targetDigits);
    // An answer that arrives with no command pending, or for another target, is dropped without
    // marking anything ready.
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    // Any result other than the per-group marker is a single verdict, copied to every requested
    // group.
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
        // Each requested group takes the result of the first entry whose address matches. A group
        // with no match keeps kDgnaResultPending.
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

void OnEnableDisableResult(const EnableDisableResult& m, GatewayPayload)
{
    CEnableDisableCommand& record = TheEnableDisableCommand();
    CLockGuard lock(record);
    const TetraAddress target = PartyFromParts(m.targetTsi, m.targetDigits);
    // resultReady is not checked here, so a second answer for the same target overwrites the
    // first.
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    record.result = m.result;
    record.value1 = m.value1;
    record.value2 = m.value2;
}
