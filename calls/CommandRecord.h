// DGNA and enable/disable commands: one record of each kind, one command
// pending at a time, handle always 1. The record's lock is held over the
// check, the send and the fill, so an answer that comes back at once is
// never lost and two threads cannot both send (the send lock of the gateway
// link is a leaf under it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "korvalden/KorvaldenApi.h"
#include "link/GatewayCatalogue.h"
#include "link/GatewayMessages.h"
#include "link/GatewayPorts.h"
#include "platform/Lock.h"

class CApiState;

// What a command operation did; the exports give each result its number.
enum class [[nodiscard]] CommandResult {
    Done,
    // A handle other than 1, or an argument out of range.
    BadArgument,
    // No command is pending (nothing was sent, or it was deleted).
    NothingPending,
    // A command is pending already.
    Busy,
    // No link, or the send failed.
    NotSent,
    Sent,
    // The pending command has no answer yet.
    NoAnswerYet,
    Answered,
};

const char* CommandResultName(CommandResult result);

constexpr std::size_t kMaxDgnaGroups = kDgnaRequestGroups;
constexpr std::uint32_t kDgnaResultPending = 196;
constexpr std::uint8_t kDgnaResultPerGroup = 199;

// What the two commands share: the gateway sender and the API state (for
// the own network) they are handed, and the fields of the one pending item.
class CCommandRecord : public CCriticalSection {
public:
    CCommandRecord(IGatewaySender& sender, CApiState& state)
        : m_sender(sender)
        , m_state(state)
    {
    }
    CCommandRecord(const CCommandRecord&) = delete;
    CCommandRecord& operator=(const CCommandRecord&) = delete;

    // The delete export: the one item has handle 1.
    CommandResult DeleteItem(std::int32_t handle);

    std::uint8_t inUse = 0;
    std::uint8_t resultReady = 0;
    TetraAddress target {};
    std::uint8_t command = 0;

protected:
    IGatewaySender& m_sender;
    CApiState& m_state;
};

// A DGNA command as its answer reads it: the groups are the record's own.
struct DgnaCommandView {
    TetraAddress target {};
    std::uint8_t command = 0;
    std::uint8_t parameter = 0;
    std::uint32_t groupCount = 0;
    DgnaGroupResult* groups = nullptr;
};

// An enable/disable command and its answer (result and values once Answered).
struct EnableDisableView {
    TetraAddress target {};
    std::uint8_t command = 0;
    std::uint8_t mode = 0;
    std::uint32_t result = 0;
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;
};

class CDgnaCommand : public CCommandRecord {
public:
    using CCommandRecord::CCommandRecord;

    // The Dgna* exports' work: Sent, or why not. The target and the groups
    // (the caller's) are completed with the own network.
    CommandResult SendCommand(
        TetraAddress target, std::span<TetraAddress> groups, std::uint8_t command, std::uint8_t parameter);
    // NoAnswerYet, or Answered with the command written.
    CommandResult GetResult(std::int32_t handle, DgnaCommandView& out);

    // Message 73 with up to 40 groups: Sent, NotSent, or BadArgument for more.
    CommandResult Send(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
        std::uint8_t command, std::uint8_t parameter);

    // The router's row of the answer.
    std::array<GatewayRoute, 1> Routes();

    std::uint8_t parameter = 0;
    std::array<DgnaGroupResult, 1> groups {};
    std::uint16_t groupCount = 0;

private:
    // The answer; its entries follow its fixed part in the payload.
    void OnResult(const GatewayMessage::DgnaResult& m, GatewayPayload payload);
};

class CEnableDisableCommand : public CCommandRecord {
public:
    using CCommandRecord::CCommandRecord;

    // The EnableDisable* exports' work: Sent, or why not.
    CommandResult SendCommand(TetraAddress target, std::uint8_t command, std::uint8_t mode);
    // NoAnswerYet with the command written, or Answered with the answer too.
    CommandResult GetResult(std::int32_t handle, EnableDisableView& out);

    // Message 65: Sent or NotSent.
    CommandResult Send(const TetraAddress& target, std::uint8_t command, std::uint8_t mode);

    // The router's row of the answer.
    std::array<GatewayRoute, 1> Routes();

    std::uint8_t mode = 0;
    std::uint32_t result = 0;
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;

private:
    void OnResult(const GatewayMessage::EnableDisableResult& m, GatewayPayload payload);
};
