/*
 * Checks that PlatformRandom gives varied values and that SetPlatformRandom swaps in a given
 * source, with nullptr putting back one that is not it.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class CCountingRandom final : public IRandomSource {
public:
    std::uint32_t NextU32() override { return ++count; }
    std::uint32_t count = 0;
};

TEST(Random, SystemSourceVariesAndCanBeReplaced)
{
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 16; ++i)
        seen.insert(PlatformRandom().NextU32());
    EXPECT_GT(seen.size(), 8u);

    CCountingRandom fake;
    SetPlatformRandom(&fake);
    EXPECT_EQ(PlatformRandom().NextU32(), 1u);
    SetPlatformRandom(nullptr);
    EXPECT_NE(&PlatformRandom(), &fake);
}

} // namespace
