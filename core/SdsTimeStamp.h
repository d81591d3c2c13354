// SdsTimeStamp: local date and seconds since local midnight.
#pragma once

#include "korvalden/KorvaldenApi.h"
#include "platform/Clock.h"

// The stamp of the current local time, from the clock in force.
SdsTimeStamp GetSdsTimeStamp();
SdsTimeStamp MakeSdsTimeStamp(const PlatformLocalTime& local);

// The older of two stamps has the smaller date, and on equal dates the
// smaller seconds.
inline bool IsOlder(const SdsTimeStamp& a, const SdsTimeStamp& b)
{
    return a.date != b.date ? a.date < b.date : a.seconds < b.seconds;
}
