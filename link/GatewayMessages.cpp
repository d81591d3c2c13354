/*
 * Builds and sends the link's own gateway messages, and handles the two that the link receives for
 * itself: the PIN challenge and the own user information. Each sender fills a catalogue message
 * struct, encodes it and passes the payload with the struct's fixed length to SendFrame, so its
 * result is SendFrame's. OnUserInformation writes the node data into the API state under the
 * state's lock, then requests the register download. Routes binds both handlers to this link for
 * the router. The PIN answer is derived from an MD5 digest of the PIN XORed with the challenge
 * block.
 */
#include "link/GatewayMessages.h"

#include <array>
#include <cstring>

#include "core/ApiState.h"
#include "core/LinkWorkingCopy.h"
#include "link/GatewayLink.h"
#include "platform/ByteCursor.h"

using namespace GatewayMessage;

namespace {

// This serves senders other than the link, such as SendRegisterDataAck for the register. The
// length sent is always Msg::kLength, never the encoded array's size.
template <typename Msg> std::int32_t SendThrough(IGatewaySender& sender, const Msg& m)
{
    const auto payload = Encode(m);
    return sender.SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength);
}

// Decimal digits of a number as a dialled address, most significant first
// (none for 0).
TetraAddress DialledFromNumber(std::uint32_t number)
{
    TetraAddress a {};
    a.kind = TETRA_ADDRESS_DIALLED;
    char digits[10];
    std::uint8_t n = 0;
    // Digits are collected least significant first, then reversed. For example, 4711 collects
    // '1','1','7','4' and stores "4711". Ten places suffice because a uint32_t has at most 10
    // decimal digits.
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
    // This counts the same way as DialledFromNumber. 0 gives 0 and 2000 gives 4.
    for (; number != 0; number /= 10)
        ++n;
    return n;
}

// A zero-terminated text inside a field, cut at N characters; a text without
// its zero ends at the field's end.
template <std::uint16_t N, std::size_t FieldSize> CBoundedString<N> TextInField(const Bytes<FieldSize>& field)
{
    std::size_t length = 0;
    // The scan stops at the first zero byte or at the field's end. The length is cut to N only
    // afterwards.
    while (length < FieldSize && field[length] != 0)
        ++length;
    if (length > N)
        length = N;
    CBoundedString<N> text;
    text.Append(reinterpret_cast<const char*>(field.data()), static_cast<std::uint16_t>(length));
    return text;
}

} // namespace

template <typename Msg> std::int32_t CGatewayLink::Send(const Msg& m)
{
    const auto payload = Encode(m);
    return SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength);
}

std::int32_t CGatewayLink::SendRegistration(
    std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber)
{
    Registration m;
    m.formatWord = 3;
    m.clientIdentification = kClientIdentificationWord;
    // A user number of 0 selects registration by TSI. A non-zero number is sent alone, and the TSI
    // fields keep the struct's defaults.
    if (userNumber == 0) {
        m.mcc = mcc;
        m.mnc = mnc;
        m.ssi = ssi;
    } else {
        m.userNumber = userNumber;
    }
    return Send(m);
}

std::int32_t CGatewayLink::SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    Deregistration m;
    m.mcc = mcc;
    m.mnc = mnc;
    m.ssi = ssi;
    return Send(m);
}

std::int32_t CGatewayLink::SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10)
{
    // A non-zero flag needs the value bytes, so without them -1 is returned and nothing is sent.
    // With flag 0, the value field keeps its default.
    if (flag != 0 && value10 == nullptr)
        return -1;
    PinResponse m;
    m.answer = answer;
    m.flag = flag;
    // Exactly m.value.size() bytes are copied, so the caller must supply that many.
    if (flag != 0)
        std::memcpy(m.value.data(), value10, m.value.size());
    return Send(m);
}

std::int32_t CGatewayLink::SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count)
{
    AudioChannelCount m;
    m.address = address;
    m.port = port;
    m.count = count;
    return Send(m);
}

std::int32_t CGatewayLink::SendAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel)
{
    // Channels count from 0. With 4 granted, channels 0..3 are sent and channel 4 returns -99.
    if (channel >= m_apiState.GetGrantedAudioChannels())
        return -99;
    const auto payload = BuildAudioChannelAssignment(voiceReference, callId, channel);
    return SendFrame(ToWire(AudioChannelAssign::kType), payload.data(), AudioChannelAssign::kLength);
}

std::array<std::uint8_t, AudioChannelAssign::kLength> BuildAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel)
{
    AudioChannelAssign m;
    m.channel = channel;
    m.callId = callId;
    m.voiceReference = voiceReference;
    return Encode(m);
}

