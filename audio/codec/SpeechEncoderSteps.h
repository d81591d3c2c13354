// Steps of the speech encoder, visible to its tests.
#pragma once

#include "audio/codec/SpeechCodec.h"
#include "audio/codec/SpeechFilters.h"
#include "audio/codec/SpeechModel.h"

#include <cstdint>

namespace speech {

// LPC analysis of the 256-sample window; falls back to lastStable when the
// recursion becomes unstable (and updates it otherwise).
Lpc AnalyseLpc(const std::int16_t* window, Lpc& lastStable);
// Roots of the LSP polynomials; false (and lsp untouched) when fewer than 10 are found.
bool Az_lsp(const Lpc& a, Lsp& lsp);
void QuantizeLsp(const Lsp& lsp, std::uint16_t index[3]);

// <x, y> / <y, y> of two subframes in Q12, as the pitch gain (0 for a
// correlation below 4 units, at most 1.2) or the code gain (0 for one not
// positive) uses it.
std::int16_t GainRatio(const std::int16_t* x, const std::int16_t* y, bool pitchGain);

// Open-loop lag of the weighted speech wsp[0..239] with wsp[-143..-1] its past.
std::int16_t OpenLoopLag(const std::int16_t* wsp);
// The first subframe's closed-loop lags around the open-loop lag.
struct LagWindow {
    std::int16_t tmin, tmax;
};
LagWindow FirstSubframeWindow(std::int16_t openLoopLag);

// Correlations the algebraic search works on.
struct CodeSearchInput {
    std::int16_t dn[64]; // target correlation per position, 0 beyond 59
    std::int16_t rr[32][32]; // pulse-shape correlations per grid-point pair
};
struct CodeSearchResult {
    Code code;
    int completeSets; // (p0, p1, p2) combinations whose p3 points were tried
};
CodeSearchResult SearchCode(const CodeSearchInput& in);
void ComputeCodeSearchInput(const std::int16_t* xn2, const std::int16_t* h2, CodeSearchInput& in);

// How many of the encoder's own decisions equal a reference encoder's.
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
// Codes one frame of input samples as SpeechEncode does, but after each
// decision counts it against the reference frame's and goes on with the
// reference's choice, so that one early difference does not carry over.
void SpeechEncodeFollowing(const std::int16_t* samples, const SpeechParameters& reference, SpeechEncoderState& state,
    EncoderAgreement& agreement);

} // namespace speech
