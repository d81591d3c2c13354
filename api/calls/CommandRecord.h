// DGNA and enable/disable commands: one record of each kind, one command
// pending at a time, handle always 1. The record's lock is held over the
// check, the send and the fill, so an answer that comes back at once is
// never lost and two threads cannot both send.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/KorvaldenApi.h"
#include "api/link/GatewayCatalogue.h"
#include "platform/Lock.h"

constexpr std::size_t kMaxDgnaGroups = kDgnaRequestGroups;
constexpr std::uint32_t kDgnaResultPending = 196;
constexpr std::uint8_t kDgnaResultPerGroup = 199;

class CCommandRecord : public CCriticalSection {
public:
    std::uint8_t inUse = 0;
    std::uint8_t resultReady = 0;
    TetraAddress target {};
    std::uint8_t command = 0;
};

class CDgnaCommand : public CCommandRecord {
public:
    std::uint8_t parameter = 0;
    std::array<DgnaGroupResult, 1> groups {};
    std::uint16_t groupCount = 0;
};

class CEnableDisableCommand : public CCommandRecord {
public:
    std::uint8_t mode = 0;
    std::uint32_t result = 0;
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;
};

CDgnaCommand& TheDgnaCommand();
CEnableDisableCommand& TheEnableDisableCommand();

enum class [[nodiscard]] CommandSendResult {
    Sent,
    TooManyGroups, // more than kMaxDgnaGroups
    NotSent, // no link, or the send failed
};

// Message 73 with up to 40 groups.
CommandSendResult SendDgna(const TetraAddress& target, const TetraAddress* groups, std::size_t groupCount,
    std::uint8_t command, std::uint8_t parameter);
// Message 65.
CommandSendResult SendEnableDisable(const TetraAddress& target, std::uint8_t command, std::uint8_t mode);

// The answers; the DGNA result's entries follow its fixed part in the payload.
void OnDgnaResult(const GatewayMessage::DgnaResult& m, GatewayPayload payload);
void OnEnableDisableResult(const GatewayMessage::EnableDisableResult& m, GatewayPayload payload);
