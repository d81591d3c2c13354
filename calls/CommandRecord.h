// DGNA and enable/disable commands: one record of each kind, one command
// pending at a time, handle always 1. The record's lock is held over the
// check, the send and the fill, so an answer that comes back at once is
// never lost and two threads cannot both send (the send lock of the gateway
// link is a leaf under it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "korvalden/KorvaldenApi.h"
#include "link/GatewayCatalogue.h"
#include "link/GatewayMessages.h"
#include "link/GatewayPorts.h"
#include "platform/Lock.h"

class CApiState;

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
    std::int32_t DeleteItem(std::int32_t handle);

    std::uint8_t inUse = 0;
    std::uint8_t resultReady = 0;
    TetraAddress target {};
    std::uint8_t command = 0;

protected:
    IGatewaySender& m_sender;
    CApiState& m_state;
};

enum class [[nodiscard]] CommandSendResult {
    Sent,
    TooManyGroups, // more than kMaxDgnaGroups
    NotSent,       // no link, or the send failed
};

class CDgnaCommand : public CCommandRecord {
public:
    using CCommandRecord::CCommandRecord;

    // The Dgna* exports' work, with their results.
    std::int32_t SendCommand(TetraAddress target, std::uint32_t groupCount, TetraAddress* groups, std::uint8_t command,
        std::uint8_t parameter);
    std::int32_t GetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command, std::uint8_t* parameter,
        std::uint32_t* groupCount, DgnaGroupResult** groups);

    // Message 73 with up to 40 groups.
    CommandSendResult Send(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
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

    // The EnableDisable* exports' work, with their results.
    std::int32_t SendCommand(TetraAddress target, std::uint8_t command, std::uint8_t mode);
    std::int32_t GetResult(std::int32_t handle, TetraAddress* target, std::uint8_t* command, std::uint8_t* mode,
        std::uint32_t* result, std::uint8_t* value1, std::uint8_t* value2);

    // Message 65.
    CommandSendResult Send(const TetraAddress& target, std::uint8_t command, std::uint8_t mode);

    // The router's row of the answer.
    std::array<GatewayRoute, 1> Routes();

    std::uint8_t mode = 0;
    std::uint32_t result = 0;
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;

private:
    void OnResult(const GatewayMessage::EnableDisableResult& m, GatewayPayload payload);
};
