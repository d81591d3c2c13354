// Random numbers from the system's cryptographic generator, behind a source
// that tests replace.
#pragma once

#include <cstdint>

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual std::uint32_t NextU32() = 0;
};

// getrandom(2), waiting for the pool at boot if it must.
class CSystemRandom final : public IRandomSource {
public:
    std::uint32_t NextU32() override;
};

IRandomSource& PlatformRandom();
// Replaces the source (nullptr restores the system's).
void SetPlatformRandom(IRandomSource* source);
