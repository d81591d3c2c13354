#include "api/calls/CommandRecord.h"

#include <algorithm>
#include <cstring>

#include "api/Address.h"
#include "api/ApiState.h"
#include "api/ByteCursor.h"
#include "api/LinkEdge.h"

namespace {

TetraAddress ReadTarget(const std::uint8_t* payload, std::size_t length)
{
    CByteReader tsi(payload, std::min<std::size_t>(length, kMessageAddressTsiPartSize));
    CByteReader digits(length > kMessageAddressTsiPartSize ? payload + kMessageAddressTsiPartSize : nullptr,
        length > kMessageAddressTsiPartSize ? length - kMessageAddressTsiPartSize : 0);
    return GetAddressFromMessage(tsi, digits);
}

// The delete exports of both command records: the one item has handle 1.
template <typename Record> std::int32_t DeleteCommandItem(Record& record, std::int32_t handle)
{
    if (handle != 1)
        return -1;
    CLockGuard lock(record);
    record.inUse = 0;
    return 0;
}

} // namespace

std::int32_t SendDgna(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
    std::uint8_t command, std::uint8_t parameter)
{
    if (groupCount > kMaxDgnaGroups)
        return -2;
    std::uint8_t payload[kLenDgnaRequest] = {};
    CByteCursor out(payload, sizeof(payload));
    const OwnNetwork own = GetOwnNetwork(TheApiState().GetOwnTsi());
    PutAddressIntoMessage(target, own, out);
    out.PutU8(1);
    out.PutU8(command);
    out.PutU8(parameter);
    out.Skip(1);
    out.PutU16(static_cast<std::uint16_t>(groupCount));
    for (std::size_t j = 0; j < groupCount; ++j) {
        CByteCursor tsi(payload + 32 + 8 * j, kMessageAddressTsiPartSize);
        CByteCursor digits(payload + 352 + 16 * j, kMessageAddressDigitsPartSize);
        PutAddressIntoMessage(groups[j], own, tsi, digits);
    }
    return TheGatewaySender().SendFrame(kMsgDgnaRequest, payload, sizeof(payload)) == 0 ? 0 : -3;
}

std::int32_t SendEnableDisable(const TetraAddress& target, std::uint8_t command, std::uint8_t mode)
{
    std::uint8_t payload[kLenEnableDisableRequest] = {};
    CByteCursor out(payload, sizeof(payload));
    PutAddressIntoMessage(target, GetOwnNetwork(TheApiState().GetOwnTsi()), out);
    out.PutU8(1);
    out.PutU8(command);
    out.PutU8(mode & 1);
    payload[42] = static_cast<std::uint8_t>((mode >> 1) & 1);
    return TheGatewaySender().SendFrame(kMsgEnableDisableRequest, payload, sizeof(payload)) == 0 ? 0 : -3;
}

void OnDgnaResult(const std::uint8_t* payload, std::size_t length)
{
    constexpr std::size_t kEntriesAt = 28;
    constexpr std::size_t kEntrySize = 28;
    if (payload == nullptr || length < kEntriesAt)
        return;
    CDgnaCommand& record = TheDgnaCommand();
    CLockGuard lock(record);
    const TetraAddress target = ReadTarget(payload, length);
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    const std::uint8_t result = payload[24];
    if (result != kDgnaResultPerGroup) {
        for (std::size_t g = 0; g < record.groupCount; ++g)
            record.groups[g].result = result;
        return;
    }
    // The entry count comes from the network: bounded by the frame. The
    // answer may list more entries than the request's 40 groups.
    CByteReader count(payload + 26, 2);
    const std::size_t entries = std::min<std::size_t>(count.GetU16(), (length - kEntriesAt) / kEntrySize);
    for (std::size_t g = 0; g < record.groupCount; ++g) {
        for (std::size_t j = 0; j < entries; ++j) {
            const std::uint8_t* entry = payload + kEntriesAt + kEntrySize * j;
            CByteReader tsi(entry + 4, kMessageAddressTsiPartSize);
            CByteReader digits(entry + 12, kMessageAddressDigitsPartSize);
            const TetraAddress group = GetAddressFromMessage(tsi, digits);
            if (CompareTetraAddress(&record.groups[g].group, &group)) {
                record.groups[g].result = entry[0];
                break;
            }
        }
    }
}

void OnEnableDisableResult(const std::uint8_t* payload, std::size_t length)
{
    if (payload == nullptr || length < 27)
        return;
    CEnableDisableCommand& record = TheEnableDisableCommand();
    CLockGuard lock(record);
    const TetraAddress target = ReadTarget(payload, length);
    if (!record.inUse || !CompareTetraAddress(&record.target, &target))
        return;
    record.resultReady = 1;
    record.result = payload[24];
    record.value1 = payload[25];
    record.value2 = payload[26];
}

extern "C" KORVALDEN_API std::int32_t DgnaSendCommand(
    TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command, std::uint8_t parameter)
{
    if (ValidateTetraAddress(&target) != 0 || groupCount > 1 || groups == nullptr || command > 4)
        return -1;
    for (std::uint32_t g = 0; g < groupCount; ++g)
        if (ValidateTetraAddress(&groups[g]) != 0)
            return -1;
    if (command >= 2 && (parameter == 0 || parameter > 6))
        return -1;
    const TetraAddress own = TheApiState().GetOwnTsi();
    CompleteWithOwnNetwork(target, own);
    for (std::uint32_t g = 0; g < groupCount; ++g)
        CompleteWithOwnNetwork(groups[g], own);

    CDgnaCommand& record = TheDgnaCommand();
    CLockGuard lock(record);
    if (record.inUse)
        return -5;
    if (SendDgna(target, groups, groupCount, command, parameter) != 0)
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

extern "C" KORVALDEN_API std::int32_t DgnaGetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* parameter, std::uint32_t* groupCount, DgnaGroupResult** groups)
{
    if (handle != 1 || target == nullptr || command == nullptr || parameter == nullptr || groupCount == nullptr
        || groups == nullptr)
        return -1;
    CDgnaCommand& record = TheDgnaCommand();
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

extern "C" KORVALDEN_API std::int32_t DgnaDeleteItem(std::int32_t handle)
{
    return DeleteCommandItem(TheDgnaCommand(), handle);
}

extern "C" KORVALDEN_API std::int32_t EnableDisableSendCommand(
    TetraAddress target, std::uint8_t command, std::uint8_t mode)
{
    if (ValidateTetraAddress(&target) != 0 || command > 2 || mode == 0 || mode > 3)
        return -1;
    CompleteWithOwnNetwork(target, TheApiState().GetOwnTsi());
    CEnableDisableCommand& record = TheEnableDisableCommand();
    CLockGuard lock(record);
    if (record.inUse)
        return -5;
    if (SendEnableDisable(target, command, mode) != 0)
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

extern "C" KORVALDEN_API std::int32_t EnableDisableGetResult(std::int32_t handle, TetraAddress* target,
    std::uint8_t* command, std::uint8_t* mode, std::uint32_t* result, std::uint8_t* value1, std::uint8_t* value2)
{
    if (handle != 1 || target == nullptr || command == nullptr || mode == nullptr || result == nullptr
        || value1 == nullptr || value2 == nullptr)
        return -1;
    CEnableDisableCommand& record = TheEnableDisableCommand();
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

extern "C" KORVALDEN_API std::int32_t EnableDisableDeleteItem(std::int32_t handle)
{
    return DeleteCommandItem(TheEnableDisableCommand(), handle);
}
