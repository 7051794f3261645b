#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/internal/tone_finder.h"
#include "decoder/spectrum.h"

namespace {

using tinkvell::decoder::ToneFinderTuning;
using tinkvell::decoder::internal::ToneFinder;

constexpr int kRate = 8000;
constexpr std::size_t kBlock = 2048;

// `seconds` of noise, with a tone of `hz` keyed on and off every 60 ms from `onset` seconds.
std::vector<float> keyedTone(double hz, double seconds, double onset, unsigned seed,
                             int rate = kRate)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<float> samples;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool on = t >= onset && static_cast<int>((t - onset) / 0.06) % 2 == 0;
        const double tone = on ? 0.1 * std::sin(2 * std::numbers::pi * hz * t) : 0.0;
        samples.push_back(static_cast<float>(tone + noise(random)));
    }
    return samples;
}

std::optional<ToneFinder::Found> feed(ToneFinder& finder, const std::vector<float>& samples)
{
    for (float x : samples) {
        if (auto found = finder.add(x)) {
            return found;
        }
    }
    return finder.finish();
}

// A keyed tone anywhere in the band is placed within a fraction of a bin
// (about 4 Hz here) after a second of sound.
TEST(ToneFinder, PlacesAKeyedToneFinely)
{
    for (double hz : {320.0, 611.3, 700.0, 1187.5}) {
        ToneFinder finder(kRate, kBlock, ToneFinderTuning{});
        const auto found = feed(finder, keyedTone(hz, 3, 0, 5));
        ASSERT_TRUE(found) << hz;
        EXPECT_NEAR(found->hz, hz, 0.5) << hz;
    }
}

// However fast the sound's rate, placing the tone looks at no more sound
// than at twice 48 kHz (a single sample sets it off, so its work is all in
// one call), and places it as finely; a tone that starts late is handed over
// from as near its start.
TEST(ToneFinder, PlacesTheToneWithBoundedWorkAtAnyRate)
{
    std::size_t workAt48kHz = 0;
    for (int rate : {48000, 8000, 44100, 96000, 176400, 768000}) {
        const auto block = tinkvell::decoder::nextPowerOfTwo(static_cast<std::size_t>(rate / 6));
        ToneFinder finder(rate, block, ToneFinderTuning{});
        const auto found = feed(finder, keyedTone(733.3, 3, 0, 5, rate));
        ASSERT_TRUE(found) << rate;
        EXPECT_NEAR(found->hz, 733.3, 0.5) << rate;
        if (rate == 48000) {
            workAt48kHz = finder.tuningWork();
        }
        EXPECT_GT(finder.tuningWork(), 0U) << rate;
        EXPECT_LE(finder.tuningWork(), 2 * workAt48kHz) << rate;

        ToneFinder late(rate, block, ToneFinderTuning{});
        const std::vector<float> samples = keyedTone(650, 12, 8.3, 4, rate);
        std::size_t fed = 0;
        std::optional<ToneFinder::Found> lateFound;
        for (; fed < samples.size() && !lateFound; ++fed) {
            lateFound = late.add(samples[fed]);
        }
        ASSERT_TRUE(lateFound) << rate;
        const double start = static_cast<double>(fed - lateFound->sound.size()) / rate;
        EXPECT_GT(start, 8.3 - 0.6) << rate;
        EXPECT_LT(start, 8.3) << rate;
    }
}

// Noise alone gives no tone; zero input neither.
TEST(ToneFinder, FindsNothingInNoiseOrSilence)
{
    ToneFinder finder(kRate, kBlock, ToneFinderTuning{});
    EXPECT_FALSE(feed(finder, keyedTone(700, 0, 100, 9)));
    EXPECT_FALSE(feed(finder, keyedTone(700, 4, 100, 9)));
    ToneFinder quiet(kRate, kBlock, ToneFinderTuning{});
    EXPECT_FALSE(feed(quiet, std::vector<float>(kRate * 3, 0.0F)));
}

// A tone that starts late is found, and the sound handed over begins a
// little before it, not with the seconds of noise before.
TEST(ToneFinder, HandsOverTheSoundFromWhereTheToneBegins)
{
    const std::vector<float> samples = keyedTone(650, 12, 8.3, 4);
    ToneFinder finder(kRate, kBlock, ToneFinderTuning{});
    std::size_t fed = 0;
    std::optional<ToneFinder::Found> found;
    for (; fed < samples.size() && !found; ++fed) {
        found = finder.add(samples[fed]);
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->hz, 650, 2) << "within a few hertz: the first look places it finer";
    const double start = static_cast<double>(fed - found->sound.size()) / kRate;
    EXPECT_GT(start, 8.3 - 0.6) << "noise before the tone is dropped";
    EXPECT_LT(start, 8.3) << "the tone's first mark is kept";
}

// The peak of a spectrum between bins: on the parabola through its neighbours.
TEST(ToneFinder, ClearPeakLiesBetweenBins)
{
    std::vector<double> power(1025, 1.0);
    const double binHz = 4;
    power[150] = 100;
    power[151] = 100;
    EXPECT_DOUBLE_EQ(ToneFinder::clearPeak(power, binHz, 6), 150.5 * binHz);
    power[151] = 1;
    EXPECT_DOUBLE_EQ(ToneFinder::clearPeak(power, binHz, 6), 150 * binHz);
    EXPECT_EQ(ToneFinder::clearPeak(power, binHz, 200), 0) << "not clear enough";
    std::vector<double> outside(1025, 1.0);
    outside[20] = 1000; // 80 Hz, below the band
    EXPECT_EQ(ToneFinder::clearPeak(outside, binHz, 6), 0);
}

} // namespace
