// Runs the speech encoder's frame step by step against a reference encoder's
// frames: each decision is counted against the reference's and the coder goes
// on with the reference's choice, so that one early difference does not carry
// over into later decisions.
#pragma once

#include "audio/codec/SpeechCodec.h"
#include "audio/codec/SpeechEncoderSteps.h"

#include <array>
#include <cstdint>
#include <functional>

struct Agreement {
    int decisions = 0;
    int equal = 0;
};
struct EncoderAgreement {
    Agreement lsp; // per split
    Agreement lag; // per subframe, as the coded index
    Agreement code; // index, sign and shift together
    Agreement gain;
};

// Called with the coder after each subframe's TakeLag, before its code search.
using CodeSearchObserver = std::function<void(const speech::FrameCoder&)>;

// Codes one frame of input samples as SpeechEncode does, following reference.
inline void EncodeFollowing(const std::int16_t* samples, const SpeechParameters& reference, SpeechEncoderState& state,
    EncoderAgreement& agreement, const CodeSearchObserver& observe = {})
{
    auto follow = [](auto mine, auto theirs, Agreement& a) {
        a.decisions++;
        a.equal += mine == theirs;
        return theirs;
    };
    speech::HighPass(samples, state);
    SpeechParameters parameters;
    std::int16_t synth[kSpeechFrameSamples];
    speech::FrameCoder coder(state, parameters, synth);
    speech::FrameCoder::LspIndex lsp = coder.ChooseLsp();
    for (int i = 0; i < 3; i++)
        lsp[i] = follow(lsp[i], reference[1 + i], agreement.lsp);
    coder.TakeLsp(lsp);
    for (int sf = 0; sf < speech::kSubframes; sf++) {
        const std::uint16_t* want = &reference[4 + 5 * sf];
        coder.TakeLag(follow(coder.ChooseLag(), want[0], agreement.lag));
        if (observe)
            observe(coder);
        speech::Code mine = coder.ChooseCode();
        std::array<std::uint16_t, 3> code = follow(
            std::array { mine.index, mine.sign, mine.shift }, std::array { want[1], want[2], want[3] }, agreement.code);
        coder.TakeCode({ code[0], code[1], code[2] });
        coder.TakeGain(follow(coder.ChooseGain(), want[4], agreement.gain));
    }
    coder.Finish();
}
