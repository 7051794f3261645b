// The frequency-locked loop on small signals: a mark's turn tells the
// tone's offset, a weak mark moves the mixer less, noise alone moves it
// nowhere on the whole, and nothing without a mark.

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/frequency_lock.h"

namespace {

using tinkvell::decoder::FrequencyLockTuning;
using tinkvell::decoder::internal::FrequencyLock;
using Complex = std::complex<double>;

constexpr std::size_t kFilter = 60; // samples, one dot at 20 WPM
constexpr double kRate = 1000;

double hzOf(double angle) { return angle * kRate / (2 * std::numbers::pi); }

// A mark of `dots` dots turning at `hz`, with Gaussian noise of `sigma` on
// each part; what the loop moves the mixer by after it.
double moveAfterMark(FrequencyLock& lock, double hz, double dots, double over, double sigma = 0,
                     unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, sigma);
    const auto samples = static_cast<std::size_t>(dots * kFilter);
    for (std::size_t i = 0; i < samples; ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        const Complex z =
            std::polar(1.0, phase) + (sigma > 0 ? Complex(noise(random), noise(random)) : 0.0);
        lock.add(z, true);
    }
    return lock.markEnded(dots, over, kFilter);
}

TEST(FrequencyLock, MovesTheMixerAShareOfTheOffsetAMarkShows)
{
    const FrequencyLockTuning tuning;
    struct Row {
        double hz;
        double dots;
        double over;
        double expectedHz;
    };
    const Row rows[] = {
        {2, 3, 20, 2 * tuning.gain},    // a clear dash
        {-3, 1, 20, -3 * tuning.gain},  // a clear dot, below the mixer
        {2, 3, 7, 2 * tuning.gain / 4}, // half as far over the noise: a quarter
        {2, 0.3, 20, 0},                // too short to tell
        {0, 3, 20, 0},                  // on the tone
        {40, 3, 20, tuning.gain * tuning.widestShare * kRate / kFilter}, // no further than
                                                                         // the filter passes
    };
    for (const Row& row : rows) {
        FrequencyLock lock(tuning);
        EXPECT_NEAR(hzOf(moveAfterMark(lock, row.hz, row.dots, row.over)), row.expectedHz, 0.02)
            << row.hz << " Hz, " << row.dots << " dots, " << row.over << " over";
    }
}

TEST(FrequencyLock, SpacesAndSilenceMoveNothing)
{
    FrequencyLock lock{FrequencyLockTuning{}};
    for (int i = 0; i < 500; ++i) {
        lock.add(std::polar(1.0, 0.05 * i), false);
    }
    EXPECT_EQ(lock.markEnded(3, 20, kFilter), 0) << "a turn heard in a space";
    for (int i = 0; i < 500; ++i) {
        lock.add(Complex(0, 0), true);
    }
    EXPECT_EQ(lock.markEnded(3, 20, kFilter), 0) << "silence";
}

// Over many noisy marks on the tone, the moves cancel out: the loop does not
// wander off on its own.
TEST(FrequencyLock, NoisyMarksOnTheToneMoveItNowhereOnTheWhole)
{
    FrequencyLock lock{FrequencyLockTuning{}};
    double moved = 0;
    for (unsigned mark = 0; mark < 400; ++mark) {
        moved += moveAfterMark(lock, 0, 2, 8, 0.3, mark + 1);
    }
    EXPECT_LT(std::abs(hzOf(moved)), 1.0);
}

} // namespace
