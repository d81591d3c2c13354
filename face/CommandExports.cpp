// The Dgna* and EnableDisable* exports: one item of each kind, handle 1; the
// library's command records do the work.
#include "face/ResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

// Sent gives the item's handle, 1.
constexpr ResultCode<CommandResult> kSendCodes[] = {
    { CommandResult::Sent, 1 },
    { CommandResult::BadArgument, -1 },
    { CommandResult::Busy, -5 },
    { CommandResult::NotSent, -3 },
};

// 1 when the answer came, 0 while it is awaited, -2 when nothing is pending for the handle.
constexpr ResultCode<CommandResult> kGetResultCodes[] = {
    { CommandResult::Answered, 1 },
    { CommandResult::NoAnswerYet, 0 },
    { CommandResult::BadArgument, -1 },
    { CommandResult::NothingPending, -2 },
};

// Deleting reports only a bad argument; every other handle result is 0.
constexpr ResultCode<CommandResult> kDeleteCodes[] = {
    { CommandResult::Done, 0 },
    { CommandResult::BadArgument, -1 },
};

extern "C" KORVALDEN_API std::int32_t DgnaSendCommand(
    TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command, std::uint8_t parameter)
{
    // The span may name more groups than the caller has: more than one is
    // refused before any is read.
    if (groups == nullptr)
        return -1;
    // The span is built from the caller's pointer and count as given; the command record decides
    // how many groups it reads.
    return CodeOf(kSendCodes, g_library.dgnaCommand.SendCommand(target, { groups, groupCount }, command, parameter));
}

extern "C" KORVALDEN_API std::int32_t DgnaGetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* parameter, std::uint32_t* groupCount, DgnaGroupResult** groups)
{
    // All five out-pointers are checked before the record is asked, so a null one leaves the
    // command state untouched.
    if (target == nullptr || command == nullptr || parameter == nullptr || groupCount == nullptr || groups == nullptr)
        return -1;
    DgnaCommandView view;
    const CommandResult result = g_library.dgnaCommand.GetResult(handle, view);
    // The outputs are written only on Answered; on every other result the caller's variables keep
    // their values.
    if (result == CommandResult::Answered) {
        *target = view.target;
        *command = view.command;
        *parameter = view.parameter;
        *groupCount = view.groupCount;
        *groups = view.groups;
    }
    // The handle itself is checked by the command record, not here.
    return CodeOf(kGetResultCodes, result);
}

extern "C" KORVALDEN_API std::int32_t DgnaDeleteItem(std::int32_t handle)
{
    return CodeOf(kDeleteCodes, g_library.dgnaCommand.DeleteItem(handle));
}

extern "C" KORVALDEN_API std::int32_t EnableDisableSendCommand(
    TetraAddress target, std::uint8_t command, std::uint8_t mode)
{
    // Uses the same send numbers as the DGNA command: 1 for sent, -5 busy, -3 not sent.
    return CodeOf(kSendCodes, g_library.enableDisableCommand.SendCommand(target, command, mode));
}

// The command is written while its answer is awaited, the answer once it came.
extern "C" KORVALDEN_API std::int32_t EnableDisableGetResult(std::int32_t handle, TetraAddress* target,
    std::uint8_t* command, std::uint8_t* mode, std::uint32_t* result, std::uint8_t* value1, std::uint8_t* value2)
{
    if (target == nullptr || command == nullptr || mode == nullptr || result == nullptr || value1 == nullptr
        || value2 == nullptr)
        return -1;
    EnableDisableView view;
    const CommandResult got = g_library.enableDisableCommand.GetResult(handle, view);
    // The command's own fields are written while its answer is awaited as well as once it came.
    if (got == CommandResult::NoAnswerYet || got == CommandResult::Answered) {
        *target = view.target;
        *command = view.command;
        *mode = view.mode;
    }
    // The answer's values are written only once the answer came.
    if (got == CommandResult::Answered) {
        *result = view.result;
        *value1 = view.value1;
        *value2 = view.value2;
    }
    // The same result numbers as the DGNA query, so 0 means still waiting.
    return CodeOf(kGetResultCodes, got);
}

extern "C" KORVALDEN_API std::int32_t EnableDisableDeleteItem(std::int32_t handle)
{
    return CodeOf(kDeleteCodes, g_library.enableDisableCommand.DeleteItem(handle));
}
