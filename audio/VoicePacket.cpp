/*
 * Reads and writes the voice datagram laid out in VoicePacket.h, and names the parse errors.
 * ParseVoicePacket rejects an oversized size before reading, then relies on the reader's failure
 * flag, checked once after the header and once after the parts, to catch any read past the end.
 * BuildVoicePacket derives the flags from the presence fields, so the flags written always match
 * the parts written.
 */
#include "audio/VoicePacket.h"

#include "platform/ByteCursor.h"

const char* VoicePacketErrorName(VoicePacketError error)
{
    switch (error) {
    case VoicePacketError::None:
        return "none";
    case VoicePacketError::Short:
        return "short";
    case VoicePacketError::Oversized:
        return "oversized";
    case VoicePacketError::ReservedFlags:
        return "reserved flags";
    }
    // A value outside the enumerators yields "?".
    return "?";
}

VoicePacketError ParseVoicePacket(const std::uint8_t* datagram, std::size_t size, VoicePacket& packet)
{
    // The socket's buffer holds one byte more than the limit, so a reported size of 2001 lands
    // here as Oversized.
    if (size > kVoiceDatagramMaxBytes)
        return VoicePacketError::Oversized;
    CByteReader in(datagram, size);
    in.Skip(4);
    packet.channel = in.GetU8();
    in.Skip(1);
    packet.sequence = in.GetU8();
    const std::uint8_t flags = in.GetU8();
    // The header takes 8 bytes; a 7-byte datagram fails here before its flags are used.
    if (in.Failed())
        return VoicePacketError::Short;
    if ((flags & kVoiceFlagsReserved) != 0)
        return VoicePacketError::ReservedFlags;
    packet.hasFrame1 = (flags & kVoiceFlagFrame1) != 0;
    packet.hasFrame2 = (flags & kVoiceFlagFrame2) != 0;
    packet.hasBlock1 = (flags & kVoiceFlagBlock1) != 0;
    packet.hasBlock2 = (flags & kVoiceFlagBlock2) != 0;
    // The flags alone would let a short datagram be read past its end.
    if (packet.hasFrame1)
        in.GetBytes(packet.frame1.data(), kVoiceFrameBytes);
    if (packet.hasFrame2)
        in.GetBytes(packet.frame2.data(), kVoiceFrameBytes);
    if (packet.hasBlock1)
        in.GetBytes(packet.block1.data(), kVoiceBlockBytes);
    if (packet.hasBlock2)
        in.GetBytes(packet.block2.data(), kVoiceBlockBytes);
    // Flags 0xC0 announce 8 + 2 × 18 = 44 bytes: 43 bytes gives Short, while 50 bytes parses with
    // the last 6 ignored.
    return in.Failed() ? VoicePacketError::Short : VoicePacketError::None;
}

std::size_t BuildVoicePacket(const VoicePacket& packet, std::array<std::uint8_t, kVoicePacketMaxBytes>& out)
{
    std::uint8_t flags = 0;
    if (packet.hasFrame1)
        flags |= kVoiceFlagFrame1;
    if (packet.hasFrame2)
        flags |= kVoiceFlagFrame2;
    if (packet.hasBlock1)
        flags |= kVoiceFlagBlock1;
    if (packet.hasBlock2)
        flags |= kVoiceFlagBlock2;
    CByteCursor w(out.data(), out.size());
    w.PutU32(0);
    w.PutU8(packet.channel);
    w.PutU8(0);
    // Sequence 5 goes out as 0x85.
    w.PutU8(static_cast<std::uint8_t>(packet.sequence | kVoiceSequenceMark));
    w.PutU8(flags);
    if (packet.hasFrame1)
        w.PutBytes(packet.frame1.data(), kVoiceFrameBytes);
    if (packet.hasFrame2)
        w.PutBytes(packet.frame2.data(), kVoiceFrameBytes);
    if (packet.hasBlock1)
        w.PutBytes(packet.block1.data(), kVoiceBlockBytes);
    if (packet.hasBlock2)
        w.PutBytes(packet.block2.data(), kVoiceBlockBytes);
    // The position is the byte count: 8 for the header alone, 76 with all four parts.
    return w.Position();
}
