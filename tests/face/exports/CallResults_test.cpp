// The call, command and audio exports through libKorvaldenApi.so where more
// than one reason to refuse meets: which result wins, on a library that was
// never started (no link, no audio channels) and on one started without a
// gateway.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/LibraryFolderTest.h"

namespace {

// Builds a TSI address with only the SSI set. As g_party, with MCC and MNC at 0, it still passes
// the call and command exports' argument checks, since every case that passes it with otherwise
// valid arguments reaches the link check and gets -3.
TetraAddress Tsi(std::uint32_t ssi)
{
    // The address is value-initialised first, so MCC, MNC and the unused bytes of the union are
    // zero.
    TetraAddress address {};
    address.kind = TETRA_ADDRESS_TSI;
    address.u.tsi.ssi = ssi;
    return address;
}

// g_party also serves as the single group in the DGNA cases. There, parameter 99 passes with
// command 1, while 7 with command 3 and 0 with command 2 are refused, so which parameter is
// accepted depends on the command.
TetraAddress g_party = Tsi(2002);
// This address is zero-initialised, and every export that takes it as party, target or group
// refuses it with -1.
TetraAddress g_bad {};
// The remaining globals are arguments that capture-free lambdas can reach; only the results are
// compared, never what the exports write into them.
CallInfo g_info {};
// EnableDisableSendCommand refuses command 3 and modes 0 and 4, while command 2 with mode 3 and
// command 1 with mode 1 reach the link check.
TetraAddress g_target {};
std::uint8_t g_u8 = 0;
std::uint32_t g_u32 = 0;
std::int32_t g_i32 = 0;
// Its address is passed, so the export gets a valid pointer that holds a null pointer.
DgnaGroupResult* g_groups = nullptr;
// The same block is the speech input to StreamInSendSpeech and the output of
// StreamOutReceiveSpeech.
SpeechBlock g_block {};

// Each case is one export call with fixed arguments, the result it must give and a name for the
// failure message; where a call breaks several rules at once, the result shows which refusal wins.
struct ResultCase {
    const char* name;
    // std::function lets each lambda fix its own arguments for exports with different signatures.
    std::function<std::int32_t()> call;
    std::int32_t result;
};

// Handle 1 names a free record; 0 and 256 name none.
const ResultCase kStoppedCases[] = {
    { "Setup2 no party, bad priority", [] { return CallSetup2(nullptr, 17, 9, 2); }, -1 },
    { "Setup2 bad party, good rest", [] { return CallSetup2(&g_bad, 0, 0, 0); }, -1 },
    { "Setup2 hook 1 on a group call", [] { return CallSetup2(&g_party, 0, 2, 1); }, -1 },
    { "Setup2 without a link", [] { return CallSetup2(&g_party, 0, 1, 1); }, -3 },
    { "Setup2 no party", [] { return CallSetup2(nullptr, 0, 1, 1); }, -1 },
    { "Setup bad type, no party", [] { return CallSetup(nullptr, 0, 5); }, -1 },
    { "Setup no party", [] { return CallSetup(nullptr, 0, 2); }, -1 },
    { "Setup without a link", [] { return CallSetup(&g_party, 0, 2); }, -3 },
    { "GetNewIncomingCall no record", [] { return CallGetNewIncomingCall(nullptr); }, -1 },
    { "GetNewIncomingCall none", [] { return CallGetNewIncomingCall(&g_info); }, 0 },
    { "GetCallParameter bad handle, no record", [] { return CallGetCallParameter(0, nullptr); }, -1 },
    { "GetCallParameter bad handle", [] { return CallGetCallParameter(256, &g_info); }, -1 },
    { "GetCallParameter other bad handle, no record", [] { return CallGetCallParameter(256, nullptr); }, -1 },
    { "GetCallParameter free, no record", [] { return CallGetCallParameter(1, nullptr); }, -1 },
    { "GetCallParameter free", [] { return CallGetCallParameter(1, &g_info); }, -2 },
    { "ActivatePtt bad handle, bad priority", [] { return CallActivatePtt(0, 9); }, -1 },
    { "ActivatePtt bad priority", [] { return CallActivatePtt(1, 5); }, -1 },
    { "ActivatePtt free without a link", [] { return CallActivatePtt(1, 0); }, -3 },
    { "ReleasePtt bad handle", [] { return CallReleasePtt(256); }, -1 },
    { "ReleasePtt free without a link", [] { return CallReleasePtt(1); }, -3 },
    { "IncomingCallConnect bad handle", [] { return CallIncomingCallConnect(0); }, -1 },
    { "IncomingCallConnect free", [] { return CallIncomingCallConnect(1); }, -2 },
    { "Disconnect bad handle, bad cause", [] { return CallDisconnect(0, 32); }, -1 },
    { "Disconnect free, bad cause", [] { return CallDisconnect(1, 32); }, -1 },
    { "Disconnect free", [] { return CallDisconnect(1, 0); }, -2 },
    { "DeleteItem bad handle", [] { return CallDeleteItem(256); }, -1 },
    { "DeleteItem free", [] { return CallDeleteItem(1); }, 0 },

    { "DgnaSend bad target, bad rest", [] { return DgnaSendCommand(g_bad, 2, nullptr, 9, 0); }, -1 },
    { "DgnaSend two groups", [] { return DgnaSendCommand(g_party, 2, &g_party, 0, 0); }, -1 },
    { "DgnaSend no groups given", [] { return DgnaSendCommand(g_party, 0, nullptr, 0, 0); }, -1 },
    { "DgnaSend bad group", [] { return DgnaSendCommand(g_party, 1, &g_bad, 0, 0); }, -1 },
    { "DgnaSend bad command", [] { return DgnaSendCommand(g_party, 1, &g_party, 5, 1); }, -1 },
    { "DgnaSend no parameter", [] { return DgnaSendCommand(g_party, 1, &g_party, 2, 0); }, -1 },
    { "DgnaSend parameter 7", [] { return DgnaSendCommand(g_party, 1, &g_party, 3, 7); }, -1 },
    { "DgnaSend without a link", [] { return DgnaSendCommand(g_party, 1, &g_party, 1, 99); }, -3 },
    { "DgnaGetResult bad handle, nothing pending",
        [] { return DgnaGetResult(2, &g_target, &g_u8, &g_u8, &g_u32, &g_groups); }, -1 },
    { "DgnaGetResult no groups, nothing pending",
        [] { return DgnaGetResult(1, &g_target, &g_u8, &g_u8, &g_u32, nullptr); }, -1 },
    { "DgnaGetResult nothing pending", [] { return DgnaGetResult(1, &g_target, &g_u8, &g_u8, &g_u32, &g_groups); },
        -2 },
    { "DgnaDelete bad handle", [] { return DgnaDeleteItem(0); }, -1 },
    { "DgnaDelete nothing pending", [] { return DgnaDeleteItem(1); }, 0 },
    { "EnableDisableSend bad target, bad rest", [] { return EnableDisableSendCommand(g_bad, 3, 0); }, -1 },
    { "EnableDisableSend bad command", [] { return EnableDisableSendCommand(g_party, 3, 1); }, -1 },
    { "EnableDisableSend mode 0", [] { return EnableDisableSendCommand(g_party, 0, 0); }, -1 },
    { "EnableDisableSend mode 4", [] { return EnableDisableSendCommand(g_party, 0, 4); }, -1 },
    { "EnableDisableSend without a link", [] { return EnableDisableSendCommand(g_party, 2, 3); }, -3 },
    { "EnableDisableGetResult bad handle, nothing pending",
        [] { return EnableDisableGetResult(0, &g_target, &g_u8, &g_u8, &g_u32, &g_u8, &g_u8); }, -1 },
    { "EnableDisableGetResult no target, nothing pending",
        [] { return EnableDisableGetResult(1, nullptr, &g_u8, &g_u8, &g_u32, &g_u8, &g_u8); }, -1 },
    { "EnableDisableGetResult no value2, nothing pending",
        [] { return EnableDisableGetResult(1, &g_target, &g_u8, &g_u8, &g_u32, &g_u8, nullptr); }, -1 },
    { "EnableDisableGetResult nothing pending",
        [] { return EnableDisableGetResult(1, &g_target, &g_u8, &g_u8, &g_u32, &g_u8, &g_u8); }, -2 },
    { "EnableDisableDelete bad handle", [] { return EnableDisableDeleteItem(2); }, -1 },
    { "EnableDisableDelete nothing pending", [] { return EnableDisableDeleteItem(1); }, 0 },

    { "SetWavOut bad handle, bad flags", [] { return AudioSetWavOut(0, 0, 0x00040000); }, -1 },
    { "SetWavOut free, bad flags", [] { return AudioSetWavOut(1, 0, 0x40000000); }, -1 },
    { "SetWavOut free, no channels", [] { return AudioSetWavOut(1, 0, 0); }, -99 },
    { "GetWavOut bad handle, no device", [] { return AudioGetWavOut(256, nullptr, &g_u32); }, -1 },
    { "GetWavOut free, no channels", [] { return AudioGetWavOut(1, &g_u32, &g_u32); }, -2 },
    { "SetWavIn free, no channels", [] { return AudioSetWavIn(1, 0); }, -2 },
    { "GetWavIn free, no device", [] { return AudioGetWavIn(1, nullptr); }, -1 },
    { "GetWavIn free, no channels", [] { return AudioGetWavIn(1, &g_u32); }, -2 },
    { "SetStreamIn bad handle, bad state", [] { return AudioSetStreamIn(0, 2); }, -1 },
    { "SetStreamIn free, bad state", [] { return AudioSetStreamIn(1, 2); }, -1 },
    { "SetStreamIn free, no channels", [] { return AudioSetStreamIn(1, 1); }, -2 },
    { "GetStreamIn free, no channels", [] { return AudioGetStreamIn(1, &g_i32); }, -2 },
    { "StreamInSendSpeech free, no channels", [] { return AudioStreamInSendSpeech(1, g_block); }, -99 },
    { "StreamInGetBufferLevel free, no level", [] { return AudioStreamInGetBufferLevel(1, nullptr); }, -1 },
    { "StreamInGetBufferLevel free, no channels", [] { return AudioStreamInGetBufferLevel(1, &g_u32); }, -99 },
    { "SetStreamOut free, bad state", [] { return AudioSetStreamOut(1, 0); }, -1 },
    { "SetStreamOut free, no channels", [] { return AudioSetStreamOut(1, -1); }, -99 },
    { "GetStreamOut free, no channels", [] { return AudioGetStreamOut(1, &g_i32); }, -2 },
    { "StreamOutReceiveSpeech bad handle, no block", [] { return AudioStreamOutReceiveSpeech(0, nullptr); }, -1 },
    { "StreamOutReceiveSpeech free, no channels", [] { return AudioStreamOutReceiveSpeech(1, &g_block); }, -2 },
};

// Started without a gateway: the channels exist, the link is down.
const ResultCase kStartedCases[] = {
    { "Setup2 without a link", [] { return CallSetup2(&g_party, 0, 1, 1); }, -3 },
    { "ActivatePtt free without a link", [] { return CallActivatePtt(1, 0); }, -3 },
    { "ReleasePtt free without a link", [] { return CallReleasePtt(1); }, -3 },
    { "GetCallParameter free", [] { return CallGetCallParameter(1, &g_info); }, -2 },
    { "Disconnect free", [] { return CallDisconnect(1, 0); }, -2 },
    { "DgnaSend without a link", [] { return DgnaSendCommand(g_party, 1, &g_party, 2, 6); }, -3 },
    { "EnableDisableSend without a link", [] { return EnableDisableSendCommand(g_party, 1, 1); }, -3 },
    { "SetWavOut free", [] { return AudioSetWavOut(1, 0, 0); }, -2 },
    { "SetWavIn free", [] { return AudioSetWavIn(1, 0); }, -2 },
    { "GetWavIn free", [] { return AudioGetWavIn(1, &g_u32); }, -2 },
    { "SetStreamIn free", [] { return AudioSetStreamIn(1, 1); }, -2 },
    { "StreamInSendSpeech free", [] { return AudioStreamInSendSpeech(1, g_block); }, -2 },
    { "StreamInGetBufferLevel free", [] { return AudioStreamInGetBufferLevel(1, &g_u32); }, -2 },
    { "SetStreamOut free", [] { return AudioSetStreamOut(1, 1); }, -2 },
    { "StreamOutReceiveSpeech free", [] { return AudioStreamOutReceiveSpeech(1, &g_block); }, -2 },
};

using CallResultsTest = CLibraryFolderTest;

// On a never-started library, -1 for any argument error, a null output pointer included, wins over
// -3 for a missing link, over -2 for a free record and over missing audio channels. With the free
// handle 1, the call exports that need the link give -3, those that need a call record give -2,
// and the delete exports give 0. Handles 0 and 256 are refused everywhere, and the DGNA and
// enable-disable exports refuse 2 as well.
TEST_F(CallResultsTest, PrecedenceOnALibraryNeverStarted)
{
    // Twice: a refusal leaves nothing behind that changes the next answer.
    for (int round = 0; round < 2; ++round)
        for (const ResultCase& c : kStoppedCases)
            EXPECT_EQ(c.call(), c.result) << c.name << ", round " << round;
}

// Without channels, SetWavOut, StreamInSendSpeech, StreamInGetBufferLevel and SetStreamOut give
// -99 and the other audio calls give -2. After a start without a gateway the channels exist, so
// every audio call here gives -2 for the free handle, while the calls that need the link still
// give -3.
TEST_F(CallResultsTest, PrecedenceOnALibraryStartedWithoutAGateway)
{
    // ASSERT, because the started results mean nothing if the start failed.
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    for (const ResultCase& c : kStartedCases)
        EXPECT_EQ(c.call(), c.result) << c.name;
    // After the shut-down, every never-started answer must come back, -99 included, so no effect
    // of the start may outlive the shut-down.
    KorvaldenApiShutdown();
    for (const ResultCase& c : kStoppedCases)
        EXPECT_EQ(c.call(), c.result) << c.name << ", after the shut-down";
}

} // namespace
