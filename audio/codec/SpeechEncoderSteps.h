// Steps of the speech encoder, visible to its tests.
#pragma once

#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechCodec.h"
#include "audio/codec/SpeechFilters.h"
#include "audio/codec/SpeechModel.h"

#include <array>
#include <cstdint>

namespace speech {

// LPC analysis of the 256-sample window; falls back to lastStable when the
// recursion becomes unstable (and updates it otherwise).
Lpc AnalyseLpc(const std::int16_t* window, Lpc& lastStable);
// num / den in Q31 as the recursion divides, den a normalised (hi at least
// 16384) value on the full 32-bit scale: hi = x >> 16, lo = (x >> 1) & 0x7FFF.
std::int32_t LevinsonDivide(std::int32_t num, DoubleWord den);
// Roots of the LSP polynomials; false (and lsp untouched) when fewer than 10 are found.
bool Az_lsp(const Lpc& a, Lsp& lsp);
void QuantizeLsp(const Lsp& lsp, std::uint16_t index[3]);

// <x, y> / <y, y> of two subframes in Q12, as the pitch gain (0 for a
// correlation below 4 units, at most 1.2) or the code gain (0 for one not
// positive) uses it.
std::int16_t GainRatio(const std::int16_t* x, const std::int16_t* y, bool pitchGain);

// Open-loop lag of the weighted speech wsp[0..239] with wsp[-143..-1] its past.
std::int16_t OpenLoopLag(const std::int16_t* wsp);
// Closed-loop fractional lag in [tmin, tmax] for the target xn, exc[0..59]
// the subframe's excitation with its past before it and h the impulse
// response of the weighted synthesis filter.
Lag ClosedLoopLag(const std::int16_t* exc, const std::int16_t* xn, const std::int16_t* h, std::int16_t tmin,
    std::int16_t tmax, bool firstSubframe);
// The first subframe's closed-loop lags around the open-loop lag.
struct LagWindow {
    std::int16_t tmin, tmax;
};
LagWindow FirstSubframeWindow(std::int16_t openLoopLag);

// Correlations the algebraic search works on.
struct CodeSearchInput {
    std::int16_t dn[64];     // target correlation per position, 0 beyond 59
    std::int16_t rr[32][32]; // pulse-shape correlations per grid-point pair
};
struct CodeSearchResult {
    Code code;
    int completeSets; // (p0, p1, p2) combinations whose p3 points were tried
};
CodeSearchResult SearchCode(const CodeSearchInput& in);
void ComputeCodeSearchInput(const std::int16_t* xn2, const std::int16_t* h2, CodeSearchInput& in);

// The high-pass pre-filter: the 240 new samples into the speech buffer.
void HighPass(const std::int16_t* samples, SpeechEncoderState& state);

// One frame of the encoder taken apart at its decisions: each Choose gives
// the coder's own choice, the matching Take goes on with the choice given
// (normally that one), in this order: ChooseLsp, TakeLsp, then per subframe
// ChooseLag, TakeLag, ChooseCode, TakeCode, ChooseGain, TakeGain; then Finish.
// SpeechEncodeFrame is this sequence with the coder's own choices.
class FrameCoder {
public:
    using LspIndex = std::array<std::uint16_t, 3>;

    FrameCoder(SpeechEncoderState& state, SpeechParameters& parameters, std::int16_t* synth);

    LspIndex ChooseLsp();
    void TakeLsp(const LspIndex& index);
    std::uint16_t ChooseLag(); // the coded index
    void TakeLag(std::uint16_t index);
    Code ChooseCode();
    void TakeCode(Code code);
    std::uint16_t ChooseGain();
    void TakeGain(std::uint16_t index);
    void Finish();

    int subframe() const { return sf_; }
    // What the code search of the current subframe works on (after TakeLag).
    const CodeSearchInput& codeSearchInput() const { return in_; }

private:
    SpeechEncoderState& state_;
    SpeechParameters& parameters_;
    std::int16_t* synth_;
    Lsp lspNew_ {};
    std::array<Lpc, kSubframes> aq_ {};
    std::int16_t tmin_ = 0, tmax_ = 0;
    int sf_ = 0;
    // The current subframe.
    Lpc ap2_ {};
    std::int16_t h1_[kSubframe] {}, res_[kSubframe] {}, xn_[kSubframe] {};
    Lag lag_ {};
    std::int16_t y1_[kSubframe] {}, xn2_[kSubframe] {}, s_[kSubframe] {}, h2_[kSubframe] {};
    std::int16_t gp_ = 0, gc_ = 0;
    CodeSearchInput in_;
    std::int16_t c_[kSubframe] {};
    GainTerms terms_ {};
};

} // namespace speech
