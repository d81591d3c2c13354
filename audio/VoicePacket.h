// The UDP payload of speech between the library and the gateway node, in both
// directions: an 8-byte header and up to two 18-byte speech frames (60 ms of
// one audio channel), possibly followed by two 16-byte blocks that carry
// nothing for us.
//
//   offset 0  u32 0            (not examined on receipt)
//          4  u8  channel index
//          5  u8  0            (not examined on receipt)
//          6  u8  sequence, bit 7 always set when sent
//          7  u8  flags: 0x80 frame 1, 0x40 frame 2, 0x20 block 1, 0x10 block 2; bits 2..0 zero
//          8  the present parts without gaps: frame 1, frame 2, block 1, block 2
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kVoiceHeaderBytes = 8;
constexpr std::size_t kVoiceFrameBytes = 18;
constexpr std::size_t kVoiceBlockBytes = 16;
constexpr std::size_t kVoicePacketMaxBytes = kVoiceHeaderBytes + 2 * kVoiceFrameBytes + 2 * kVoiceBlockBytes;
// What a receiver reads at most; anything longer is no voice packet.
constexpr std::size_t kVoiceDatagramMaxBytes = 2000;

constexpr std::uint8_t kVoiceFlagFrame1 = 0x80;
constexpr std::uint8_t kVoiceFlagFrame2 = 0x40;
constexpr std::uint8_t kVoiceFlagBlock1 = 0x20;
constexpr std::uint8_t kVoiceFlagBlock2 = 0x10;
constexpr std::uint8_t kVoiceFlagsReserved = 0x07;
constexpr std::uint8_t kVoiceSequenceMark = 0x80;

using VoiceFrame = std::array<std::uint8_t, kVoiceFrameBytes>;
using VoiceBlock = std::array<std::uint8_t, kVoiceBlockBytes>;

struct VoicePacket {
    std::uint8_t channel = 0;
    std::uint8_t sequence = 0;
    bool hasFrame1 = false;
    bool hasFrame2 = false;
    bool hasBlock1 = false;
    bool hasBlock2 = false;
    VoiceFrame frame1 {};
    VoiceFrame frame2 {};
    VoiceBlock block1 {};
    VoiceBlock block2 {};
};

enum class VoicePacketError {
    None,
    // Fewer bytes than the header and the parts its flags announce.
    Short,
    // More than a receiver reads.
    Oversized,
    ReservedFlags,
};
const char* VoicePacketErrorName(VoicePacketError error);

// Reads one received datagram of size bytes (the size the socket reported,
// which may exceed what it delivered). Bytes behind the announced parts are
// not looked at.
VoicePacketError ParseVoicePacket(const std::uint8_t* datagram, std::size_t size, VoicePacket& packet);

// Writes the packet for sending: the sequence with bit 7 set, the flags of
// the present parts. The size written, 8 to 76.
std::size_t BuildVoicePacket(const VoicePacket& packet, std::array<std::uint8_t, kVoicePacketMaxBytes>& out);
