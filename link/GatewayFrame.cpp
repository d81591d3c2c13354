/*
 * Builds outgoing gateway frames and reassembles incoming ones in steps. A reader receives at most
 * Missing() bytes into NextBuffer() and passes the count to Commit. Commit fills the 5-byte header
 * first, then decodes marker, type and length, then fills the payload. After a frame is complete
 * or rejected, Reset must be called before the next one.
 */
#include "link/GatewayFrame.h"

#include <cstring>

#include "platform/ByteCursor.h"

std::size_t WriteGatewayFrame(std::uint8_t* out, std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    CByteCursor w(out, kGatewayFrameHeaderSize);
    w.PutU8(kGatewayFrameMarker);
    w.PutU16(type);
    w.PutU16(length);
    if (length != 0)
        std::memcpy(out + kGatewayFrameHeaderSize, payload, length);
    return kGatewayFrameHeaderSize + length;
}

std::uint8_t* CGatewayFrameAssembler::NextBuffer()
{
    if (!HeaderComplete())
        return m_header.data() + m_headerCount;
    return m_payload.data() + m_payloadCount;
}

std::size_t CGatewayFrameAssembler::Missing() const
{
    if (!HeaderComplete())
        return kGatewayFrameHeaderSize - m_headerCount;
    return static_cast<std::size_t>(m_length - m_payloadCount);
}

CGatewayFrameAssembler::Result CGatewayFrameAssembler::Commit(std::size_t n)
{
    // Clamping keeps a count from running past the header or the payload end.
    if (n > Missing())
        n = Missing();
    if (!HeaderComplete()) {
        m_headerCount = static_cast<std::uint16_t>(m_headerCount + n);
        if (!HeaderComplete())
            return Result::Incomplete;
        CByteReader r(m_header.data(), m_header.size());
        const std::uint8_t marker = r.GetU8();
        m_type = r.GetU16();
        m_length = r.GetU16();
        m_payloadCount = 0;
        if (marker != kGatewayFrameMarker)
            return Result::BadMarker;
        // The payload array holds only kGatewayMaxPayload bytes, so longer lengths are refused
        // here.
        if (m_length > kGatewayMaxPayload)
            return Result::Oversized;
    } else {
        m_payloadCount = static_cast<std::uint16_t>(m_payloadCount + n);
    }
    // A zero-length frame completes as soon as its header does.
    return m_payloadCount == m_length ? Result::Complete : Result::Incomplete;
}

void CGatewayFrameAssembler::Reset()
{
    m_headerCount = 0;
    m_payloadCount = 0;
    m_type = 0;
    m_length = 0;
}
