// The gateway message catalogue: every layer-3 message type once, with its
// number, name, direction, length and the layout of its fields. A message is
// a plain struct; Decode<Msg> reads one from a payload and Encode<Msg> writes
// one, both by the layout, so no handler or sender names an offset.
//
// A message is declared by the list of its fields (enumerator, member,
// offset, type); the list gives the struct's members, its Field enum and its
// layout at once. Types are std::uint8_t, std::uint16_t, std::uint32_t
// (little-endian) or a byte array. Sent messages end with a spare field where
// their fixed length runs past the last field, so that every layout's extent
// is the length of its row; the catalogue checks that at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "korvalden/KorvaldenApi.h"
#include "platform/ByteCursor.h"

// Declares each gateway message as a struct generated from a field-list macro, plus the generic
// code that moves those structs to and from bytes. Each field list is expanded four ways by the
// KORVALDEN_FIELD_* macros, always in the same order, so an enumerator's value is the index of its
// own row in kFields, and Visit hands every member to a callback together with that enumerator.
// Decode and Encode drive Visit with a lambda that seeks to the row's offset and calls
// GatewayLayout::Get or Put, which choose the reader or cursor call by the member's C++ type.
// Static asserts after each struct fail the build when a layout's extent differs from kLength or
// two fields overlap. FieldValue finds the owning struct from a bare Field enumerator through the
// hidden LayoutOfField friend, and the descriptor table declared at the end gives run-time lookup
// by the raw wire number.
enum class GatewayMessageType : std::uint16_t {
    Registration = 1,
    Deregistration = 2,
    RegistrationAccepted = 3,
    RegistrationRejected = 4,
    PinChallenge = 6,
    PinResponse = 11,
    OutgoingCallProgress = 16,
    OutgoingCallAlert = 17,
    CallConnected = 18,
    CallTransmissionState = 19,
    IncomingCallSetup = 20,
    IncomingCallAcknowledge = 21,
    IncomingCallConnect = 22,
    OutgoingCallSetup = 23,
    CallReleased = 24,
    CallDisconnectRequest = 25,
    CallStateInformation = 26,
    TransmissionCeased = 27,
    TransmissionGranted = 28,
    TransmissionGrantedOther = 29,
    TransmissionPermission = 30,
    TransmissionCeaseRequest = 31,
    TransmissionDemand = 32,
    SdsStatusSend = 33,
    SdsStatusReceived = 34,
    SdsType4Send = 41,
    SdsType4Received = 42,
    SdsTlSend = 43,
    SdsTlReceived = 44,
    SdsTlReport = 45,
    SdsTlReportReceived = 46,
    SdsNetworkAck = 48,
    SdsTlReportAck = 49,
    AudioChannelCount = 61,
    ConnectConfirm = 62,
    AudioChannelAssign = 63,
    EnableDisableRequest = 65,
    EnableDisableResult = 66,
    DgnaRequest = 73,
    DgnaResult = 74,
    RegisterDownloadRequest = 77,
    RegisterData = 78,
    RegisterDataAck = 79,
    OmCommand = 80,
    RegistrationComplete = 81,
    OwnUserInformation = 82,
    AddressInformation83 = 83,
    AddressInformation84 = 84,
    AddressInformation85 = 85,
    GroupSetupRefusal = 89,
    OtherCallInformation = 91,
    OtherCallRelease = 92,
};

// An enum class does not convert to an integer implicitly, so this cast gives the number that goes
// on the wire, for example 11 for PinResponse. Being constexpr, it also works in constant
// expressions.
constexpr std::uint16_t ToWire(GatewayMessageType type)
{
    return static_cast<std::uint16_t>(type);
}

using GatewayPayload = std::span<const std::uint8_t>;

// The message macro pastes its Direction argument after GatewayDirection::, so that argument must
// be exactly Out or In. The Rule argument is pasted after GatewayLengthRule:: in the same way.
enum class GatewayDirection : std::uint8_t { Out, In };
// A sent message has exactly its length; a received one at least its length
// (a shorter frame never reaches a handler), the rest being variable data.
enum class GatewayLengthRule : std::uint8_t { Exact, Least };

// One row of a layout, built by KORVALDEN_FIELD_ROW: name is the stringized enumerator (for
// example "Mcc"), offset is counted from the start of the message, and width is sizeof the
// member's type. The largest layout here ends at 1520, well inside the 16-bit offset and width.
struct GatewayField {
    const char* name;
    std::uint16_t offset;
    std::uint16_t width;
};

// The two parts of a party as a message carries them (Address.h).
template <std::size_t N> using Bytes = std::array<std::uint8_t, N>;
using TsiPart = Bytes<8>;
using DigitsPart = Bytes<16>;

namespace GatewayLayout {

// The primary template is false; the partial specialization below makes it true only for
// std::array of std::uint8_t, whatever its length. So Bytes<10> matches, but an array of
// std::uint16_t does not.
template <typename T> constexpr bool kIsByteArray = false;
template <std::size_t N> constexpr bool kIsByteArray<std::array<std::uint8_t, N>> = true;
// Accepts exactly the four field kinds Get and Put can move. Any other member type, such as a
// signed int or a 64-bit value, fails the static_assert in KORVALDEN_FIELD_VISIT when Visit is
// instantiated.
template <typename T> constexpr bool IsFieldType()
{
    if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
        return true;
    return std::is_same_v<T, std::uint32_t> || kIsByteArray<T>;
}

// Reads at the reader's current position, so the caller seeks first. The if constexpr chain is
// resolved at compile time, which means the data()/size() branch is instantiated only for byte
// arrays. A byte array is filled for its whole size, so a field's width comes from its type and
// not from a separate count.
template <typename T> void Get(CByteReader& in, T& value)
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        value = in.GetU8();
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        value = in.GetU16();
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        value = in.GetU32();
    else
        in.GetBytes(value.data(), value.size());
}

