// What the coded parameters mean: LSP reconstruction, lag coding, the adaptive
// and algebraic code vectors, the gain prediction and the excitation. Encoder
// and decoder both reconstruct through these, so their memories agree.
#pragma once

#include "audio/codec/SpeechFilters.h"

#include <cstdint>

namespace speech {

constexpr int kHistory = 159; // past excitation the longest fractional delay reads
constexpr int kLagMin = 20;
constexpr int kLagMax = 143;
constexpr std::int16_t kPitchGainMax = 4915; // 1.2 in Q12

// Copies the three dictionary entries and spaces the split borders. Returns
// false when the result is not strictly decreasing (unusable).
bool ReconstructLsp(std::uint16_t index1, std::uint16_t index2, std::uint16_t index3, Lsp& lsp);

struct Lag {
    std::int16_t t; // whole samples
    std::int16_t f; // thirds: -1, 0, +1
};
Lag DecodeLagAbsolute(std::uint16_t index);
std::uint16_t EncodeLagAbsolute(Lag lag);
Lag DecodeLagRelative(std::uint16_t index, std::int16_t tmin);
std::uint16_t EncodeLagRelative(Lag lag, std::int16_t tmin);
// Window of the relative lags that follows the subframe-1 lag.
std::int16_t RelativeLagMin(std::int16_t t1);

// Adaptive code vector into exc[0..59]; exc[-159..-1] is the past excitation.
void Pred_Lt(std::int16_t* exc, Lag lag);

// Impulse response of Ap1(z)/Ap2(z), sharpened with the whole lag t.
void PulseShape(const Lpc& aq, const Powers& g075, const Powers& g085, std::int16_t t, std::int16_t* s);

struct Code {
    std::uint16_t index; // 14 bits
    std::uint16_t sign;
    std::uint16_t shift;
};
void CodeVector(const std::int16_t* s, Code code, std::int16_t* c);

struct GainMemory {
    std::int16_t mp = 0;
    std::int16_t mc = 0;
};
// Log energies of the adaptive and code contributions seen through 1/Aq(z).
struct GainTerms {
    std::int16_t lv;
    std::int16_t lc;
};
GainTerms ComputeGainTerms(const Lpc& aq, const std::int16_t* v, const std::int16_t* c);
struct Predictions {
    std::int16_t pp;
    std::int16_t pc;
};
Predictions PredictGains(const GainMemory& mem);
struct Gains {
    std::int16_t gp; // Q12
    std::int16_t gc; // Q12
};
Gains GainsFromMemory(const GainMemory& mem, GainTerms terms);
// Updates the memories with gain index g and returns the quantized gains.
Gains ReconstructGains(std::uint16_t g, GainTerms terms, GainMemory& mem);

void BuildExcitation(const std::int16_t* c, std::int16_t gc, const std::int16_t* v, std::int16_t gp, std::int16_t* exc);

} // namespace speech
