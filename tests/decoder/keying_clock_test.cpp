#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "decoder/internal/keying_clock.h"

namespace {

using tinkvell::decoder::ClockTuning;
using tinkvell::decoder::internal::KeyingClock;

// Character starts a whole number of dots apart (a letter gap after
// characters of 3 to 15 dots), each a little off (the noise), from sample 1000.
struct Keying {
    double dot;
    double jitter; // samples
    std::mt19937 random{11};
    double at = 1000;
    double next()
    {
        std::uniform_int_distribution<int> dots(3 + 3, 15 + 3);
        std::normal_distribution<double> off(0, jitter);
        at += dots(random) * dot;
        return at + off(random);
    }
};

// Machine-sent starts tell the dot far finer than the reader's guess (60
// against 57 samples), and only from the eighth start on.
TEST(KeyingClock, FindsTheDotTheStartsFallOn)
{
    KeyingClock clock{ClockTuning{}};
    Keying keying{60, 2};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(clock.addStart(keying.next(), 57, true)) << i;
    }
    std::optional<double> dot;
    for (int i = 0; i < 20; ++i) {
        dot = clock.addStart(keying.next(), 57, true);
    }
    ASSERT_TRUE(dot);
    EXPECT_NEAR(*dot, 60, 0.2);
    EXPECT_EQ(clock.dot(), *dot);
}

// Hand-sent starts (every gap off by a fifth) fall on no clock: the clock
// seldom holds the reader's dot, and lets it go again at once.
TEST(KeyingClock, SeldomHoldsWithoutAClock)
{
    KeyingClock clock{ClockTuning{}};
    std::mt19937 random(5);
    std::uniform_int_distribution<int> dots(6, 18);
    std::normal_distribution<double> off(1, 0.2);
    double at = 0;
    int calls = 0;
    int held = 0;
    for (int i = 0; i < 200; ++i) {
        at += dots(random) * 60 * off(random);
        if (const auto dot = clock.addStart(at, 60, true)) {
            ++calls;
            held += *dot > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(calls, 100);
    EXPECT_LT(held, calls / 10) << held << " of " << calls;
}

// Once the reader lets the held dot go (the marks told a new speed), the
// starts before count for nothing: the clock begins afresh.
TEST(KeyingClock, StartsAfreshWhenTheReaderLetsGo)
{
    KeyingClock clock{ClockTuning{}};
    Keying slow{60, 1};
    for (int i = 0; i < 12; ++i) {
        (void)clock.addStart(slow.next(), 60, true);
    }
    ASSERT_GT(clock.dot(), 0);
    Keying fast{40, 1};
    fast.at = slow.at;
    EXPECT_FALSE(clock.addStart(fast.next(), 40, false));
    EXPECT_EQ(clock.dot(), 0);
    std::optional<double> dot;
    for (int i = 0; i < 10; ++i) {
        dot = clock.addStart(fast.next(), 41, true);
    }
    ASSERT_TRUE(dot);
    EXPECT_NEAR(*dot, 40, 0.2);
}

} // namespace
