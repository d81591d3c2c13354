// The Call* exports: the library's call tables do the work. An event the
// life cycle refuses gives the export's own "nothing to do".
#include "face/ResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

// Done gives the new call's handle instead.
constexpr ResultCode<CallResult> kSetupCodes[] = {
    { CallResult::BadArgument, -1 },
    { CallResult::PartyCallingIn, -6 },
    { CallResult::NotSent, -3 },
    { CallResult::Refused, -5 },
    { CallResult::NoFreeRecord, -5 },
};

namespace {

// Setup answers with the new call's handle on Done and with a negative code from kSetupCodes
// otherwise.
std::int32_t SetupCode(CallHandleResult setup)
{
    // Done has no table entry and is handled here; Refused and NoFreeRecord both map to -5, so the
    // caller cannot tell them apart.
    return setup.result == CallResult::Done ? setup.handle : CodeOf(kSetupCodes, setup.result);
}

} // namespace

extern "C" KORVALDEN_API std::int32_t CallSetup2(
    TetraAddress* party, std::uint8_t priority, std::uint8_t callType, std::uint32_t hook)
{
    if (party == nullptr)
        return -1;
    // CallSetup2 passes the hook on; CallSetup calls the overload without one.
    return SetupCode(g_library.calls.Setup(*party, priority, callType, hook));
}

extern "C" KORVALDEN_API std::int32_t CallSetup(TetraAddress* party, std::uint8_t priority, std::uint8_t callType)
{
    if (party == nullptr)
        return -1;
    return SetupCode(g_library.calls.Setup(*party, priority, callType));
}

// Done gives the call's handle instead.
constexpr ResultCode<CallResult> kNewIncomingCodes[] = {
    { CallResult::NoneNew, 0 },
    { CallResult::BadArgument, -1 },
};

extern "C" KORVALDEN_API std::int32_t CallGetNewIncomingCall(CallInfo* info)
{
    if (info == nullptr)
        return -1;
    const CallHandleResult found = g_library.calls.GetNewIncomingCall(*info);
    // NoneNew gives 0, BadArgument -1; on Done the call's handle is returned and the info record
    // has been filled by the call table.
    return found.result == CallResult::Done ? found.handle : CodeOf(kNewIncomingCodes, found.result);
}

// A missing call is -2; the info record is filled by the call table, not here.
constexpr ResultCode<CallResult> kParameterCodes[] = {
    { CallResult::Done, 0 },
    { CallResult::BadArgument, -1 },
    { CallResult::NoCall, -2 },
};

extern "C" KORVALDEN_API std::int32_t CallGetCallParameter(std::int32_t handle, CallInfo* info)
{
    if (info == nullptr)
        return -1;
    return CodeOf(kParameterCodes, g_library.calls.GetCallParameter(handle, *info));
}

// A PTT in a call that takes none is a bad argument.
constexpr ResultCode<CallResult> kPttCodes[] = {
    { CallResult::Done, 0 },
    { CallResult::BadArgument, -1 },
    { CallResult::NoPttInCall, -1 },
    { CallResult::NoCall, -2 },
    { CallResult::Refused, -2 },
    { CallResult::NotSent, -3 },
};

extern "C" KORVALDEN_API std::int32_t CallActivatePtt(std::int32_t handle, std::uint8_t priority)
{
    // Activate and release share one table: BadArgument and NoPttInCall both give -1, NoCall and
    // Refused both give -2.
    return CodeOf(kPttCodes, g_library.calls.ActivatePtt(handle, priority));
}

extern "C" KORVALDEN_API std::int32_t CallReleasePtt(std::int32_t handle)
{
    return CodeOf(kPttCodes, g_library.calls.ReleasePtt(handle));
}

constexpr ResultCode<CallResult> kConnectCodes[] = {
    { CallResult::Done, 0 },
    { CallResult::BadArgument, -1 },
    { CallResult::NoCall, -2 },
    { CallResult::Refused, -2 },
    { CallResult::SetupEnded, -6 },
};

extern "C" KORVALDEN_API std::int32_t CallIncomingCallConnect(std::int32_t handle)
{
    // A refused connect reads like a missing call, -2; SetupEnded gives -6.
    return CodeOf(kConnectCodes, g_library.calls.IncomingCallConnect(handle));
}

// AlreadyEnded gives 1, and a refused disconnect 0 like Done, so only negative results report
// failures.
constexpr ResultCode<CallResult> kDisconnectCodes[] = {
    { CallResult::AlreadyEnded, 1 },
    { CallResult::Done, 0 },
    { CallResult::Refused, 0 },
    { CallResult::BadArgument, -1 },
    { CallResult::NoCall, -2 },
};

extern "C" KORVALDEN_API std::int32_t CallDisconnect(std::int32_t handle, std::uint8_t cause)
{
    // The cause is passed on unchecked; its range is left to the call table.
    return CodeOf(kDisconnectCodes, g_library.calls.Disconnect(handle, cause));
}

// A refused delete also gives 0, so the caller sees it as done.
constexpr ResultCode<CallResult> kDeleteCodes[] = {
    { CallResult::Done, 0 },
    { CallResult::Refused, 0 },
    { CallResult::BadArgument, -1 },
};

extern "C" KORVALDEN_API std::int32_t CallDeleteItem(std::int32_t handle)
{
    // Only BadArgument is reported as a failure of a delete.
    return CodeOf(kDeleteCodes, g_library.calls.DeleteItem(handle));
}
