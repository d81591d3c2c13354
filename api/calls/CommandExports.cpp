// The Dgna* and EnableDisable* exports: one item of each kind, handle 1.
#include "api/Address.h"
#include "api/ApiState.h"
#include "api/KorvaldenApi.h"
#include "api/calls/CommandRecord.h"

namespace {

// The delete exports of both command records: the one item has handle 1.
template <typename Record> std::int32_t DeleteCommandItem(Record& record, std::int32_t handle)
{
    // Only handle 1 exists, so any other handle gives -1 without touching the record. Deleting a
    // record that is not in use still returns 0.
    if (handle != 1)
        return -1;
    CLockGuard lock(record);
    // Clearing inUse frees the record for the next send command. The other fields keep their old
    // values until that send overwrites them.
    record.inUse = 0;
    return 0;
}

} // namespace

extern "C" KORVALDEN_API std::int32_t DgnaSendCommand(
    TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command, std::uint8_t parameter)
{
    // At most one group is accepted, which matches the record's one-entry group array. A group
    // count of 0 still needs a non-null groups pointer.
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || groupCount > 1 || groups == nullptr || command > 4)
        return -1;
    for (std::uint32_t g = 0; g < groupCount; ++g)
        if (ValidateTetraAddress(&groups[g]) != AddressCheck::Valid)
            return -1;
    // Commands 2 to 4 need a parameter from 1 to 6; commands 0 and 1 take any parameter.
    if (command >= 2 && (parameter == 0 || parameter > 6))
        return -1;
    const TetraAddress own = TheApiState().GetOwnTsi();
    CompleteWithOwnNetwork(target, own);
    for (std::uint32_t g = 0; g < groupCount; ++g)
        CompleteWithOwnNetwork(groups[g], own);

    CDgnaCommand& record = TheDgnaCommand();
    CLockGuard lock(record);
    // Returns -5 while an earlier command is still held; the caller must remove it with
    // DgnaDeleteItem first.
    if (record.inUse)
        return -5;
    // A failed send returns -3 and leaves the record free, so the command can be sent again.
    if (SendDgna(target, groups, groupCount, command, parameter) != CommandSendResult::Sent)
        return -3;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.parameter = parameter;
    // Clearing the array first leaves every entry past groupCount zeroed.
    record.groups = {};
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        record.groups[g].group = groups[g];
        // The entry keeps this value until OnDgnaResult writes the gateway's answer for the group.
        record.groups[g].result = kDgnaResultPending;
    }
    record.groupCount = static_cast<std::uint16_t>(groupCount);
    return 1;
}

extern "C" KORVALDEN_API std::int32_t DgnaGetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* parameter, std::uint32_t* groupCount, DgnaGroupResult** groups)
{
    // Returns -1 for a bad argument, -2 with no command held, 0 while the answer is awaited, and 1
    // once the outputs are filled.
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
    // Commands 0 to 2 and modes 1 to 3 are accepted. SendEnableDisable later splits the mode into
    // its two bits.
    if (ValidateTetraAddress(&target) != AddressCheck::Valid || command > 2 || mode == 0 || mode > 3)
        return -1;
    CompleteWithOwnNetwork(target, TheApiState().GetOwnTsi());
    CEnableDisableCommand& record = TheEnableDisableCommand();
    CLockGuard lock(record);
    if (record.inUse)
        return -5;
    if (SendEnableDisable(target, command, mode) != CommandSendResult::Sent)
        return -3;
    record.inUse = 1;
    record.resultReady = 0;
    record.target = target;
    record.command = command;
    record.mode = mode;
    // The old answer values are cleared, so a pending command never shows the previous result.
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
    // Unlike DgnaGetResult, target, command and mode are written out even while the answer is
    // pending and 0 is returned.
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
