#include "api/register/RegisterState.h"

#include <atomic>

// Held here until the API state record takes these fields over.
namespace {
std::atomic<bool> g_downloaded { false };
std::atomic<std::uint32_t> g_prefixBits { 0 };
std::atomic<std::uint32_t> g_base { 0 };
std::atomic<std::uint32_t> g_ownSsi { 0 };
} // namespace

bool RegisterStateIsDownloaded()
{
    return g_downloaded.load();
}
void RegisterStateSetDownloaded(bool downloaded)
{
    g_downloaded = downloaded;
}
std::uint32_t RegisterStateNetworkPrefixBits()
{
    return g_prefixBits.load();
}
std::uint32_t RegisterStateNetworkBase()
{
    return g_base.load();
}

bool RegisterStateOwnSsi(std::uint32_t& ssi)
{
    ssi = g_ownSsi.load();
    return ssi != 0;
}

void RegisterStateSetNetwork(std::uint32_t prefixBits, std::uint32_t base)
{
    g_prefixBits = prefixBits;
    g_base = base;
}

void RegisterStateSetOwnSsi(std::uint32_t ssi)
{
    g_ownSsi = ssi;
}
