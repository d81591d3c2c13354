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
#include <memory>
#include <vector>

struct Agreement {
    int decisions = 0;
    int equal = 0;
};
struct EncoderAgreement {
    Agreement lsp;  // per split
    Agreement lag;  // per subframe, as the coded index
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

struct EncodeRun {
    std::vector<SpeechFrame> frames;
    int mismatchedSamples = 0; // decoder output that differs from the local synthesis
};

// Encodes pcm from a reset and decodes each frame with a decoder that starts
// from the same initial state (no zero frame), comparing with the local synthesis.
inline EncodeRun EncodeAndDecode(const std::vector<std::int16_t>& pcm)
{
    EncodeRun run;
    auto enc = std::make_unique<SpeechEncoderState>();
    auto dec = std::make_unique<SpeechDecoderState>();
    SpeechEncoderReset(*enc);
    SpeechDecoderInitialise(*dec);
    for (std::size_t n = 0; n + kSpeechFrameSamples <= pcm.size(); n += kSpeechFrameSamples) {
        SpeechFrame frame;
        std::int16_t local[kSpeechFrameSamples], out[kSpeechFrameSamples];
        SpeechEncode(&pcm[n], frame.data(), *enc, local);
        run.frames.push_back(frame);
        SpeechDecodeFrame(SpeechSerialToParameters(SpeechUnpackFrame(false, frame.data())), out, *dec);
        for (int i = 0; i < kSpeechFrameSamples; i++)
            run.mismatchedSamples += out[i] != local[i];
    }
    return run;
}
