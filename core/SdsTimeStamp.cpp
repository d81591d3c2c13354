/*
 * Packs a local time into two numbers: year, month and day as decimal digits, and the seconds
 * since midnight.
 */
#include "core/SdsTimeStamp.h"

SdsTimeStamp MakeSdsTimeStamp(const PlatformLocalTime& local)
{
    SdsTimeStamp stamp {};
    stamp.date = static_cast<std::uint32_t>((local.year * 100 + local.month) * 100 + local.day);
    // For 01:02:03 this gives (1*60+2)*60+3 = 3723.
    stamp.seconds = static_cast<std::uint32_t>((local.hour * 60 + local.minute) * 60 + local.second);
    return stamp;
}

SdsTimeStamp GetSdsTimeStamp()
{
    return MakeSdsTimeStamp(PlatformGetLocalTime());
}
