#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/envelope_history.h"
#include "decoder/internal/level_tracker.h"

namespace {

using tinkvell::decoder::LevelTuning;
using tinkvell::decoder::internal::EnvelopeHistory;
using tinkvell::decoder::internal::LevelTracker;

constexpr double kRate = 1000;
constexpr std::size_t kFilter = 60;

// The regimes from how far the mark level stands above the noise's spread:
// weak at most 14 spreads, faint under 8; none without a spread.
TEST(LevelTracker, ReadsTheRegimesFromTheLevels)
{
    struct Row {
        double mark;
        double variance;
        bool weak;
        bool faint;
    };
    const Row rows[] = {
        {1.0, 0.0, false, false},      {1.0, 1.0 / 400, false, false},
        {1.0, 1.0 / 190, true, false}, {1.0, 1.0 / 100, true, false},
        {1.0, 1.0 / 63, true, true},   {0.0, 1.0 / 100, false, true},
    };
    for (const Row& row : rows) {
        EnvelopeHistory envelope(1024);
        LevelTracker levels(LevelTuning{}, envelope, kRate);
        levels.start(0, row.mark, row.variance);
        EXPECT_EQ(levels.weak(), row.weak) << row.mark << " " << row.variance;
        EXPECT_EQ(levels.faint(row.mark), row.faint) << row.mark << " " << row.variance;
    }
}

// The regime is read once per mark: noise that rises in a space leaves it
// until the next mark ends.
TEST(LevelTracker, ReadsTheRegimeOncePerMark)
{
    EnvelopeHistory envelope(4096);
    LevelTracker levels(LevelTuning{}, envelope, kRate);
    levels.start(0, 1, 0.01 * 0.01);
    ASSERT_EQ(levels.regime(), LevelTracker::Regime::Strong);
    std::mt19937 random(6);
    std::normal_distribution<double> noise(0, 0.2);
    for (int i = 0; i < 20000; ++i) {
        envelope.push(noise(random));
        levels.followNoise({false, static_cast<double>(i), 0}, kFilter, false);
    }
    ASSERT_GT(levels.noiseVariance(), 1.0 / 196) << "the levels are those of weak sound now";
    EXPECT_EQ(levels.regime(), LevelTracker::Regime::Strong);
    const LevelTracker::Mark mark{1, 0.06, 1, true};
    levels.markEnded(mark, 0.06, 19000, 19060, kFilter, false);
    EXPECT_EQ(levels.regime(), LevelTracker::Regime::Weak);
}

// In a long space the noise level settles on the envelope's mean and the
// spread on its deviation; an envelope at zero stays at zero.
TEST(LevelTracker, FollowsTheNoiseInSpaces)
{
    struct Row {
        double mean;
        double deviation;
    };
    for (const Row row : {Row{0.2, 0.03}, Row{0.0, 0.0}}) {
        EnvelopeHistory envelope(1024);
        LevelTracker levels(LevelTuning{}, envelope, kRate);
        levels.start(0.1, 1, 0.01 * 0.01);
        std::mt19937 random(2);
        std::normal_distribution<double> noise(row.mean, row.deviation);
        for (int i = 0; i < 20000; ++i) {
            envelope.push(row.deviation > 0 ? noise(random) : 0.0);
            levels.followNoise({false, static_cast<double>(i), 0}, kFilter, false);
        }
        EXPECT_NEAR(levels.noiseLevel(), row.mean, 0.01) << row.mean;
        EXPECT_NEAR(std::sqrt(levels.noiseVariance()), row.deviation, 0.005) << row.mean;
    }
}

// A clean mark three filters long at 0.8 over a quiet noise: its level and
// its length (between its half-level crossings, as it was sent) are
// measured, and, seen alone, it pulls a mark level set at 1 most of the way
// down to it.
TEST(LevelTracker, MeasuresAMarkAndFollowsItsLevel)
{
    EnvelopeHistory envelope(4096);
    LevelTracker levels(LevelTuning{}, envelope, kRate);
    levels.start(0, 1, 0.001 * 0.001);
    // The filter's output: a rise over one filter, flat, a fall over one filter.
    const std::size_t sent = 3 * kFilter;
    for (std::size_t i = 0; i < 500; ++i) {
        envelope.push(0);
    }
    for (std::size_t i = 0; i < sent + kFilter; ++i) {
        const double up = std::min(1.0, static_cast<double>(i) / kFilter);
        const double down = std::min(1.0, static_cast<double>(sent + kFilter - i) / kFilter);
        envelope.push(0.8 * std::min(up, down));
    }
    for (std::size_t i = 0; i < 20; ++i) {
        envelope.push(0);
    }
    // The threshold (halfway to 1) crossed a little inside the half-level points.
    const std::size_t start = 500 + kFilter / 2 + 8;
    const std::size_t end = 500 + sent + kFilter / 2 - 8;
    const LevelTracker::Slice slice{true, static_cast<double>(end - start), 20 + 38};
    const LevelTracker::Mark mark = levels.measureMark(slice, start, end, kFilter, true);
    EXPECT_NEAR(mark.level, 0.8, 0.01);
    EXPECT_NEAR(mark.seconds, static_cast<double>(sent) / kRate, 0.003);
    EXPECT_NEAR(mark.strength, 0.8, 0.01);
    EXPECT_TRUE(mark.clear);
    levels.markEnded(mark, 0.06, start, end, kFilter, true);
    EXPECT_NEAR(levels.markLevel(), 1 + 0.8 * (0.8 - 1), 1e-3);
}

// A character read in weak sound moves the mark level toward the level of
// its mark slots.
TEST(LevelTracker, FollowsTheReadingsWhereTheSoundIsWeak)
{
    EnvelopeHistory envelope(4096);
    LevelTracker levels(LevelTuning{}, envelope, kRate);
    levels.start(0, 1, 0.1 * 0.1);
    ASSERT_TRUE(levels.weak());
    envelope.push(0);
    levels.followReading(0.5, 0);
    EXPECT_NEAR(levels.markLevel(), 1 + 0.3 * (0.5 - 1), 1e-9);
    EXPECT_EQ(levels.steadyLevel(), 1) << "the steady level moves with marks only";
}

} // namespace
