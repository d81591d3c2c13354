// The Audio* exports: the library's call-to-channel binding does the work.
#include "face/ResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

// The setters' and getters' numbers; the speech exports have their own.
constexpr ResultCode<CallAudioResult> kSetCodes[] = {
    { CallAudioResult::Done, 0 },
    { CallAudioResult::BadArgument, -1 },
    { CallAudioResult::NoActiveCall, -2 },
    { CallAudioResult::NoChannel, -3 },
    { CallAudioResult::NotStarted, -99 },
    { CallAudioResult::DeviceFailed, -4 },
};

// Sending speech and the buffer level share this table: it adds QueueFull as -9 and has no
// NoChannel or DeviceFailed entry.
constexpr ResultCode<CallAudioResult> kSendCodes[] = {
    { CallAudioResult::Done, 0 },
    { CallAudioResult::BadArgument, -1 },
    { CallAudioResult::NoActiveCall, -2 },
    { CallAudioResult::NotStarted, -99 },
    { CallAudioResult::QueueFull, -9 },
};

// 1 tells that a block was received, 0 that the binding answered Done; no receive failure past
// NoActiveCall is listed.
constexpr ResultCode<CallAudioResult> kReceiveCodes[] = {
    { CallAudioResult::Received, 1 },
    { CallAudioResult::Done, 0 },
    { CallAudioResult::BadArgument, -1 },
    { CallAudioResult::NoActiveCall, -2 },
};

extern "C" KORVALDEN_API std::int32_t AudioSetWavOut(std::int32_t handle, std::uint32_t device, std::uint32_t flags)
{
    // The device and flags are passed as given; range checks are left to the channel binding.
    return CodeOf(kSetCodes, g_library.callAudio.SetWaveOut(handle, device, flags));
}

extern "C" KORVALDEN_API std::int32_t AudioGetWavOut(std::int32_t handle, std::uint32_t* device, std::uint32_t* flags)
{
    // A null out-pointer is answered with -1, the same number as BadArgument, before the binding
    // is asked.
    if (device == nullptr || flags == nullptr)
        return -1;
    // The binding gets the caller's variables by reference and fills them itself.
    return CodeOf(kSetCodes, g_library.callAudio.GetWaveOut(handle, *device, *flags));
}

extern "C" KORVALDEN_API std::int32_t AudioSetWavIn(std::int32_t handle, std::uint32_t device)
{
    return CodeOf(kSetCodes, g_library.callAudio.SetWaveIn(handle, device));
}

extern "C" KORVALDEN_API std::int32_t AudioGetWavIn(std::int32_t handle, std::uint32_t* device)
{
    if (device == nullptr)
        return -1;
    return CodeOf(kSetCodes, g_library.callAudio.GetWaveIn(handle, *device));
}

extern "C" KORVALDEN_API std::int32_t AudioSetStreamIn(std::int32_t handle, std::int32_t state)
{
    return CodeOf(kSetCodes, g_library.callAudio.SetStreamIn(handle, state));
}

extern "C" KORVALDEN_API std::int32_t AudioGetStreamIn(std::int32_t handle, std::int32_t* state)
{
    if (state == nullptr)
        return -1;
    return CodeOf(kSetCodes, g_library.callAudio.GetStreamIn(handle, *state));
}

extern "C" KORVALDEN_API std::int32_t AudioStreamInSendSpeech(std::int32_t handle, SpeechBlock block)
{
    // The block is passed by value, so the caller's block is not referenced after the call.
    return CodeOf(kSendCodes, g_library.callAudio.SendSpeech(handle, block));
}

extern "C" KORVALDEN_API std::int32_t AudioStreamInGetBufferLevel(std::int32_t handle, std::uint32_t* level)
{
    if (level == nullptr)
        return -1;
    // The level query is mapped with the send table, so its failures read as the send path's
    // numbers.
    return CodeOf(kSendCodes, g_library.callAudio.GetBufferLevel(handle, *level));
}

extern "C" KORVALDEN_API std::int32_t AudioSetStreamOut(std::int32_t handle, std::int32_t state)
{
    return CodeOf(kSetCodes, g_library.callAudio.SetStreamOut(handle, state));
}

extern "C" KORVALDEN_API std::int32_t AudioGetStreamOut(std::int32_t handle, std::int32_t* state)
{
    if (state == nullptr)
        return -1;
    return CodeOf(kSetCodes, g_library.callAudio.GetStreamOut(handle, *state));
}

extern "C" KORVALDEN_API std::int32_t AudioStreamOutReceiveSpeech(std::int32_t handle, SpeechBlock* block)
{
    // Checked here because the binding takes the block by reference and could not be handed a null
    // pointer.
    if (block == nullptr)
        return -1;
    // The caller's block is filled by the binding; the result tells whether a block came.
    return CodeOf(kReceiveCodes, g_library.callAudio.ReceiveSpeech(handle, *block));
}
