// The Call* exports: the library's call tables do the work.
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

extern "C" KORVALDEN_API std::int32_t CallSetup2(
    TetraAddress* party, std::uint8_t priority, std::uint8_t callType, std::uint32_t hook)
{
    return g_library.calls.Setup(party, priority, callType, hook);
}

extern "C" KORVALDEN_API std::int32_t CallSetup(TetraAddress* party, std::uint8_t priority, std::uint8_t callType)
{
    return g_library.calls.Setup(party, priority, callType);
}

extern "C" KORVALDEN_API std::int32_t CallGetNewIncomingCall(CallInfo* info)
{
    return g_library.calls.GetNewIncomingCall(info);
}

extern "C" KORVALDEN_API std::int32_t CallGetCallParameter(std::int32_t handle, CallInfo* info)
{
    return g_library.calls.GetCallParameter(handle, info);
}

extern "C" KORVALDEN_API std::int32_t CallActivatePtt(std::int32_t handle, std::uint8_t priority)
{
    return g_library.calls.ActivatePtt(handle, priority);
}

extern "C" KORVALDEN_API std::int32_t CallReleasePtt(std::int32_t handle)
{
    return g_library.calls.ReleasePtt(handle);
}

extern "C" KORVALDEN_API std::int32_t CallIncomingCallConnect(std::int32_t handle)
{
    return g_library.calls.IncomingCallConnect(handle);
}

extern "C" KORVALDEN_API std::int32_t CallDisconnect(std::int32_t handle, std::uint8_t cause)
{
    return g_library.calls.Disconnect(handle, cause);
}

extern "C" KORVALDEN_API std::int32_t CallDeleteItem(std::int32_t handle)
{
    return g_library.calls.DeleteItem(handle);
}
