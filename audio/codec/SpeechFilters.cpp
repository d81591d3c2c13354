#include "audio/codec/SpeechFilters.h"

#include "audio/codec/SpeechBasicOps.h"

namespace speech {

void Syn_filt(const Lpc& a, const std::int16_t* x, std::int16_t* y, int n, std::int16_t* mem, bool update)
{
    // Work buffer: the memory in front of the output so that the recursion
    // reads one contiguous history; it also lets x and y alias.
    std::int16_t buf[kOrder + kFrame];
    std::int16_t* yy = buf + kOrder;
    for (int i = 0; i < kOrder; i++)
        buf[i] = mem[i];
    for (int i = 0; i < n; i++) {
        std::int32_t s = L_mult(x[i], a[0]);
        for (int j = 1; j <= kOrder; j++)
            s = L_msu(s, a[j], yy[i - j]);
        yy[i] = round16(L_shl(s, 3));
    }
    for (int i = 0; i < n; i++)
        y[i] = yy[i];
    if (update)
        for (int i = 0; i < kOrder; i++)
            mem[i] = yy[n - kOrder + i];
}

void Residu(const Lpc& a, const std::int16_t* x, std::int16_t* y, int n)
{
    for (int i = 0; i < n; i++) {
        std::int32_t s = L_mult(x[i], a[0]);
        for (int j = 1; j <= kOrder; j++)
            s = L_mac(s, a[j], x[i - j]);
        y[i] = round16(L_shl(s, 3));
    }
}

Powers MakePowers(std::int16_t g1, std::int32_t gQ16)
{
    Powers g {};
    g[0] = g1;
    for (int i = 1; i < kOrder; i++)
        g[i] = static_cast<std::int16_t>((std::int32_t(g[i - 1]) * gQ16 + 0x8000) >> 16);
    return g;
}

Lpc Weight_Ai(const Lpc& a, const Powers& g)
{
    Lpc w;
    w[0] = a[0];
    for (int i = 1; i <= kOrder; i++)
        w[i] = mult_r(a[i], g[i - 1]);
    return w;
}

void Get_lsp_pol(const std::int16_t* lsp, std::int32_t* f)
{
    // Q24 polynomial; the product with each cosine uses the 15-bit-low
    // double format: 2 * f * x = 2 * hi * x + 4 * ((lo * x) >> 16).
    f[0] = 0x1000000;
    f[1] = -1024 * std::int32_t(lsp[0]);
    for (int i = 2; i <= 5; i++) {
        std::int32_t x = lsp[2 * (i - 1)];
        f[i] = f[i - 2];
        for (int j = i; j >= 2; j--) {
            DoubleWord d = L_Extract(f[j - 1]);
            std::int32_t t = L_add(L_mult(d.hi, static_cast<std::int16_t>(x)), 4 * ((std::int32_t(d.lo) * x) >> 16));
            f[j] = L_sub(L_add(f[j], f[j - 2]), t);
        }
        f[1] = L_sub(f[1], 1024 * x);
    }
}

Lpc Lsp_Az(const Lsp& lsp)
{
    std::int32_t f1[6], f2[6];
    Get_lsp_pol(&lsp[0], f1);
    Get_lsp_pol(&lsp[1], f2);
    for (int i = 5; i > 0; i--) {
        f1[i] = L_add(f1[i], f1[i - 1]);
        f2[i] = L_sub(f2[i], f2[i - 1]);
    }
    Lpc a;
    a[0] = 4096;
    // Saturated: a received set may ask for more than Q12 holds, and a wrapped
    // coefficient would change its sign.
    for (int i = 1; i <= 5; i++) {
        a[i] = saturate(L_shr_r(L_add(f1[i], f2[i]), 13));
        a[11 - i] = saturate(L_shr_r(L_sub(f1[i], f2[i]), 13));
    }
    return a;
}

void Int_Lpc4(const Lsp& lspOld, const Lsp& lspNew, std::array<Lpc, kSubframes>& az)
{
    static constexpr std::int16_t kWeights[3][2] = { { 24576, 8192 }, { 16384, 16384 }, { 8192, 24576 } };
    for (int k = 0; k < 3; k++) {
        Lsp lsp;
        for (int i = 0; i < kOrder; i++)
            lsp[i] = extract_h(L_mac(L_mult(lspOld[i], kWeights[k][0]), lspNew[i], kWeights[k][1]));
        az[k] = Lsp_Az(lsp);
    }
    az[3] = Lsp_Az(lspNew);
}

} // namespace speech
