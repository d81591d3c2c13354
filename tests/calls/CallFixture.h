// The call tables built alone with fakes: a gateway sender that records every
// message the calls send (the channel assignments apart), an audio port that
// records what the calls do to their channels, an API state of their own and
// manual call timers; a router of the calls' and commands' rows lets a test
// play the gateway's messages in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "calls/CallLifeCycle.h"
#include "calls/CallMessages.h"
#include "calls/CallPorts.h"
#include "calls/CallTables.h"
#include "calls/CommandRecord.h"
#include "core/ApiState.h"
#include "link/GatewayMessages.h"
#include "platform/Timer.h"
#include "root/router/GatewayRouter.h"

using namespace GatewayMessage;

inline void PrintTo(CallResult result, std::ostream* os)
{
    *os << CallResultName(result);
}

inline void PrintTo(CommandResult result, std::ostream* os)
{
    *os << CommandResultName(result);
}

struct SentMessage {
    std::uint16_t type;
    std::vector<std::uint8_t> payload;
};

// A field of a message the library sent, read by the catalogue's layout; the
// message must be of the field's type.
template <typename FieldEnum> std::uint32_t Field(const SentMessage& m, FieldEnum field)
{
    using Msg = decltype(LayoutOfField(field));
    EXPECT_EQ(m.type, ToWire(Msg::kType)) << "a field of " << Msg::kName;
    EXPECT_EQ(m.payload.size(), Msg::kLength) << Msg::kName;
    return FieldValue(m.payload, field);
}

// The TSI part (MCC, MNC, SSI) of a party field.
template <typename FieldEnum> TetraAddress FieldTsi(const SentMessage& m, FieldEnum field)
{
    using Msg = decltype(LayoutOfField(field));
    EXPECT_EQ(m.type, ToWire(Msg::kType)) << "a field of " << Msg::kName;
    TsiPart tsi {};
    if (m.payload.size() >= Msg::kFields[field].offset + tsi.size())
        std::memcpy(tsi.data(), m.payload.data() + Msg::kFields[field].offset, tsi.size());
    return PartyFromParts(tsi, DigitsPart {});
}

template <typename FieldEnum> constexpr std::size_t OffsetOf(FieldEnum field)
{
    return decltype(LayoutOfField(field))::kFields[field].offset;
}

class CFakeCallPeers : public ICallAudio, public IGatewaySender {
public:
    bool IsConnected() const override { return connected; }
    std::uint32_t CurrentGateway() const override { return 0; }
    std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (type == ToWire(AudioChannelAssign::kType)) {
            const std::optional<AudioChannelAssign> m = Decode<AudioChannelAssign>(GatewayPayload(payload, length));
            EXPECT_TRUE(m.has_value());
            if (m)
                assignments.push_back({ m->voiceReference, m->callId, m->channel });
            return 0;
        }
        if (!sendSucceeds)
            return -1;
        sent.push_back({ type, std::vector<std::uint8_t>(payload, payload + length) });
        return 0;
    }
    void CloseChannel(std::uint16_t channel) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed.push_back(channel);
    }
    void UpdateChannel(std::uint16_t, const CallSpeech&) override { }
    void SetChannelMuted(std::uint16_t channel, bool value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        muted.push_back({ channel, value });
    }

    std::vector<SentMessage> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<SentMessage> out;
        out.swap(sent);
        return out;
    }

    struct Assignment {
        std::uint32_t reference;
        std::uint16_t callId;
        std::uint16_t channel;
    };
    std::mutex mutex;
    bool connected = true;
    bool sendSucceeds = true;
    TetraAddress own {};
    std::vector<SentMessage> sent;
    std::vector<Assignment> assignments;
    std::vector<std::uint16_t> closed;
    std::vector<std::pair<std::uint16_t, bool>> muted;
};

// Fields of packed records are read by value: a reference to one may be misaligned.
template <typename T> T Value(T v)
{
    return v;
}

inline TetraAddress Tsi(std::uint32_t ssi, std::uint16_t mnc = 1, std::uint16_t mcc = 262)
{
    TetraAddress a {};
    a.kind = TETRA_ADDRESS_TSI;
    a.u.tsi.ssi = ssi;
    a.u.tsi.mnc = mnc;
    a.u.tsi.mcc = mcc;
    return a;
}

// A received message built field by field by the catalogue's layout, at its
// least length unless given another.
template <typename Msg> class CIncoming {
public:
    using Field = typename Msg::Field;
    explicit CIncoming(std::size_t length = Msg::kLength)
        : bytes(length, 0)
    {
    }
    CIncoming& Set(Field field, std::uint32_t value)
    {
        const GatewayField& f = Msg::kFields[field];
        for (std::size_t i = 0; i < f.width && i < 4; ++i)
            bytes.at(f.offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    // A party field's TSI part.
    CIncoming& SetTsi(Field field, const TetraAddress& a)
    {
        const std::size_t at = Msg::kFields[field].offset;
        for (std::size_t i = 0; i < 2; ++i) {
            bytes.at(at + i) = static_cast<std::uint8_t>(a.u.tsi.mcc >> (8 * i));
            bytes.at(at + 2 + i) = static_cast<std::uint8_t>(a.u.tsi.mnc >> (8 * i));
        }
        for (std::size_t i = 0; i < 4; ++i)
            bytes.at(at + 4 + i) = static_cast<std::uint8_t>(a.u.tsi.ssi >> (8 * i));
        return *this;
    }
    void Deliver(const CGatewayRouter& router) const { router.Dispatch(ToWire(Msg::kType), bytes); }
    std::vector<std::uint8_t> bytes;
};

// Raw bytes, for the few tests about byte boundaries and damaged input.
class CMessage {
public:
    explicit CMessage(std::size_t length)
        : bytes(length, 0)
    {
    }
    CMessage& U8(std::size_t at, std::uint8_t v)
    {
        bytes[at] = v;
        return *this;
    }
    CMessage& U16(std::size_t at, std::uint16_t v)
    {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    CMessage& U32(std::size_t at, std::uint32_t v)
    {
        U16(at, static_cast<std::uint16_t>(v));
        return U16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    CMessage& Tsi(std::size_t at, const TetraAddress& a)
    {
        U16(at, a.u.tsi.mcc);
        U16(at + 2, a.u.tsi.mnc);
        return U32(at + 4, a.u.tsi.ssi);
    }
    void Deliver(const CGatewayRouter& router, std::uint16_t type) const { router.Dispatch(type, bytes); }
    std::vector<std::uint8_t> bytes;
};

class CallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.own = Tsi(1001);
        state.SetOwnTsi(env.own);
        state.SetGrantedAudioChannels(4);
        timers.Start();
    }
    void TearDown() override { EXPECT_EQ(calls.RefusedTransitions(), 0u) << "the life cycle refused an event"; }
    CallInfo Info(std::int32_t handle)
    {
        CallInfo info {};
        EXPECT_EQ(calls.GetCallParameter(handle, info), CallResult::Done);
        return info;
    }
    CFakeCallPeers env;
    CApiState state;
    CManualTimerSource timers;
    CCallTables calls { env, state, timers, env };
    CDgnaCommand dgna { env, state };
    CEnableDisableCommand enableDisable { env, state };
    const CGatewayRouter router { calls.Routes(), dgna.Routes(), enableDisable.Routes() };
};