// Writes at the cursor's current position and mirrors Get branch for branch. Decode and Encode
// therefore agree on every field's width and byte order as long as both dispatch on the same
// member type.
template <typename T> void Put(CByteCursor& out, const T& value)
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        out.PutU8(value);
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        out.PutU16(value);
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        out.PutU32(value);
    else
        out.PutBytes(value.data(), value.size());
}

// The layout's extent, and whether its fields are apart from each other.
constexpr std::size_t Extent(std::span<const GatewayField> fields)
{
    // Starts at 0, so a layout whose only field has width 0 would have extent 0.
    std::size_t end = 0;
    for (const GatewayField& f : fields)
        end = f.offset + f.width > end ? f.offset + f.width : end;
    return end;
}

// Checks every pair of fields once as half-open ranges [offset, offset + width). Two ranges
// overlap only when each one starts before the other ends. For Deregistration, Ssi [4,8) and
// Reserved [8,12) touch but do not overlap, because 8 < 8 is false. This runs at compile time, so
// the quadratic loop has no run-time cost.
constexpr bool Disjoint(std::span<const GatewayField> fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i].offset < fields[j].offset + fields[j].width
                && fields[j].offset < fields[i].offset + fields[i].width)
                return false;
    return true;
}

} // namespace GatewayLayout

// Creates the enumerators in list order, so they take the values 0, 1, 2 and so on. Decode, Encode
// and FieldValue rely on that value being the index of the same field's row in kFields.
#define KORVALDEN_FIELD_ENUM(Name, member, offset, Type) Name,
// #Name stringizes the enumerator, so the row's name matches the Field enumerator and not the
// member. The width is sizeof(Type), the same type the member expansion declares.
#define KORVALDEN_FIELD_ROW(Name, member, offset, Type) GatewayField { #Name, offset, sizeof(Type) },
// The {} initializer zeroes every member, so a default-constructed message starts all-zero. That
// matches the zero bytes Encode writes where no field is.
#define KORVALDEN_FIELD_MEMBER(Name, member, offset, Type) Type member {};
// Inside the struct, Name is the Field enumerator, and visit gets it together with a reference to
// the member. Because M is a template parameter, one Visit serves both Decode, which fills a
// non-const message, and Encode, which reads a const one. Enumerators and members differ only in
// the case of their first letter, which is why both can live in the same struct scope.
#define KORVALDEN_FIELD_VISIT(Name, member, offset, Type)                                                              \
    static_assert(GatewayLayout::IsFieldType<Type>());                                                                 \
    visit(Name, m.member);

