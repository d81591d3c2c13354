// The C numbers of the register's typed results, shared by the subscriber
// exports and the window host, which answer alike.
#pragma once

#include "face/ResultCodes.h"
#include "register/RegisterDownload.h"
#include "register/RegisterLookups.h"

// The six record and key lookups.
inline constexpr ResultCode<RegisterLookupResult> kSubscriberLookupCodes[] = {
    { RegisterLookupResult::Ok, 0 },
    { RegisterLookupResult::BadArgument, -1 },
    { RegisterLookupResult::NotDownloaded, -2 },
    { RegisterLookupResult::NotStored, -3 },
    { RegisterLookupResult::NoRegistration, -4 },
};

inline constexpr ResultCode<RegisterCommandResult> kSubscriberCommandCodes[] = {
    { RegisterCommandResult::Queued, 0 },
    { RegisterCommandResult::TooShort, -1 },
    { RegisterCommandResult::NotDownloaded, -2 },
    { RegisterCommandResult::QueueFull, -3 },
};

inline constexpr ResultCode<RegisterCursorResult> kSubscriberCursorCodes[] = {
    { RegisterCursorResult::Ok, 0 },
    { RegisterCursorResult::NotDownloaded, -2 },
    { RegisterCursorResult::End, -3 },
    { RegisterCursorResult::ReloadNeeded, -4 },
};
