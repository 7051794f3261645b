#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/carrier_tracker.h"

namespace {

using tinkvell::decoder::CarrierTuning;
using tinkvell::decoder::internal::CarrierTracker;
using Complex = std::complex<double>;

constexpr std::size_t kFilter = 60; // samples, one dot

// Marks and spaces of three dots each, the filtered tone turning by `hz`
// (at 1000 samples a second) and, with `afresh`, at a new phase each mark.
// The tracker sees it for `marks` marks; the last mark's envelope and
// quadrature at its middle are returned.
struct Seen {
    double e = 0;
    double quadrature = 0;
};
Seen track(CarrierTracker& tracker, double hz, bool afresh, int marks)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> anyPhase(-std::numbers::pi, std::numbers::pi);
    double phase = 0.4;
    Seen seen;
    std::size_t t = 0;
    for (int m = 0; m < marks; ++m) {
        if (afresh) {
            phase = anyPhase(random);
        }
        for (std::size_t i = 0; i < 6 * kFilter; ++i, ++t) {
            const bool inMark = i < 3 * kFilter;
            const double turn = 2 * std::numbers::pi * hz * static_cast<double>(t) / 1000;
            const Complex filtered = inMark ? std::polar(1.0, phase + turn) : Complex(0, 0);
            if (i == 0) {
                tracker.markRose(filtered);
            }
            const double e = tracker.detect(filtered, inMark, i >= kFilter, 0, 1, kFilter);
            if (i == 3 * kFilter / 2) {
                seen.e = e;
                seen.quadrature = tracker.quadrature(filtered);
            }
        }
    }
    return seen;
}

// A tone that keeps its phase is read in phase: the envelope is the whole
// mark and nothing lies at right angles.
TEST(CarrierTracker, ReadsAToneThatKeepsItsPhaseInPhase)
{
    CarrierTracker tracker{CarrierTuning{}};
    tracker.start(std::polar(1.0, 0.4), 1, 0);
    EXPECT_TRUE(tracker.coherent());
    const Seen seen = track(tracker, 0, false, 20);
    EXPECT_TRUE(tracker.coherent());
    EXPECT_NEAR(seen.e, 1, 0.01);
    EXPECT_NEAR(seen.quadrature, 0, 0.01);
}

// A tone keyed afresh at every element shows it only from mark to mark:
// the tracker stops reading it in phase and reads its magnitude.
TEST(CarrierTracker, ReadsTheMagnitudeOfAToneKeyedAfresh)
{
    CarrierTracker tracker{CarrierTuning{}};
    tracker.start(std::polar(1.0, 0.4), 1, 0);
    const Seen seen = track(tracker, 0, true, 40);
    EXPECT_FALSE(tracker.coherent());
    EXPECT_NEAR(seen.e, 1, 1e-9);
}

// A tone a little off the mixer's (the first look has already moved the
// mixer to within a hertz or so): the loop learns its turn. (From about
// 2 Hz off, the carrier lags the tone by radians within a mark and the loop
// no longer pulls in.)
TEST(CarrierTracker, FollowsASmallDrift)
{
    struct Row {
        double hz;
        double learnt;
    };
    for (const Row row : {Row{0.3, 0.3}, Row{-0.5, -0.5}, Row{1, 1}}) {
        CarrierTracker tracker{CarrierTuning{}};
        tracker.start(std::polar(1.0, 0.4), 1, 0);
        (void)track(tracker, row.hz, false, 200);
        EXPECT_NEAR(tracker.driftAngle() * 1000 / (2 * std::numbers::pi), row.learnt, 0.2)
            << row.hz;
    }
}

TEST(CarrierTracker, ZeroInputStaysZero)
{
    CarrierTracker tracker{CarrierTuning{}};
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(tracker.detect(Complex(0, 0), false, false, 0, 1, kFilter), 0);
    }
}

} // namespace
