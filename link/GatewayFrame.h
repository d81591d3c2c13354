// GatewayFrame: the unit of the gateway TCP stream in both directions.
//   u8 marker (3), u16 message type, u16 payload length (0..10,000), payload
// All numbers little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::uint8_t kGatewayFrameMarker = 3;
constexpr std::size_t kGatewayFrameHeaderSize = 5;
constexpr std::uint16_t kGatewayMaxPayload = 10000;
constexpr std::size_t kGatewayMaxFrame = kGatewayFrameHeaderSize + kGatewayMaxPayload;

// Writes header and payload into out (at least 5 + length bytes); returns the
// frame size.
std::size_t WriteGatewayFrame(std::uint8_t* out, std::uint16_t type, const std::uint8_t* payload, std::uint16_t length);

// Assembles one frame from a byte stream, asking only for the bytes it still
// misses so that nothing of the next frame is taken early.
class CGatewayFrameAssembler {
public:
    enum class Result { Incomplete, Complete, BadMarker, Oversized };

    std::uint8_t* NextBuffer();
    std::size_t Missing() const;
    // Takes n bytes received into NextBuffer().
    Result Commit(std::size_t n);
    void Reset();

    bool HeaderComplete() const { return m_headerCount == kGatewayFrameHeaderSize; }
    bool Empty() const { return m_headerCount == 0; }
    std::uint16_t Type() const { return m_type; }
    std::uint16_t Length() const { return m_length; }
    const std::uint8_t* Payload() const { return m_payload.data(); }

private:
    std::uint16_t m_headerCount = 0;
    std::uint16_t m_payloadCount = 0;
    std::uint16_t m_type = 0;
    std::uint16_t m_length = 0;
    std::array<std::uint8_t, kGatewayFrameHeaderSize> m_header {};
    std::array<std::uint8_t, kGatewayMaxPayload> m_payload {};
};
