/*
 * CheckCpuFeatures is true only when the platform query for MMX, SSE and SSE2 together says so.
 */
#include "audio/AudioSubsystem.h"
#include "platform/System.h"

bool CAudioSubsystem::CheckCpuFeatures() const
{
    return PlatformCpuHasMmxSseSse2();
}
