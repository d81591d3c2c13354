// The frames of the SDS tests: a recorder in place of the gateway link, and
// received messages written field by field for the test's own TSI.
#pragma once

#include <cstdint>
#include <vector>

#include "link/GatewayPorts.h"
#include "tests/sds/SdsPayload.h"

namespace sdstest {

using FrameBytes = std::vector<std::uint8_t>;

// The own identity SetUp installs. CPayload fills in this network for the addresses it writes.
constexpr std::uint32_t kOwnSsi = 0x0ABCDE;
constexpr std::uint16_t kOwnMnc = 1001;
constexpr std::uint16_t kOwnMcc = 262;

struct Frame {
    std::uint16_t type;
    FrameBytes payload;
};

// With result 0 it records each frame, returns 0 and reports itself connected. Any other result
// drops the frame, returns that value and reports no connection.
struct CFrameRecorder final : IGatewaySender {
    std::vector<Frame> frames;
    std::int32_t result = 0;
    std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) override
    {
        if (result == 0)
            frames.push_back({ type, FrameBytes(payload, payload + length) });
        return result;
    }
    bool IsConnected() const override { return result == 0; }
    std::uint32_t CurrentGateway() const override { return 0; }
};

// Little-endian read. The top byte is widened to 32 bits before the 24-bit shift so the shift is
// done unsigned.
inline std::uint32_t U32At(const FrameBytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t { b[at + 3] } << 24);
}

// A received message written field by field.
using CPayload = sdstest::CPayloadFor<kOwnMnc, kOwnMcc>;

inline FrameBytes StatusFrom(std::uint32_t source, std::uint16_t status, std::uint32_t destination = kOwnSsi)
{
    return CPayload(36).Tsi(0, source).U16(24, status).Tsi(28, destination).bytes;
}

// The fields take 82 bytes, plus two user-data bytes 'h' and 'i' at 82 and 83 that match the
// default 16 bits.
inline FrameBytes SdsTlFrom(std::uint32_t source, std::uint8_t reference, std::uint32_t request,
    std::uint32_t destination = kOwnSsi, std::uint16_t bits = 16)
{
    return CPayload(82 + 2)
        .Tsi(0, source)
        .U8(24, 130)
        .U32(28, request)
        .U8(68, reference)
        .Tsi(72, destination)
        .U16(80, bits)
        .U8(82, 'h')
        .U8(83, 'i')
        .bytes;
}

// Reference at 60, acknowledge request as a 32-bit flag at 64, report status at 68.
inline FrameBytes ReportFrom(std::uint32_t party, std::uint8_t reference, std::uint8_t status, bool acknowledge)
{
    return CPayload(69).Tsi(0, party).U8(24, 130).U8(60, reference).U32(64, acknowledge ? 1 : 0).U8(68, status).bytes;
}

// Type at 24 and reference at 28, with no address written.
inline FrameBytes AckOf(std::uint8_t reference, std::uint32_t type)
{
    return CPayload(29).U32(24, type).U8(28, reference).bytes;
}

} // namespace sdstest