// A record laid out like a message but without a type of its own (a repeated
// entry of a message's variable part).
#define KORVALDEN_GATEWAY_RECORD(Record, Length, FIELDS)                                                               \
    struct Record {                                                                                                    \
        static constexpr std::uint16_t kLength = Length;                                                               \
        enum Field : std::uint8_t { FIELDS(KORVALDEN_FIELD_ENUM) };                                                    \
        static constexpr GatewayField kFields[] = { FIELDS(KORVALDEN_FIELD_ROW) };                                     \
        FIELDS(KORVALDEN_FIELD_MEMBER)                                                                                 \
        template <typename V, typename M> static void Visit(V&& visit, M& m) { FIELDS(KORVALDEN_FIELD_VISIT) }         \
        friend Record LayoutOfField(Field);                                                                            \
    };                                                                                                                 \
    static_assert(GatewayLayout::Extent(Record::kFields) == Record::kLength, #Record ": length is the extent");        \
    static_assert(GatewayLayout::Disjoint(Record::kFields), #Record ": fields overlap");

// GatewayMessageType::Message requires an enumerator spelled exactly like the struct. That is why
// TransmissionGrantedOther has its own enumerator even though it reuses the field list of
// TransmissionGranted. LayoutOfField is only declared as a friend and never defined: it appears
// only inside decltype, which does not evaluate it. Because it is a hidden friend, only
// argument-dependent lookup on this struct's Field enum can find it. The two static_asserts run
// right after each struct, so a wrong offset or length stops the build at that message.
#define KORVALDEN_GATEWAY_MESSAGE(Message, Direction, Rule, Length, FIELDS)                                            \
    struct Message {                                                                                                   \
        static constexpr GatewayMessageType kType = GatewayMessageType::Message;                                       \
        static constexpr const char* kName = #Message;                                                                 \
        static constexpr GatewayDirection kDirection = GatewayDirection::Direction;                                    \
        static constexpr GatewayLengthRule kRule = GatewayLengthRule::Rule;                                            \
        static constexpr std::uint16_t kLength = Length;                                                               \
        enum Field : std::uint8_t { FIELDS(KORVALDEN_FIELD_ENUM) };                                                    \
        static constexpr GatewayField kFields[] = { FIELDS(KORVALDEN_FIELD_ROW) };                                     \
        FIELDS(KORVALDEN_FIELD_MEMBER)                                                                                 \
        template <typename V, typename M> static void Visit(V&& visit, M& m) { FIELDS(KORVALDEN_FIELD_VISIT) }         \
        friend Message LayoutOfField(Field);                                                                           \
    };                                                                                                                 \
    static_assert(GatewayLayout::Extent(Message::kFields) == Message::kLength, #Message ": length is the extent");     \
    static_assert(GatewayLayout::Disjoint(Message::kFields), #Message ": fields overlap");

// The messages and records, each a plain struct.
namespace GatewayMessage {

// clang-format off

// Link and registration.
#define KORVALDEN_REGISTRATION(F) F(Reserved, reserved, 0, std::uint32_t) F(FormatWord, formatWord, 4, std::uint32_t) \
    F(ClientIdentification, clientIdentification, 16, std::uint32_t) F(Mcc, mcc, 28, std::uint16_t) \
    F(Mnc, mnc, 30, std::uint16_t) F(Ssi, ssi, 32, std::uint32_t) F(UserNumber, userNumber, 1068, std::uint32_t)
// No spare field is needed because UserNumber ends exactly at 1072. Bytes 8 to 15, 20 to 27 and 36
// to 1067 belong to no field and stay zero on encode, because Encode clears the whole length
// first.
KORVALDEN_GATEWAY_MESSAGE(Registration, Out, Exact, 1072, KORVALDEN_REGISTRATION)

#define KORVALDEN_DEREGISTRATION(F) F(Mcc, mcc, 0, std::uint16_t) F(Mnc, mnc, 2, std::uint16_t) \
    F(Ssi, ssi, 4, std::uint32_t) F(Reserved, reserved, 8, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(Deregistration, Out, Exact, 12, KORVALDEN_DEREGISTRATION)

#define KORVALDEN_REGISTRATION_ACCEPTED(F) F(Mcc, mcc, 8, std::uint16_t) F(Mnc, mnc, 10, std::uint16_t) \
    F(Ssi, ssi, 12, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(RegistrationAccepted, In, Least, 16, KORVALDEN_REGISTRATION_ACCEPTED)

#define KORVALDEN_REGISTRATION_REJECTED(F) F(Cause, cause, 8, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(RegistrationRejected, In, Least, 10, KORVALDEN_REGISTRATION_REJECTED)

#define KORVALDEN_PIN_CHALLENGE(F) F(Challenge, challenge, 0, Bytes<10>)
#define KORVALDEN_PIN_RESPONSE(F) F(Answer, answer, 0, std::uint32_t) F(Flag, flag, 4, std::uint8_t) \
    F(Value, value, 5, Bytes<10>) F(Reserved, reserved, 15, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(PinChallenge, In, Least, 10, KORVALDEN_PIN_CHALLENGE)
KORVALDEN_GATEWAY_MESSAGE(PinResponse, Out, Exact, 16, KORVALDEN_PIN_RESPONSE)

// Call control, received.
#define KORVALDEN_OUTGOING_CALL_PROGRESS(F) F(CallId, callId, 0, std::uint16_t) \
    F(SetupTimeout, setupTimeout, 4, std::uint32_t) F(Duplex, duplex, 8, std::uint32_t) \
    F(BasicServicePresent, basicServicePresent, 16, std::uint8_t) F(CircuitMode, circuitMode, 20, std::uint32_t) \
    F(Encryption, encryption, 24, std::uint32_t) F(CommunicationType, communicationType, 28, std::uint32_t) \
    F(Slots, slots, 32, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(OutgoingCallProgress, In, Least, 33, KORVALDEN_OUTGOING_CALL_PROGRESS)

#define KORVALDEN_OUTGOING_CALL_ALERT(F) F(CallId, callId, 0, std::uint16_t) \
    F(SetupTimeout, setupTimeout, 4, std::uint32_t) F(HookMethod, hookMethod, 8, std::uint32_t) \
    F(Duplex, duplex, 12, std::uint32_t) F(BasicServicePresent, basicServicePresent, 16, std::uint8_t) \
    F(CircuitMode, circuitMode, 20, std::uint32_t) F(Encryption, encryption, 24, std::uint32_t) \
    F(CommunicationType, communicationType, 28, std::uint32_t) F(Slots, slots, 32, std::uint8_t) \
    F(CallStatusPresent, callStatusPresent, 36, std::uint8_t) F(CallStatus, callStatus, 40, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(OutgoingCallAlert, In, Least, 44, KORVALDEN_OUTGOING_CALL_ALERT)

#define KORVALDEN_CALL_CONNECTED(F) F(CallId, callId, 0, std::uint16_t) F(CallTimeout, callTimeout, 4, std::uint32_t) \
    F(HookMethod, hookMethod, 8, std::uint32_t) F(Duplex, duplex, 12, std::uint32_t) \
    F(Grant, grant, 16, std::uint32_t) F(RequestPermission, requestPermission, 20, std::uint32_t) \
    F(PriorityPresent, priorityPresent, 28, std::uint8_t) F(Priority, priority, 29, std::uint8_t) \
    F(BasicServicePresent, basicServicePresent, 30, std::uint8_t) F(CircuitMode, circuitMode, 32, std::uint32_t) \
    F(Encryption, encryption, 36, std::uint32_t) F(CommunicationType, communicationType, 40, std::uint32_t) \
    F(Slots, slots, 44, std::uint8_t) F(TemporaryAddressPresent, temporaryAddressPresent, 48, std::uint8_t) \
    F(TemporarySsi, temporarySsi, 52, std::uint32_t) F(VoiceReference, voiceReference, 72, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(CallConnected, In, Least, 76, KORVALDEN_CALL_CONNECTED)

#define KORVALDEN_CALL_TRANSMISSION_STATE(F) F(CallId, callId, 0, std::uint16_t) \
    F(CallTimeout, callTimeout, 4, std::uint32_t) F(Grant, grant, 8, std::uint32_t) \
    F(RequestPermission, requestPermission, 12, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(CallTransmissionState, In, Least, 16, KORVALDEN_CALL_TRANSMISSION_STATE)

#define KORVALDEN_INCOMING_CALL_SETUP(F) F(CallId, callId, 0, std::uint16_t) \
    F(CallTimeout, callTimeout, 4, std::uint32_t) F(HookMethod, hookMethod, 8, std::uint32_t) \
    F(Duplex, duplex, 12, std::uint32_t) F(CircuitMode, circuitMode, 16, std::uint32_t) \
    F(Encryption, encryption, 20, std::uint32_t) F(CommunicationType, communicationType, 24, std::uint32_t) \
    F(Slots, slots, 28, std::uint8_t) F(Grant, grant, 32, std::uint32_t) F(Priority, priority, 40, std::uint8_t) \
    F(IgnoreMark, ignoreMark, 41, std::uint8_t) F(GroupIsSsi, groupIsSsi, 43, std::uint8_t) \
    F(GroupSsi, groupSsi, 44, std::uint32_t) F(CallingPresent, callingPresent, 48, std::uint8_t) \
    F(CallingTsi, callingTsi, 52, TsiPart) F(CallingDigits, callingDigits, 60, DigitsPart) \
    F(RefuseMarks, refuseMarks, 76, std::uint32_t) F(SecondTableMarks, secondTableMarks, 80, std::uint32_t) \
    F(VoiceReference, voiceReference, 156, std::uint32_t) F(GroupDigits, groupDigits, 160, DigitsPart) \
    F(GroupTsi, groupTsi, 176, TsiPart)
KORVALDEN_GATEWAY_MESSAGE(IncomingCallSetup, In, Least, 184, KORVALDEN_INCOMING_CALL_SETUP)

#define KORVALDEN_CALL_RELEASED(F) F(CallId, callId, 0, std::uint16_t) F(Cause, cause, 4, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(CallReleased, In, Least, 5, KORVALDEN_CALL_RELEASED)

#define KORVALDEN_CALL_STATE_INFORMATION(F) F(CallId, callId, 0, std::uint16_t) \
    F(ResetCallTimeout, resetCallTimeout, 4, std::uint32_t) F(NewCallIdPresent, newCallIdPresent, 12, std::uint8_t) \
    F(NewCallId, newCallId, 14, std::uint16_t) F(CallTimeoutPresent, callTimeoutPresent, 16, std::uint8_t) \
    F(CallTimeout, callTimeout, 20, std::uint32_t) F(SetupTimeoutPresent, setupTimeoutPresent, 24, std::uint8_t) \
    F(SetupTimeout, setupTimeout, 28, std::uint32_t) F(BasicServicePresent, basicServicePresent, 40, std::uint8_t) \
    F(Duplex, duplex, 44, std::uint32_t) F(CircuitMode, circuitMode, 48, std::uint32_t) \
    F(Encryption, encryption, 52, std::uint32_t) F(CommunicationType, communicationType, 56, std::uint32_t) \
    F(Slots, slots, 60, std::uint8_t) F(CallStatusPresent, callStatusPresent, 64, std::uint8_t) \
    F(CallStatus, callStatus, 68, std::uint32_t) F(TemporaryAddressPresent, temporaryAddressPresent, 72, std::uint8_t) \
    F(TemporarySsi, temporarySsi, 76, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(CallStateInformation, In, Least, 80, KORVALDEN_CALL_STATE_INFORMATION)

#define KORVALDEN_TRANSMISSION_CEASED(F) F(CallId, callId, 0, std::uint16_t) \
    F(RequestPermission, requestPermission, 4, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(TransmissionCeased, In, Least, 8, KORVALDEN_TRANSMISSION_CEASED)

#define KORVALDEN_TRANSMISSION_GRANTED(F) F(CallId, callId, 0, std::uint16_t) F(Grant, grant, 4, std::uint32_t) \
    F(RequestPermission, requestPermission, 8, std::uint32_t) F(ReceiveMuted, receiveMuted, 12, std::uint32_t) \
    F(TransmitterPresent, transmitterPresent, 16, std::uint8_t) F(TransmitterTsi, transmitterTsi, 20, TsiPart) \
    F(TransmitterDigits, transmitterDigits, 28, DigitsPart) F(RequesterMcc, requesterMcc, 44, std::uint16_t) \
    F(RequesterMnc, requesterMnc, 46, std::uint16_t) F(RequesterSsi, requesterSsi, 48, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(TransmissionGranted, In, Least, 52, KORVALDEN_TRANSMISSION_GRANTED)
KORVALDEN_GATEWAY_MESSAGE(TransmissionGrantedOther, In, Least, 52, KORVALDEN_TRANSMISSION_GRANTED)

// The permission is received but has no effect: only its call id is read.
#define KORVALDEN_TRANSMISSION_PERMISSION(F) F(CallId, callId, 0, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(TransmissionPermission, In, Least, 2, KORVALDEN_TRANSMISSION_PERMISSION)

#define KORVALDEN_OTHER_CALL_INFORMATION(F) F(Flags, flags, 0, std::uint8_t) F(CallId, callId, 2, std::uint16_t) \
    F(PartyFlags, partyFlags, 4, std::uint8_t) F(Value, value, 8, std::uint32_t) \
    F(FirstTsi, firstTsi, 12, TsiPart) F(FirstDigits, firstDigits, 20, DigitsPart) \
    F(SecondTsi, secondTsi, 36, TsiPart) F(SecondDigits, secondDigits, 44, DigitsPart) \
    F(Byte68, byte68, 68, std::uint8_t) F(Byte72, byte72, 72, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(OtherCallInformation, In, Least, 73, KORVALDEN_OTHER_CALL_INFORMATION)

#define KORVALDEN_OTHER_CALL_RELEASE(F) F(CallId, callId, 78, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(OtherCallRelease, In, Least, 80, KORVALDEN_OTHER_CALL_RELEASE)

// Call control, sent.
#define KORVALDEN_INCOMING_CALL_ACKNOWLEDGE(F) F(CallId, callId, 0, std::uint16_t) F(Duplex, duplex, 4, std::uint8_t) \
    F(Spare, spare, 5, Bytes<35>)
KORVALDEN_GATEWAY_MESSAGE(IncomingCallAcknowledge, Out, Exact, 40, KORVALDEN_INCOMING_CALL_ACKNOWLEDGE)

#define KORVALDEN_INCOMING_CALL_CONNECT(F) F(CallId, callId, 0, std::uint16_t) \
    F(HookMethod, hookMethod, 4, std::uint8_t) F(Duplex, duplex, 8, std::uint8_t) \
    F(Spare, spare, 9, Bytes<51>)
KORVALDEN_GATEWAY_MESSAGE(IncomingCallConnect, Out, Exact, 60, KORVALDEN_INCOMING_CALL_CONNECT)

#define KORVALDEN_OUTGOING_CALL_SETUP(F) F(HookMethod, hookMethod, 4, std::uint32_t) \
    F(Duplex, duplex, 8, std::uint32_t) F(CommunicationType, communicationType, 20, std::uint32_t) \
    F(Priority, priority, 32, std::uint32_t) F(SetupWord, setupWord, 36, std::uint32_t) \
    F(CalledTsi, calledTsi, 40, TsiPart) F(CalledDigits, calledDigits, 48, DigitsPart) \
    F(Marks, marks, 84, std::uint32_t) F(Spare, spare, 88, Bytes<28>)
KORVALDEN_GATEWAY_MESSAGE(OutgoingCallSetup, Out, Exact, 116, KORVALDEN_OUTGOING_CALL_SETUP)

#define KORVALDEN_CALL_DISCONNECT_REQUEST(F) F(CallId, callId, 0, std::uint16_t) F(Cause, cause, 4, std::uint8_t) \
    F(ExtendedMarks, extendedMarks, 48, std::uint32_t) F(RepeatedCallId, repeatedCallId, 60, std::uint16_t) \
    F(Flags, flags, 62, std::uint8_t) F(Spare, spare, 63, Bytes<5>)
KORVALDEN_GATEWAY_MESSAGE(CallDisconnectRequest, Out, Exact, 68, KORVALDEN_CALL_DISCONNECT_REQUEST)

#define KORVALDEN_TRANSMISSION_CEASE_REQUEST(F) F(CallId, callId, 0, std::uint16_t) \
    F(Spare, spare, 2, Bytes<22>)
KORVALDEN_GATEWAY_MESSAGE(TransmissionCeaseRequest, Out, Exact, 24, KORVALDEN_TRANSMISSION_CEASE_REQUEST)

#define KORVALDEN_TRANSMISSION_DEMAND(F) F(CallId, callId, 0, std::uint16_t) F(Priority, priority, 4, std::uint32_t) \
    F(Reserved, reserved, 8, std::uint32_t) F(Spare, spare, 12, Bytes<24>)
KORVALDEN_GATEWAY_MESSAGE(TransmissionDemand, Out, Exact, 36, KORVALDEN_TRANSMISSION_DEMAND)

#define KORVALDEN_GROUP_SETUP_REFUSAL(F) F(Reserved, reserved, 156, std::uint32_t) \
    F(CallId, callId, 164, std::uint16_t) F(Flags, flags, 166, std::uint8_t) \
    F(Spare, spare, 167, Bytes<1353>)
KORVALDEN_GATEWAY_MESSAGE(GroupSetupRefusal, Out, Exact, 1520, KORVALDEN_GROUP_SETUP_REFUSAL)

// SDS. A destination or source is a whole MessageAddress (TSI and digit
// part side by side); user data follows the fixed part of a received one.
#define KORVALDEN_SDS_STATUS_SEND(F) F(DestinationTsi, destinationTsi, 0, TsiPart) \
    F(DestinationDigits, destinationDigits, 8, DigitsPart) F(Status, status, 36, std::uint16_t) \
    F(Spare, spare, 38, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(SdsStatusSend, Out, Exact, 40, KORVALDEN_SDS_STATUS_SEND)

#define KORVALDEN_SDS_STATUS_RECEIVED(F) F(SourceTsi, sourceTsi, 0, TsiPart) F(SourceDigits, sourceDigits, 8, DigitsPart) \
    F(Status, status, 24, std::uint16_t) F(DestinationMcc, destinationMcc, 28, std::uint16_t) \
    F(DestinationMnc, destinationMnc, 30, std::uint16_t) F(DestinationSsi, destinationSsi, 32, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(SdsStatusReceived, In, Least, 36, KORVALDEN_SDS_STATUS_RECEIVED)

constexpr std::size_t kSdsUserDataBytes = 255;
// The user data is always a full 255-byte array. The extent works out as UserData from 40 to 295,
// then the one-byte Spare at 295, giving 296, the row's length. Changing kSdsUserDataBytes moves
// where UserData ends, so Spare's offset and the length must change with it or the extent assert
// fails.
#define KORVALDEN_SDS_TYPE4_SEND(F) F(DestinationTsi, destinationTsi, 0, TsiPart) \
    F(DestinationDigits, destinationDigits, 8, DigitsPart) F(Protocol, protocol, 36, std::uint8_t) \
    F(BitLength, bitLength, 38, std::uint16_t) F(UserData, userData, 40, Bytes<kSdsUserDataBytes>) \
    F(Spare, spare, 295, std::uint8_t)
// Exact means Encode always writes all 296 bytes, however little of UserData is filled.
KORVALDEN_GATEWAY_MESSAGE(SdsType4Send, Out, Exact, 296, KORVALDEN_SDS_TYPE4_SEND)

#define KORVALDEN_SDS_TYPE4_RECEIVED(F) F(SourceTsi, sourceTsi, 0, TsiPart) F(SourceDigits, sourceDigits, 8, DigitsPart) \
    F(Protocol, protocol, 24, std::uint8_t) F(DestinationMcc, destinationMcc, 28, std::uint16_t) \
    F(DestinationMnc, destinationMnc, 30, std::uint16_t) F(DestinationSsi, destinationSsi, 32, std::uint32_t) \
    F(BitLength, bitLength, 36, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(SdsType4Received, In, Least, 38, KORVALDEN_SDS_TYPE4_RECEIVED)

#define KORVALDEN_SDS_TL_SEND(F) F(DestinationTsi, destinationTsi, 0, TsiPart) \
    F(DestinationDigits, destinationDigits, 8, DigitsPart) F(Protocol, protocol, 36, std::uint8_t) \
    F(ReportRequest, reportRequest, 40, std::uint32_t) F(TlMark, tlMark, 44, std::uint32_t) \
    F(Reference, reference, 84, std::uint8_t) F(BitLength, bitLength, 86, std::uint16_t) \
    F(UserData, userData, 88, Bytes<kSdsUserDataBytes>) F(Spare, spare, 343, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(SdsTlSend, Out, Exact, 344, KORVALDEN_SDS_TL_SEND)

#define KORVALDEN_SDS_TL_RECEIVED(F) F(SourceTsi, sourceTsi, 0, TsiPart) F(SourceDigits, sourceDigits, 8, DigitsPart) \
    F(Protocol, protocol, 24, std::uint8_t) F(ReportRequest, reportRequest, 28, std::uint32_t) \
    F(AlternativeSource, alternativeSource, 36, std::uint32_t) \
    F(AlternativeTsi, alternativeTsi, 44, TsiPart) F(AlternativeDigits, alternativeDigits, 52, DigitsPart) \
    F(Reference, reference, 68, std::uint8_t) F(DestinationMcc, destinationMcc, 72, std::uint16_t) \
    F(DestinationMnc, destinationMnc, 74, std::uint16_t) F(DestinationSsi, destinationSsi, 76, std::uint32_t) \
    F(BitLength, bitLength, 80, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(SdsTlReceived, In, Least, 82, KORVALDEN_SDS_TL_RECEIVED)

#define KORVALDEN_SDS_TL_REPORT(F) F(DestinationTsi, destinationTsi, 0, TsiPart) \
    F(DestinationDigits, destinationDigits, 8, DigitsPart) F(Protocol, protocol, 36, std::uint8_t) \
    F(Reference, reference, 72, std::uint8_t) F(DeliveryStatus, deliveryStatus, 80, std::uint32_t) \
    F(Spare, spare, 84, Bytes<260>)
KORVALDEN_GATEWAY_MESSAGE(SdsTlReport, Out, Exact, 344, KORVALDEN_SDS_TL_REPORT)

#define KORVALDEN_SDS_TL_REPORT_RECEIVED(F) F(SourceTsi, sourceTsi, 0, TsiPart) \
    F(SourceDigits, sourceDigits, 8, DigitsPart) F(Protocol, protocol, 24, std::uint8_t) \
    F(AlternativeSource, alternativeSource, 28, std::uint32_t) F(AlternativeTsi, alternativeTsi, 36, TsiPart) \
    F(AlternativeDigits, alternativeDigits, 44, DigitsPart) F(Reference, reference, 60, std::uint8_t) \
    F(Acknowledge, acknowledge, 64, std::uint32_t) F(DeliveryStatus, deliveryStatus, 68, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(SdsTlReportReceived, In, Least, 69, KORVALDEN_SDS_TL_REPORT_RECEIVED)

#define KORVALDEN_SDS_NETWORK_ACK(F) F(AckType, ackType, 24, std::uint32_t) F(Reference, reference, 28, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(SdsNetworkAck, In, Least, 29, KORVALDEN_SDS_NETWORK_ACK)

#define KORVALDEN_SDS_TL_REPORT_ACK(F) F(DestinationTsi, destinationTsi, 0, TsiPart) \
    F(DestinationDigits, destinationDigits, 8, DigitsPart) F(Protocol, protocol, 36, std::uint8_t) \
    F(Reference, reference, 37, std::uint8_t) F(Value, value, 40, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(SdsTlReportAck, Out, Exact, 44, KORVALDEN_SDS_TL_REPORT_ACK)

// Audio channels.
#define KORVALDEN_AUDIO_CHANNEL_COUNT(F) F(Address, address, 0, std::uint32_t) F(Port, port, 4, std::uint16_t) \
    F(Count, count, 6, std::uint8_t) F(Reserved, reserved, 7, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(AudioChannelCount, Out, Exact, 8, KORVALDEN_AUDIO_CHANNEL_COUNT)

#define KORVALDEN_CONNECT_CONFIRM(F) F(Result, result, 0, std::uint8_t) F(Address, address, 4, std::uint32_t) \
    F(Port, port, 8, std::uint16_t) F(Channels, channels, 10, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(ConnectConfirm, In, Least, 11, KORVALDEN_CONNECT_CONFIRM)

#define KORVALDEN_AUDIO_CHANNEL_ASSIGN(F) F(Channel, channel, 0, std::uint8_t) F(Reserved, reserved, 1, std::uint8_t) \
    F(CallId, callId, 2, std::uint16_t) F(VoiceReference, voiceReference, 4, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(AudioChannelAssign, Out, Exact, 8, KORVALDEN_AUDIO_CHANNEL_ASSIGN)

// Commands.
#define KORVALDEN_ENABLE_DISABLE_REQUEST(F) F(TargetTsi, targetTsi, 0, TsiPart) \
    F(TargetDigits, targetDigits, 8, DigitsPart) F(Present, present, 24, std::uint8_t) \
    F(Command, command, 25, std::uint8_t) F(Mode, mode, 26, std::uint8_t) F(ModeHigh, modeHigh, 42, std::uint8_t) \
    F(Spare, spare, 43, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(EnableDisableRequest, Out, Exact, 44, KORVALDEN_ENABLE_DISABLE_REQUEST)

#define KORVALDEN_ENABLE_DISABLE_RESULT(F) F(TargetTsi, targetTsi, 0, TsiPart) \
    F(TargetDigits, targetDigits, 8, DigitsPart) F(Result, result, 24, std::uint8_t) \
    F(Value1, value1, 25, std::uint8_t) F(Value2, value2, 26, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(EnableDisableResult, In, Least, 27, KORVALDEN_ENABLE_DISABLE_RESULT)

constexpr std::size_t kDgnaRequestGroups = 40;
// The group arrays are flat byte blocks sized by kDgnaRequestGroups. GroupTsis runs from 32 for 8
// × 40 = 320 bytes, ending at 352. GroupDigits runs from 352 for 16 × 40 = 640 bytes, ending at
// 992. The four-byte Spare then reaches 996. A change to the group count shifts every later offset
// and the length.
#define KORVALDEN_DGNA_REQUEST(F) F(TargetTsi, targetTsi, 0, TsiPart) F(TargetDigits, targetDigits, 8, DigitsPart) \
    F(Present, present, 24, std::uint8_t) F(Command, command, 25, std::uint8_t) \
    F(Parameter, parameter, 26, std::uint8_t) F(GroupCount, groupCount, 28, std::uint16_t) \
    F(GroupTsis, groupTsis, 32, Bytes<8 * kDgnaRequestGroups>) \
    F(GroupDigits, groupDigits, 352, Bytes<16 * kDgnaRequestGroups>) \
    F(Spare, spare, 992, std::uint32_t)
// Splitting one group's parts out of the two arrays at 8 or 16 bytes per entry is left to the
// caller. This struct only holds the raw blocks.
KORVALDEN_GATEWAY_MESSAGE(DgnaRequest, Out, Exact, 996, KORVALDEN_DGNA_REQUEST)

// The fixed part; its entries follow (DgnaResultEntry).
#define KORVALDEN_DGNA_RESULT(F) F(TargetTsi, targetTsi, 0, TsiPart) F(TargetDigits, targetDigits, 8, DigitsPart) \
    F(Result, result, 24, std::uint8_t) F(EntryCount, entryCount, 26, std::uint16_t)
KORVALDEN_GATEWAY_MESSAGE(DgnaResult, In, Least, 28, KORVALDEN_DGNA_RESULT)

#define KORVALDEN_DGNA_RESULT_ENTRY(F) F(Result, result, 0, std::uint8_t) F(GroupTsi, groupTsi, 4, TsiPart) \
    F(GroupDigits, groupDigits, 12, DigitsPart)
KORVALDEN_GATEWAY_RECORD(DgnaResultEntry, 28, KORVALDEN_DGNA_RESULT_ENTRY)

// Register download and the terminal's command line.
#define KORVALDEN_SINGLE_ZERO(F) F(Reserved, reserved, 0, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(RegisterDownloadRequest, Out, Exact, 1, KORVALDEN_SINGLE_ZERO)
KORVALDEN_GATEWAY_MESSAGE(RegistrationComplete, Out, Exact, 1, KORVALDEN_SINGLE_ZERO)

// The fixed part: the record data (up to the data length) follows at 5;
// short download-complete frames still count, so only the kind is fixed.
#define KORVALDEN_REGISTER_DATA(F) F(Kind, kind, 0, std::uint8_t)
KORVALDEN_GATEWAY_MESSAGE(RegisterData, In, Least, 1, KORVALDEN_REGISTER_DATA)
// The head before a record's data.
#define KORVALDEN_REGISTER_DATA_HEAD(F) F(Kind, kind, 0, std::uint8_t) F(Reserved, reserved, 1, std::uint8_t) \
    F(DataLength, dataLength, 2, std::uint16_t) F(Spare, spare, 4, std::uint8_t)
KORVALDEN_GATEWAY_RECORD(RegisterDataHead, 5, KORVALDEN_REGISTER_DATA_HEAD)

#define KORVALDEN_REGISTER_DATA_ACK(F) F(Kind, kind, 0, std::uint8_t) F(Spare, spare, 1, Bytes<3>)
KORVALDEN_GATEWAY_MESSAGE(RegisterDataAck, Out, Exact, 4, KORVALDEN_REGISTER_DATA_ACK)

constexpr std::uint16_t kOmCommandMaxText = 128;
// Text is a fixed 128-byte block. TextLength is a separate field that Encode writes as given; it
// does not tie it to the block. The extent is 4 + 128 = 132, matching the length.
#define KORVALDEN_OM_COMMAND(F) F(TextLength, textLength, 0, std::uint16_t) F(Reserved, reserved, 2, std::uint16_t) \
    F(Text, text, 4, Bytes<kOmCommandMaxText>)
// Exact: every command is sent as 132 bytes, with unused text bytes written as whatever the Text
// array holds, which is zero after default construction.
KORVALDEN_GATEWAY_MESSAGE(OmCommand, Out, Exact, 132, KORVALDEN_OM_COMMAND)

#define KORVALDEN_OWN_USER_INFORMATION(F) F(NodeNumber, nodeNumber, 0, std::uint16_t) \
    F(BscIndex, bscIndex, 2, std::uint8_t) F(NodeDescription, nodeDescription, 3, Bytes<33>) \
    F(ShortNumberPrefix, shortNumberPrefix, 36, std::uint32_t) F(LongUserNumber, longUserNumber, 52, std::uint32_t) \
    F(UserDescription, userDescription, 56, Bytes<24>) \
    F(NetworkPrefixBits, networkPrefixBits, 80, std::uint32_t) \
    F(NetworkBaseAddress, networkBaseAddress, 84, std::uint32_t)
KORVALDEN_GATEWAY_MESSAGE(OwnUserInformation, In, Least, 88, KORVALDEN_OWN_USER_INFORMATION)

// clang-format on

} // namespace GatewayMessage

using GatewayMessage::kDgnaRequestGroups;
using GatewayMessage::kOmCommandMaxText;
using GatewayMessage::kSdsUserDataBytes;

// Reads a message from a payload by its layout; nothing for a payload
// shorter than the message's fixed part.
template <typename Msg> std::optional<Msg> Decode(CByteReader in)
{
    // Compares the reader's size with the fixed part only, so a longer payload decodes and its
    // extra bytes are ignored. For example, a 20-byte RegistrationAccepted (kLength 16) decodes,
    // while a 15-byte one gives nullopt without any field being read.
    if (in.Size() < Msg::kLength)
        return std::nullopt;
    // Starts from the zeroed members that KORVALDEN_FIELD_MEMBER gives, and every member is then
    // overwritten by the visit.
    Msg m;
    // Each field is read after a fresh seek, so gaps between fields are skipped. A field list need
    // not be sorted by offset.
    Msg::Visit(
        [&in](auto field, auto& member) {
            // The enumerator indexes kFields directly; this relies on the two expansions being in
            // the same order.
            in.Seek(Msg::kFields[field].offset);
            GatewayLayout::Get(in, member);
        },
        m);
    // Failure is checked once, after all fields have been read, not after each one. Any read that
    // failed during the visit turns the whole result into nullopt.
    if (in.Failed())
        return std::nullopt;
    return m;
}

// Builds a reader over the whole span, so offsets count from the payload's first byte.
template <typename Msg> std::optional<Msg> Decode(GatewayPayload payload)
{
    return Decode<Msg>(CByteReader(payload.data(), payload.size()));
}

// Writes a message into the first kLength bytes of the cursor, zero where no
// field is; false when they do not fit.
template <typename Msg> bool Encode(CByteCursor out, const Msg& m)
{
    // For a sent message, kLength is the whole message. A cursor with less room gets nothing
    // written and false back.
    if (out.Size() < Msg::kLength)
        return false;
    // Clearing the whole length first is what makes the gaps zero. For example, OutgoingCallSetup
    // has no field over bytes 0 to 3 or 12 to 19, and those bytes come out zero only because of
    // this step. Fields are then written over the zeros at their own offsets.
    out.PutZeros(Msg::kLength);
    Msg::Visit(
        [&out](auto field, const auto& member) {
            // Seeks back into the zeroed region for each field, so fields may be listed in any
            // order.
            out.Seek(Msg::kFields[field].offset);
            GatewayLayout::Put(out, member);
        },
        m);
    // Reports any cursor failure from the clearing or from any field write.
    return !out.Failed();
}

// Returns exactly kLength bytes. The array is left uninitialized, but the cursor has exactly
// kLength bytes of room, so the size check passes and PutZeros covers every byte before the fields
// are written.
template <typename Msg> std::array<std::uint8_t, Msg::kLength> Encode(const Msg& m)
{
    std::array<std::uint8_t, Msg::kLength> bytes;
    Encode(CByteCursor(bytes.data(), bytes.size()), m);
    return bytes;
}

// One integer field of an encoded message, read by the message's layout (0
// beyond the payload); for tests and traces.
template <typename FieldEnum> std::uint32_t FieldValue(GatewayPayload payload, FieldEnum field)
{
    using Layout = decltype(LayoutOfField(field));
    // decltype(LayoutOfField(field)) names the struct that owns the Field enum: lookup finds the
    // hidden friend through the enum's enclosing class, and no definition is needed because
    // decltype does not evaluate the call. The enumerator then indexes that struct's kFields.
    const GatewayField& f = Layout::kFields[field];
    // Reads over the whole payload, so the offset counts from its first byte, as in Decode.
    CByteReader in(payload.data(), payload.size());
    // No length check is made first. The existing comment on FieldValue covers what a field beyond
    // the payload yields.
    in.Seek(f.offset);
    // Dispatches on the row's width, not its type. A std::uint8_t or std::uint16_t field is
    // widened to 32 bits. A byte-array field with any other width, such as a TsiPart of width 8 or
    // a Bytes<10>, yields 0.
    switch (f.width) {
    case 1:
        return in.GetU8();
    case 2:
        return in.GetU16();
    case 4:
        return in.GetU32();
    default:
        return 0;
    }
}

// One row of the catalogue.
struct GatewayMessageDescriptor {
    // The message's number as the enum; FindGatewayMessage and GatewayMessageName take the raw
    // 16-bit value instead.
    GatewayMessageType type;
    // The message's name as a string, of the kind a message struct's kName holds.
    const char* name;
    // Whether the message is sent or received, which decides how length is read.
    GatewayDirection direction;
    // Exact or Least, following the direction as described on GatewayLengthRule.
    GatewayLengthRule rule;
    // Sent: the exact length. Received: the least length a handler needs.
    std::uint16_t length;
    // The rows of the message's layout, a view over field rows like a struct's kFields.
    std::span<const GatewayField> fields;
};

// The whole catalogue as a span of rows, for code that walks every message type.
std::span<const GatewayMessageDescriptor> GatewayMessageTable();
// Takes the raw wire number rather than GatewayMessageType, so a number read from a frame can be
// looked up even when no enumerator carries it.
const GatewayMessageDescriptor* FindGatewayMessage(std::uint16_t type);
// The row's name, "unknown" for a type outside the table.
const char* GatewayMessageName(std::uint16_t type);
// True when a frame of this type is long enough for its row (unknown types
// always are: they are ignored anyway).
bool GatewayPayloadLongEnough(std::uint16_t type, std::size_t length);

// A party from the two parts a message carries, and into them.
TetraAddress PartyFromParts(const TsiPart& tsi, const DigitsPart& digits);
// Only declared here, so PartyIntoParts can take it by reference without this header needing its
// definition.
struct OwnNetwork;
// Fills both parts through the out-parameters tsi and digits, using own as the second input. This
// is the reverse direction of PartyFromParts.
void PartyIntoParts(const TetraAddress& party, const OwnNetwork& own, TsiPart& tsi, DigitsPart& digits);
