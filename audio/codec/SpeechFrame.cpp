/*
 * Converts between the parameter vector, the serial bit array and the packed byte frame. Parameter
 * 0 and serial bit 0 carry the bad-frame mark. The remaining parameters map to serial bits 1
 * onward, most significant bit first, at the widths in kWidths. Packing drops bit 0, and unpacking
 * sets only that bit for a bad or missing frame.
 */
#include "audio/codec/SpeechCodec.h"

namespace {

// Widths of the 23 parameters, in frame order.
constexpr std::uint8_t kWidths[kSpeechParameters - 1] = {
    8,
    9,
    9, // LSP splits
    8,
    14,
    1,
    1,
    6, // subframe 1: absolute lag, code, sign, shift, gains
    5,
    14,
    1,
    1,
    6, // subframes 2 to 4: relative lag, ...
    5,
    14,
    1,
    1,
    6,
    5,
    14,
    1,
    1,
    6,
};

} // namespace

SpeechSerial SpeechParametersToSerial(const SpeechParameters& parameters)
{
    SpeechSerial serial {};
    // Bit 0 is left at zero here; the parameter bits start at 1, so parameter 1's eight bits fill
    // serial[1..8].
    int bit = 1;
    for (int p = 0; p < kSpeechParameters - 1; p++)
        for (int b = kWidths[p] - 1; b >= 0; b--)
            serial[bit++] = (parameters[p + 1] >> b) & 1;
    return serial;
}

SpeechParameters SpeechSerialToParameters(const SpeechSerial& serial)
{
    SpeechParameters parameters {};
    // The mark that SpeechUnpackFrame sets for a bad frame passes through unchanged as parameter
    // 0.
    parameters[0] = serial[0];
    int bit = 1;
    for (int p = 0; p < kSpeechParameters - 1; p++) {
        std::uint16_t value = 0;
        for (int b = 0; b < kWidths[p]; b++)
            value = static_cast<std::uint16_t>((value << 1) | (serial[bit++] != 0 ? 1 : 0));
        parameters[p + 1] = value;
    }
    return parameters;
}

SpeechFrame SpeechPackSerial(const SpeechSerial& serial)
{
    SpeechFrame frame {};
    // Serial bit k goes to byte (k - 1) / 8, first bit highest: k = 9 lands in byte 1 under mask
    // 0x80.
    for (int k = 1; k < kSpeechSerialBits; k++)
        if (serial[k] != 0)
            frame[(k - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((k - 1) % 8));
    return frame;
}

SpeechSerial SpeechUnpackFrame(bool badFrame, const std::uint8_t* frame)
{
    SpeechSerial serial {};
    // Every other bit stays zero, so the parameters read from this serial array are all zero apart
    // from the mark.
    if (badFrame || frame == nullptr) {
        serial[0] = 1;
        return serial;
    }
    for (int k = 1; k < kSpeechSerialBits; k++)
        serial[k] = (frame[(k - 1) / 8] >> (7 - (k - 1) % 8)) & 1;
    return serial;
}
