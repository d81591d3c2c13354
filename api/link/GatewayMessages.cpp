/*
 * Builds the payloads of the link's own outgoing messages and handles the two incoming messages
 * the link routes itself. The senders fill a zero-initialised fixed-size array through a
 * CByteCursor, so any byte they skip goes out as 0, then pass the array to the link's SendFrame. A
 * PIN challenge is answered at once with a hash of the working copy's PIN combined with the
 * challenge. The node information is parsed, stored in the API state under one lock, and followed
 * by a register download request. LinkGatewayRoutes pairs these two handlers with their types for
 * the router.
 */
#include "api/link/GatewayMessages.h"

#include <array>
#include <cstring>

#include "api/ApiState.h"
#include "api/ByteCursor.h"
#include "api/LinkWorkingCopy.h"
#include "api/link/GatewayLink.h"

namespace {

template <std::size_t N> std::int32_t Send(GatewayMessageType type, const std::array<std::uint8_t, N>& payload)
{
    // N is the array's compile-time size, so every frame carries the whole payload, trailing zero
    // bytes included.
    return TheGatewayLink().SendFrame(ToWire(type), payload.data(), static_cast<std::uint16_t>(N));
}

// Decimal digits of a number as a dialled address, most significant first
// (none for 0).
TetraAddress DialledFromNumber(std::uint32_t number)
{
    TetraAddress a {};
    a.kind = TETRA_ADDRESS_DIALLED;
    // Ten places are enough, since the largest uint32 value has ten decimal digits. For example,
    // 4025 collects 5, 2, 0, 4, and the second loop reverses them to 4, 0, 2, 5 with a count of 4.
    char digits[10];
    std::uint8_t n = 0;
    for (; number != 0; number /= 10)
        digits[n++] = static_cast<char>('0' + number % 10);
    for (std::uint8_t i = 0; i < n; ++i)
        a.u.dialled.digits[i] = digits[n - 1 - i];
    a.u.dialled.count = n;
    return a;
}

std::uint8_t DecimalDigitCount(std::uint32_t number)
{
    // Counts digits the same way as DialledFromNumber, so 260 counts as 3 digits.
    std::uint8_t n = 0;
    for (; number != 0; number /= 10)
        ++n;
    return n;
}

// A zero-terminated text inside a field of fieldSize bytes, cut at keep
// characters; a text without its zero ends at the field's end.
template <std::uint16_t N>
CBoundedString<N> TextInField(const std::uint8_t* field, std::size_t fieldSize, std::size_t keep)
{
    std::size_t length = 0;
    while (length < fieldSize && field[length] != 0)
        ++length;
    // The cut is applied after the zero search, so a 33-byte field with no zero yields its first
    // 32 characters.
    if (length > keep)
        length = keep;
    CBoundedString<N> text;
    text.Append(reinterpret_cast<const char*>(field), static_cast<std::uint16_t>(length));
    return text;
}

} // namespace

std::int32_t SendRegistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber)
{
    std::array<std::uint8_t, kRegistrationPayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    w.PutU32(0);
    w.PutU32(3);
    w.Seek(16);
    w.PutU32(kClientIdentificationWord);
    // A non-zero user number is written in place of the MCC, MNC and SSI. Those bytes, like all
    // others not written, stay 0.
    if (userNumber == 0) {
        w.Seek(28);
        w.PutU16(mcc);
        w.PutU16(mnc);
        w.PutU32(ssi);
    } else {
        w.Seek(1068);
        w.PutU32(userNumber);
    }
    return Send(GatewayMessageType::Registration, p);
}

std::int32_t SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    std::array<std::uint8_t, kDeregistrationPayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    w.PutU16(mcc);
    w.PutU16(mnc);
    w.PutU32(ssi);
    w.PutU32(0);
    return Send(GatewayMessageType::Deregistration, p);
}

std::int32_t SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10)
{
    // A non-zero flag needs the 10 extra bytes. With flag 0 those bytes stay zero and value10 is
    // not read.
    if (flag != 0 && value10 == nullptr)
        return -1;
    std::array<std::uint8_t, kPinResponsePayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    w.PutU32(answer);
    w.PutU8(flag);
    if (flag != 0)
        w.PutBytes(value10, 10);
    return Send(GatewayMessageType::PinResponse, p);
}

std::int32_t SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count)
{
    std::array<std::uint8_t, kAudioChannelCountPayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    w.PutU32(address);
    w.PutU16(port);
    w.PutU8(count);
    return Send(GatewayMessageType::AudioChannelCount, p);
}

std::int32_t SendAudioChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel)
{
    // Channels are numbered from 0 up to one below the granted count, so with 0 granted every
    // assignment is refused with -99 before any frame is built.
    if (channel >= TheApiState().GetGrantedAudioChannels())
        return -99;
    return Send(GatewayMessageType::AudioChannelAssign, BuildAudioChannelAssignment(voiceReference, callId, channel));
}

std::array<std::uint8_t, kAudioChannelAssignPayloadSize> BuildAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel)
{
    std::array<std::uint8_t, kAudioChannelAssignPayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    // The layout is the channel byte, a zero byte, the call id, then the voice reference.
    w.PutU8(channel);
    w.PutU8(0);
    w.PutU16(callId);
    w.PutU32(voiceReference);
    return p;
}