std::int32_t CGatewayLink::SendRegisterDownloadRequest()
{
    return Send(RegisterDownloadRequest {});
}

std::int32_t CGatewayLink::SendRegistrationAck()
{
    return Send(RegistrationComplete {});
}

std::int32_t SendRegisterDataAck(IGatewaySender& sender, std::uint8_t kind)
{
    RegisterDataAck m;
    m.kind = kind;
    return SendThrough(sender, m);
}

std::int32_t CGatewayLink::SendOmCommand(CBoundedString<128> line)
{
    OmCommand m;
    // The length comes from the bounded line, which holds at most 128 characters.
    m.textLength = line.Length();
    std::memcpy(m.text.data(), line.Data(), line.Length());
    return Send(m);
}

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length)
{
    return PlatformMd5(bytes, length);
}

std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10)
{
    // The first four bytes hold the PIN most significant first, and the rest start at zero. For
    // example, PIN 1234 gives 00 00 04 D2. The XOR below reads PinChallenge::kLength challenge
    // bytes.
    std::array<std::uint8_t, PinChallenge::kLength> block { static_cast<std::uint8_t>(pin >> 24),
        static_cast<std::uint8_t>(pin >> 16), static_cast<std::uint8_t>(pin >> 8), static_cast<std::uint8_t>(pin) };
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] ^= challenge10[i];
    const Md5Digest d = ComputeMd5(block.data(), block.size());
    // The PIN-derived bytes are cleared once hashed, so they do not stay in the stack array.
    block.fill(0);
    // The answer is the digest's first four bytes read as a big-endian number.
    return (static_cast<std::uint32_t>(d[0]) << 24) | (static_cast<std::uint32_t>(d[1]) << 16)
        | (static_cast<std::uint32_t>(d[2]) << 8) | d[3];
}

void CGatewayLink::OnPinChallenge(const PinChallenge& m)
{
    // Answered in any link state, with whatever PIN the working copy holds.
    SendPinAnswer(ComputePinAnswer(m_copy.Values().pin, m.challenge.data()), 0, nullptr);
}

void CGatewayLink::OnUserInformation(const OwnUserInformation& m)
{
    const std::uint16_t nodeNumber = m.nodeNumber;
    const std::uint8_t bscIndex = m.bscIndex;
    const CBoundedString<32> nodeDescription = TextInField<32>(m.nodeDescription);
    // Only the low 24 bits of the prefix are used.
    const std::uint32_t prefix = m.shortNumberPrefix & 0xFFFFFF;
    const std::uint32_t longNumber = m.longUserNumber;
    const CBoundedString<24> userDescription = TextInField<24>(m.userDescription);
    const std::uint32_t prefixBits = m.networkPrefixBits;
    const std::uint32_t baseAddress = m.networkBaseAddress;
    const TetraAddress longAddress = DialledFromNumber(longNumber);
    // A prefix with more digits than the user number leaves no short number:
    // it stays unknown (as after a lost link), and the register download
    // still starts.
    TetraAddress shortAddress {};
    const std::uint8_t cut = DecimalDigitCount(prefix);
    // The short number drops as many leading digits as the prefix has. It does not check that
    // those digits equal the prefix. For example, long 4711234 with prefix 47 gives cut 2 and
    // short 11234.
    if (cut <= longAddress.u.dialled.count) {
        shortAddress.kind = TETRA_ADDRESS_DIALLED;
        shortAddress.u.dialled.count = static_cast<std::uint8_t>(longAddress.u.dialled.count - cut);
        std::memcpy(shortAddress.u.dialled.digits, longAddress.u.dialled.digits + cut, shortAddress.u.dialled.count);
    }
    {
        // One update: a reader sees the node information whole or not at all.
        CApiState& state = m_apiState;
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
    // The request is sent whatever SendFrame returns. The downloaded flag is cleared after the
    // request goes out.
    SendRegisterDownloadRequest();
    m_apiState.SetRegisterDownloaded(false);
}

std::array<GatewayRoute, 2> CGatewayLink::Routes()
{
    return { RouteTo<PinChallenge, &CGatewayLink::OnPinChallenge>(*this),
        RouteTo<OwnUserInformation, &CGatewayLink::OnUserInformation>(*this) };
}

std::int32_t CGatewayLink::SendOwnDeregistration()
{
    const TetraAddress own = m_apiState.GetOwnTsi();
    return SendDeregistration(own.u.tsi.ssi, own.u.tsi.mnc, own.u.tsi.mcc);
}
