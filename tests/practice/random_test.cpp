// The seeded generator gives the published PCG32 numbers, and its bounded
// choice stays in range and is even.

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "practice/random.h"

namespace {

using tinkvell::practice::Pcg32;

TEST(Pcg32, ReferenceNumbers)
{
    // The first numbers of pcg32 seeded with state 42 and stream 54, as the
    // PCG reference demonstration prints them.
    constexpr std::array<std::uint32_t, 6> kExpected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                        0x83d2f293, 0xbfa4784b, 0xcbed606e};
    Pcg32 random(42, 54);
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        EXPECT_EQ(random.next(), kExpected[i]) << "number " << i;
    }
}

TEST(Pcg32, BelowStaysInRangeAndIsEven)
{
    struct Case {
        std::uint32_t bound;
        int draws;
    };
    // 3 * 2^30 leaves a quarter of the 32-bit range to be drawn again: a plain
    // remainder would give the low third twice as often.
    for (const Case& c : {Case{1, 100}, Case{9, 90000}, Case{3U << 30U, 90000}}) {
        SCOPED_TRACE(c.bound);
        Pcg32 random(2024);
        std::array<int, 3> thirds{};
        for (int i = 0; i < c.draws; ++i) {
            const std::uint32_t value = random.below(c.bound);
            ASSERT_LT(value, c.bound);
            ++thirds[static_cast<std::size_t>(static_cast<std::uint64_t>(value) * 3 / c.bound)];
        }
        if (c.bound >= 3) {
            for (const int third : thirds) {
                EXPECT_NEAR(third, c.draws / 3, c.draws / 30);
            }
        }
    }
}

TEST(Pcg32, SameSeedSameNumbersOtherSeedOthers)
{
    Pcg32 a(7);
    Pcg32 b(7);
    Pcg32 c(8);
    int differing = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differing += x != c.next() ? 1 : 0;
    }
    EXPECT_GT(differing, 95);
}

} // namespace