std::int32_t SendRegisterDownloadRequest()
{
    return Send(GatewayMessageType::RegisterDownloadRequest, std::array<std::uint8_t, 1> {});
}

std::int32_t SendRegistrationAck()
{
    return Send(GatewayMessageType::RegistrationComplete, std::array<std::uint8_t, 1> {});
}

std::int32_t SendRegisterDataAck(std::uint8_t kind)
{
    return Send(GatewayMessageType::RegisterDataAck, std::array<std::uint8_t, kRegisterDataAckPayloadSize> { kind });
}

std::int32_t SendOmCommand(CBoundedString<128> line)
{
    std::array<std::uint8_t, kOmCommandPayloadSize> p {};
    CByteCursor w(p.data(), p.size());
    // The length prefix tells the gateway how many of the bytes after the 4-byte header belong to
    // the command; the rest are zero padding.
    w.PutU16(line.Length());
    w.PutU16(0);
    w.PutBytes(line.Data(), line.Length());
    return Send(GatewayMessageType::OmCommand, p);
}

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length)
{
    return PlatformMd5(bytes, length);
}

std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10)
{
    // The PIN's four bytes, most significant first, fill the start of the block and the rest is
    // zero. After the XOR, the bytes past the PIN are the challenge's own. The XOR reads
    // kPinChallengeSize bytes from challenge10.
    std::array<std::uint8_t, kPinChallengeSize> block { static_cast<std::uint8_t>(pin >> 24),
        static_cast<std::uint8_t>(pin >> 16), static_cast<std::uint8_t>(pin >> 8), static_cast<std::uint8_t>(pin) };
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] ^= challenge10[i];
    const Md5Digest d = ComputeMd5(block.data(), block.size());
    // Zeroes the PIN-derived block before returning, so it does not linger in the stack buffer.
    block.fill(0);
    // The answer is the digest's first four bytes, read most significant first.
    return (static_cast<std::uint32_t>(d[0]) << 24) | (static_cast<std::uint32_t>(d[1]) << 16)
        | (static_cast<std::uint32_t>(d[2]) << 8) | d[3];
}

void OnPinChallenge(GatewayPayload payload)
{
    // Answered in any link state, with whatever PIN the working copy holds.
    SendPinAnswer(ComputePinAnswer(TheLinkWorkingCopy().Values().pin, payload.data()), 0, nullptr);
}

void OnUserInformation(GatewayPayload payload)
{
    CByteReader r(payload.data(), payload.size());
    const std::uint16_t nodeNumber = r.GetU16();
    const std::uint8_t bscIndex = r.GetU8();
    const CBoundedString<32> nodeDescription = TextInField<32>(payload.data() + 3, 33, 32);
    r.Seek(36);
    // Only the low 24 bits of the prefix field are kept.
    const std::uint32_t prefix = r.GetU32() & 0xFFFFFF;
    r.Seek(52);
    const std::uint32_t longNumber = r.GetU32();
    const CBoundedString<24> userDescription = TextInField<24>(payload.data() + 56, 24, 24);
    r.Seek(80);
    const std::uint32_t prefixBits = r.GetU32();
    const std::uint32_t baseAddress = r.GetU32();
    const TetraAddress longAddress = DialledFromNumber(longNumber);
    // A prefix with more digits than the user number leaves no short number;
    // store it empty and go on, so that the register download still starts.
    TetraAddress shortAddress {};
    shortAddress.kind = TETRA_ADDRESS_DIALLED;
    // For example, prefix 26 has 2 digits, so long number 261234 gives short number 1234. The
    // leading digits are dropped by count, without comparing them to the prefix.
    const std::uint8_t cut = DecimalDigitCount(prefix);
    if (cut <= longAddress.u.dialled.count) {
        shortAddress.u.dialled.count = static_cast<std::uint8_t>(longAddress.u.dialled.count - cut);
        std::memcpy(shortAddress.u.dialled.digits, longAddress.u.dialled.digits + cut, shortAddress.u.dialled.count);
    }
    {
        // One update: a reader sees the node information whole or not at all.
        CApiState& state = TheApiState();
        CLockGuard guard(state);
        state.SetNodeDescription(nodeDescription);
        state.SetNodeNumber(nodeNumber);
        state.SetBscIndex(bscIndex);
        state.SetShortNumberPrefix(prefix);
        state.SetLongUserNumber(longAddress);
        state.SetShortUserNumber(shortAddress);
        state.SetUserDescription(userDescription);
        state.SetNetworkPrefixBits(prefixBits);
        state.SetNetworkBaseAddress(baseAddress);
    }
    // The request is sent after the state update. The downloaded flag is then cleared, so the
    // register counts as not downloaded while the new download runs.
    SendRegisterDownloadRequest();
    TheApiState().SetRegisterDownloaded(false);
}

std::span<const GatewayRoute> LinkGatewayRoutes()
{
    // The routes have static storage, so the returned span stays valid after the call.
    static constexpr GatewayRoute kRoutes[] = {
        { GatewayMessageType::PinChallenge, OnPinChallenge },
        { GatewayMessageType::OwnUserInformation, OnUserInformation },
    };
    return kRoutes;
}
