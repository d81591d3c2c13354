// Order-10 LPC filters and the LSP/LPC conversions shared by encoder and decoder.
#pragma once

#include <array>
#include <cstdint>

namespace speech {

constexpr int kOrder = 10;
constexpr int kSubframe = 60;
constexpr int kSubframes = 4;
constexpr int kFrame = kSubframe * kSubframes;

using Lpc = std::array<std::int16_t, kOrder + 1>; // Q12, a[0] = 4096
using Lsp = std::array<std::int16_t, kOrder>;     // Q15 cosine domain
using Powers = std::array<std::int16_t, kOrder>;  // gamma^1 .. gamma^10, Q15

// 1/A(z) over n samples; mem holds y[-10..-1] oldest first. x and y may alias.
void Syn_filt(const Lpc& a, const std::int16_t* x, std::int16_t* y, int n, std::int16_t* mem, bool update);
// A(z) over n samples; x[-10..-1] are read from the caller's buffer.
void Residu(const Lpc& a, const std::int16_t* x, std::int16_t* y, int n);

// Powers of a factor gamma from its Q15 value g1 and Q16 value G.
Powers MakePowers(std::int16_t g1, std::int32_t gQ16);
Lpc Weight_Ai(const Lpc& a, const Powers& g);

void Get_lsp_pol(const std::int16_t* lsp, std::int32_t* f);
Lpc Lsp_Az(const Lsp& lsp);
void Int_Lpc4(const Lsp& lspOld, const Lsp& lspNew, std::array<Lpc, kSubframes>& az);

} // namespace speech
