// The speech codec of the voice channels: 30 ms of 8 kHz PCM (240 samples)
// to a 137-bit frame carried in 18 bytes, and back. One encoder state and one
// decoder state per audio channel; nothing is shared between states.
#pragma once

#include "audio/codec/SpeechFilters.h"
#include "audio/codec/SpeechModel.h"

#include <array>
#include <cstdint>

constexpr int kSpeechFrameSamples = 240;
constexpr int kSpeechFrameBytes = 18;
constexpr int kSpeechParameters = 24;  // bad-frame flag + 23 coded parameters
constexpr int kSpeechSerialBits = 138; // bad-frame flag + 137 bits

using SpeechParameters = std::array<std::uint16_t, kSpeechParameters>;
using SpeechSerial = std::array<std::uint16_t, kSpeechSerialBits>;
using SpeechFrame = std::array<std::uint8_t, kSpeechFrameBytes>;

struct SpeechDecoderState {
    speech::Lsp lspOld;
    std::array<std::int16_t, speech::kHistory + speech::kFrame> exc;
    std::array<std::int16_t, speech::kOrder> synMem;
    speech::GainMemory gains;
    std::array<std::uint16_t, kSpeechParameters - 1> lastGood;
    std::int16_t lastLag;
    speech::Powers g075;
    speech::Powers g085;
};

struct SpeechEncoderState {
    // High-pass pre-filter: previous input and previous output (high part, 15-bit low part).
    std::int16_t hpX1;
    std::int16_t hpYHi;
    std::int16_t hpYLo;

    static constexpr int kPast = 50;
    static constexpr int kWeightedPast = 143;
    std::array<std::int16_t, kPast + speech::kFrame> speechBuf; // frame = [10, 250), window = [34, 290)
    std::array<std::int16_t, kWeightedPast + speech::kFrame> weighted;
    std::array<std::int16_t, speech::kHistory + speech::kFrame> exc;

    speech::Lsp lspOld;        // previous unquantized
    speech::Lsp lspOldQ;       // previous quantized
    speech::Lsp lspLastUsable; // quantizer's replacement for an unusable set
    speech::Lpc lastStable;    // analysis fallback for an unstable recursion

    std::array<std::int16_t, speech::kOrder> memOpenLoop;
    std::array<std::int16_t, speech::kOrder> memError;
    std::array<std::int16_t, speech::kOrder> memSynthesis;
    speech::GainMemory gains;

    speech::Powers g095;
    speech::Powers g060;
    speech::Powers g075;
    speech::Powers g085;

    std::int16_t rr[32][32]; // code-search correlations
};

// Parameter vector <-> serial bits <-> 18-byte frame.
SpeechSerial SpeechParametersToSerial(const SpeechParameters& parameters);
SpeechParameters SpeechSerialToParameters(const SpeechSerial& serial);
SpeechFrame SpeechPackSerial(const SpeechSerial& serial);
SpeechSerial SpeechUnpackFrame(bool badFrame, const std::uint8_t* frame);

void SpeechDecoderReset(SpeechDecoderState& state);
// The initial values alone, without the zero frame of the reset: the state an
// encoder's own reconstruction starts from after its reset.
void SpeechDecoderInitialise(SpeechDecoderState& state);
void SpeechDecodeFrame(const SpeechParameters& parameters, std::int16_t* synth, SpeechDecoderState& state);
// frame may be null when badFrame is set.
void SpeechDecode(bool badFrame, const std::uint8_t* frame, std::int16_t* samples, SpeechDecoderState& state);

void SpeechEncoderReset(SpeechEncoderState& state);
// Codes the frame held in the speech buffer; synth receives the local synthesis.
void SpeechEncodeFrame(SpeechParameters& parameters, std::int16_t* synth, SpeechEncoderState& state);
// synth, when given, receives the encoder's own decoded speech (before the
// output doubling of the decoder).
void SpeechEncode(
    const std::int16_t* samples, std::uint8_t* frame, SpeechEncoderState& state, std::int16_t* synth = nullptr);
