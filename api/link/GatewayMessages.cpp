#include "api/link/GatewayMessages.h"

#include <array>
#include <cstring>

#include "api/Subsystems.h"
#include "api/link/GatewayLink.h"
#include "api/link/LinkEnvironment.h"
#include "api/link/PayloadCursor.h"

namespace {

template <std::size_t N>
std::int32_t Send(GatewayMessageType type, const std::array<std::uint8_t, N>& payload)
{
    return TheGatewayLink().SendFrame(ToWire(type), payload.data(), static_cast<std::uint16_t>(N));
}

// Decimal digits of a number as a dialled address, most significant first
// (none for 0).
TetraAddress DialledFromNumber(std::uint32_t number)
{
    TetraAddress a {};
    a.kind = TETRA_ADDRESS_DIALLED;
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
    if (length > keep)
        length = keep;
    CBoundedString<N> text;
    text.Append(reinterpret_cast<const char*>(field), static_cast<std::uint16_t>(length));
    return text;
}

}  // namespace

std::int32_t SendRegistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber)
{
    std::array<std::uint8_t, kRegistrationPayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U32(0);
    w.U32(3);
    w.Seek(16);
    w.U32(kClientIdentificationWord);
    if (userNumber == 0) {
        w.Seek(28);
        w.U16(mcc);
        w.U16(mnc);
        w.U32(ssi);
    } else {
        w.Seek(1068);
        w.U32(userNumber);
    }
    return Send(GatewayMessageType::Registration, p);
}

std::int32_t SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    std::array<std::uint8_t, kDeregistrationPayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U16(mcc);
    w.U16(mnc);
    w.U32(ssi);
    w.U32(0);
    return Send(GatewayMessageType::Deregistration, p);
}

std::int32_t SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10)
{
    if (flag != 0 && value10 == nullptr)
        return -1;
    std::array<std::uint8_t, kPinResponsePayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U32(answer);
    w.U8(flag);
    if (flag != 0)
        w.Bytes(value10, 10);
    return Send(GatewayMessageType::PinResponse, p);
}

std::int32_t SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count)
{
    std::array<std::uint8_t, kAudioChannelCountPayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U32(address);
    w.U16(port);
    w.U8(count);
    return Send(GatewayMessageType::AudioChannelCount, p);
}

std::int32_t SendAudioChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel)
{
    if (channel >= ApiStateGetGrantedChannels())
        return -99;
    std::array<std::uint8_t, kAudioChannelAssignPayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U8(channel);
    w.U8(0);
    w.U16(callId);
    w.U32(voiceReference);
    return Send(GatewayMessageType::AudioChannelAssign, p);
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
    return Send(GatewayMessageType::RegisterDataAck, std::array<std::uint8_t, kRegisterDataAckPayloadSize> {kind});
}

std::int32_t SendOmCommand(CBoundedString<128> line)
{
    std::array<std::uint8_t, kOmCommandPayloadSize> p {};
    CPayloadWriter w(p.data(), p.size());
    w.U16(line.Length());
    w.U16(0);
    w.Bytes(line.Data(), line.Length());
    return Send(GatewayMessageType::OmCommand, p);
}

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length) { return PlatformMd5(bytes, length); }

std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10)
{
    std::array<std::uint8_t, kPinChallengeSize> block {static_cast<std::uint8_t>(pin >> 24),
                                                        static_cast<std::uint8_t>(pin >> 16),
                                                        static_cast<std::uint8_t>(pin >> 8),
                                                        static_cast<std::uint8_t>(pin)};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] ^= challenge10[i];
    const Md5Digest d = ComputeMd5(block.data(), block.size());
    block.fill(0);
    return (static_cast<std::uint32_t>(d[0]) << 24) | (static_cast<std::uint32_t>(d[1]) << 16) |
        (static_cast<std::uint32_t>(d[2]) << 8) | d[3];
}

void OnPinChallenge(GatewayPayload payload)
{
    // Answered in any link state, with whatever PIN the working copy holds.
    SendPinAnswer(ComputePinAnswer(GetLinkWorkingCopy().pin, payload.data()), 0, nullptr);
}

void OnUserInformation(GatewayPayload payload)
{
    CPayloadReader r(payload.data(), payload.size());
    NodeInformation node;
    node.nodeNumber = r.U16();
    node.bscIndex = r.U8();
    node.nodeDescription = TextInField<32>(payload.data() + 3, 33, 32);
    r.Seek(36);
    node.shortNumberPrefix = r.U32() & 0xFFFFFF;
    r.Seek(52);
    const std::uint32_t longNumber = r.U32();
    const CBoundedString<24> userDescription = TextInField<24>(payload.data() + 56, 24, 24);
    r.Seek(80);
    const std::uint32_t prefixBits = r.U32();
    const std::uint32_t baseAddress = r.U32();
    ApiStateSetNodeInformation(node);

    const TetraAddress longAddress = DialledFromNumber(longNumber);
    // A prefix with more digits than the user number leaves no short number;
    // store it empty and go on, so that the register download still starts.
    TetraAddress shortAddress {};
    shortAddress.kind = TETRA_ADDRESS_DIALLED;
    const std::uint8_t cut = DecimalDigitCount(node.shortNumberPrefix);
    if (cut <= longAddress.u.dialled.count) {
        shortAddress.u.dialled.count = static_cast<std::uint8_t>(longAddress.u.dialled.count - cut);
        std::memcpy(shortAddress.u.dialled.digits, longAddress.u.dialled.digits + cut, shortAddress.u.dialled.count);
    }
    ApiStateSetUserNumbers(longAddress, shortAddress);
    ApiStateSetUserInformation(userDescription, prefixBits, baseAddress);
    SendRegisterDownloadRequest();
    ApiStateSetRegisterDownloaded(false);
}

void OnRegisterData(GatewayPayload payload)
{
    CPayloadReader r(payload.data(), payload.size());
    const std::uint8_t kind = r.U8();
    r.Skip(1);
    const std::uint16_t dataLength = r.U16();
    // A record that claims more bytes than the frame carries is damaged:
    // neither applied nor acknowledged.
    if (dataLength > payload.size() - 5)
        return;
    const std::size_t taken = dataLength < kRegisterMessageMax ? dataLength : kRegisterMessageMax;
    CBoundedString<380> message;
    message.Append(reinterpret_cast<const char*>(payload.data() + 5), static_cast<std::uint16_t>(taken));
    switch (static_cast<RegisterDataKind>(kind)) {
    case RegisterDataKind::DownloadRecord:
        RegisterApplyDownloadRecord(message);
        break;
    case RegisterDataKind::DownloadComplete:
        ApiStateSetRegisterDownloaded(true);
        RegisterSetDownloadComplete();
        break;
    case RegisterDataKind::UpdateRecord:
        RegisterQueueUpdate(message);
        break;
    }
    SendRegisterDataAck(kind);
}
