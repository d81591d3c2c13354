// What a call operation or an event's action did. The exports give each
// result its number, export by export.
#pragma once

#include <cstdint>

enum class [[nodiscard]] CallResult : std::uint8_t {
    Done,
    // A handle outside 1 to 255, or an argument out of range.
    BadArgument,
    // A PTT in a duplex call, or its activation in a marked simplex call.
    NoPttInCall,
    // The record is free or its call is not in a phase for the operation.
    NoCall,
    // No link, or a message that could not be sent.
    NotSent,
    // No record is free, or a set-up without an id is pending.
    NoFreeRecord,
    // The party of an individual set-up is calling in.
    PartyCallingIn,
    // The incoming set-up ended before it was accepted; it is released.
    SetupEnded,
    // The call has ended: a disconnect sends nothing.
    AlreadyEnded,
    // No incoming call waits to be reported.
    NoneNew,
    // The life cycle has no row for the event.
    Refused,
};

const char* CallResultName(CallResult result);

// A result that names a record: its handle when Done.
struct [[nodiscard]] CallHandleResult {
    CallResult result;
    std::int32_t handle = 0;
};
