/*
 * Decodes one packed speech frame into kSpeechFrameSamples samples. SpeechDecode unpacks the bytes
 * into parameters, SpeechDecodeFrame rebuilds the LSP filter and, per subframe, the lag, code
 * vector and gains, then filters the excitation into speech. The state carries the previous LSP,
 * excitation history, filter memory, gain memory, last lag and last good parameters between
 * frames. When a frame is bad, the last good parameters are decoded again, the LSP and lag are
 * held, and the gains fade.
 */
#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechCodec.h"
#include "codec/SpeechTables.h"

#include <algorithm>

using namespace speech;

namespace {

// Concealment fades each gain memory by this much per lost subframe, down to 0.
constexpr std::int16_t kFadeStep = 128;

} // namespace

void SpeechDecoderInitialise(SpeechDecoderState& state)
{
    std::copy_n(tables::kInitialLsp, kOrder, state.lspOld.begin());
    state.exc.fill(0);
    state.synMem.fill(0);
    state.gains = {};
    state.lastGood.fill(0);
    state.lastLag = 60;
    state.g075 = MakePowers(24576, 49152);
    state.g085 = MakePowers(27853, 55706);
}

void SpeechDecoderReset(SpeechDecoderState& state)
{
    SpeechDecoderInitialise(state);
    // The state after a reset is the state after one all-zero good frame.
    static constexpr std::uint8_t kZero[kSpeechFrameBytes] = {};
    std::int16_t discard[kSpeechFrameSamples];
    SpeechDecode(false, kZero, discard, state);
}

void SpeechDecodeFrame(const SpeechParameters& parameters, std::int16_t* synth, SpeechDecoderState& state)
{
    // Element 0 is the bad-frame flag, and the rest are stored only when the frame is good, so a
    // bad frame reuses the last good frame's indices.
    const bool bad = parameters[0] != 0;
    if (!bad)
        std::copy(parameters.begin() + 1, parameters.end(), state.lastGood.begin());
    const std::uint16_t* prm = state.lastGood.data();

    // When the frame is bad or ReconstructLsp fails, the new LSP equals the old one.
    Lsp lspNew = state.lspOld;
    if (!bad) {
        Lsp lsp;
        if (ReconstructLsp(prm[0], prm[1], prm[2], lsp))
            lspNew = lsp;
    }
    std::array<Lpc, kSubframes> aq;
    Int_Lpc4(state.lspOld, lspNew, aq);
    state.lspOld = lspNew;
    // After the three LSP indices, each subframe has five values: lag, three code fields and a
    // gain index.
    prm += 3;

    std::int16_t* exc = state.exc.data() + kHistory;
    // On a bad frame lag is never decoded, so every subframe uses the last frame's integer lag.
    Lag lag { state.lastLag, 0 };
    std::int16_t tmin = kLagMin;
    for (int sf = 0; sf < kSubframes; sf++, prm += 5) {
        std::int16_t* e = exc + sf * kSubframe;
        if (!bad) {
            if (sf == 0) {
                lag = DecodeLagAbsolute(prm[0]);
                tmin = RelativeLagMin(lag.t);
            } else {
                lag = DecodeLagRelative(prm[0], tmin);
            }
        }
        Pred_Lt(e, lag);

        std::int16_t s[kSubframe], c[kSubframe];
        PulseShape(aq[sf], state.g075, state.g085, lag.t, s);
        CodeVector(s, { prm[1], prm[2], prm[3] }, c);

        GainTerms terms = ComputeGainTerms(aq[sf], e, c);
        Gains g;
        if (!bad) {
            g = ReconstructGains(prm[4], terms, state.gains);
        } else {
            // Fade example: mp 300 becomes 172, 44, then 0 over three lost subframes, clamped at
            // zero.
            state.gains.mp = std::max<std::int16_t>(0, static_cast<std::int16_t>(state.gains.mp - kFadeStep));
            state.gains.mc = std::max<std::int16_t>(0, static_cast<std::int16_t>(state.gains.mc - kFadeStep));
            g = GainsFromMemory(state.gains, terms);
        }
        BuildExcitation(c, g.gc, e, g.gp, e);
        Syn_filt(aq[sf], e, synth + sf * kSubframe, kSubframe, state.synMem.data(), true);
    }
    state.lastLag = lag.t;
    // The frame's last kHistory excitation samples become the history that Pred_Lt reads in the
    // next frame.
    std::copy(state.exc.end() - kHistory, state.exc.end(), state.exc.begin());
}

void SpeechDecode(bool badFrame, const std::uint8_t* frame, std::int16_t* samples, SpeechDecoderState& state)
{
    SpeechParameters parameters = SpeechSerialToParameters(SpeechUnpackFrame(badFrame, frame));
    std::int16_t synth[kSpeechFrameSamples];
    SpeechDecodeFrame(parameters, synth, state);
    for (int i = 0; i < kSpeechFrameSamples; i++)
        samples[i] = shl(synth[i], 1);
}
