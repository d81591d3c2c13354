// The Dgna* and EnableDisable* exports: one item of each kind, handle 1; the
// library's command records do the work.
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

extern "C" KORVALDEN_API std::int32_t DgnaSendCommand(
    TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command, std::uint8_t parameter)
{
    return g_library.dgnaCommand.SendCommand(target, groupCount, groups, command, parameter);
}

extern "C" KORVALDEN_API std::int32_t DgnaGetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command,
    std::uint8_t* parameter, std::uint32_t* groupCount, DgnaGroupResult** groups)
{
    return g_library.dgnaCommand.GetResult(handle, target, command, parameter, groupCount, groups);
}

extern "C" KORVALDEN_API std::int32_t DgnaDeleteItem(std::int32_t handle)
{
    return g_library.dgnaCommand.DeleteItem(handle);
}

extern "C" KORVALDEN_API std::int32_t EnableDisableSendCommand(
    TetraAddress target, std::uint8_t command, std::uint8_t mode)
{
    return g_library.enableDisableCommand.SendCommand(target, command, mode);
}

extern "C" KORVALDEN_API std::int32_t EnableDisableGetResult(std::int32_t handle, TetraAddress* target,
    std::uint8_t* command, std::uint8_t* mode, std::uint32_t* result, std::uint8_t* value1, std::uint8_t* value2)
{
    return g_library.enableDisableCommand.GetResult(handle, target, command, mode, result, value1, value2);
}

extern "C" KORVALDEN_API std::int32_t EnableDisableDeleteItem(std::int32_t handle)
{
    return g_library.enableDisableCommand.DeleteItem(handle);
}
