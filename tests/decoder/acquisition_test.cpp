#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/acquisition.h"
#include "decoder/internal/carrier_tracker.h"
#include "decoder/internal/mixer.h"

namespace {

using namespace tinkvell::decoder;
using internal::Acquisition;
using Complex = std::complex<double>;

constexpr int kRate = 8000; // the mixer's; about 1000 baseband samples a second

// Baseband sound keyed with machine timing at `dot` seconds: letters with
// letter gaps, a tone `offsetHz` off the mixer, of amplitude 1, with noise
// of deviation `noise` in each part.
std::vector<Complex> keyed(double dot, double rate, double seconds, double offsetHz, double noise)
{
    static const char* const kLetters[] = {".-",   "-...", "-.-.", "-..", ".",    "..-.", "--.",
                                           "....", "..",   ".---", "-.-", ".-..", "--",   "-."};
    std::vector<bool> on;
    const auto unit = static_cast<std::size_t>(dot * rate);
    for (std::size_t l = 0; on.size() < static_cast<std::size_t>(seconds * rate); ++l) {
        const std::string pattern = kLetters[l % std::size(kLetters)];
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            on.insert(on.end(), (pattern[i] == '-' ? 3 : 1) * unit, true);
            on.insert(on.end(), (i + 1 < pattern.size() ? 1 : 3) * unit, false);
        }
    }
    std::mt19937 random(8);
    std::normal_distribution<double> deviation(0, noise);
    std::vector<Complex> z;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * rate); ++i) {
        const double turn = 2 * std::numbers::pi * offsetHz * static_cast<double>(i) / rate;
        z.push_back((on[i] ? std::polar(1.0, 0.7 + turn) : Complex(0, 0)) +
                    Complex(deviation(random), deviation(random)));
    }
    return z;
}

struct Stages {
    internal::Mixer mixer{kRate};
    internal::CarrierTracker carrier{CarrierTuning{}};
    Acquisition acquisition{AcquisitionTuning{}, SlicerTuning{}, mixer.basebandRate()};
};

// Clean and noisy code at a few speeds: the look at three seconds finds the
// dot, the levels (the noise level a little above zero, as the filter's
// edges lie below the middle too) and a carrier that keeps its phase.
TEST(Acquisition, FindsTheSpeedAndTheLevels)
{
    struct Row {
        double dot;
        double noise;
    };
    for (const Row row : {Row{0.06, 0}, Row{0.03, 0.1}, Row{0.12, 0.1}, Row{0.06, 0.3}}) {
        Stages s;
        s.mixer.lock(700);
        bool due = false;
        for (const Complex& z : keyed(row.dot, s.mixer.basebandRate(), 3, 0, row.noise)) {
            due = s.acquisition.add(z);
        }
        ASSERT_TRUE(due) << row.dot;
        const auto settled = s.acquisition.settle(true, false, s.mixer, s.carrier);
        ASSERT_TRUE(settled) << row.dot << " " << row.noise;
        EXPECT_TRUE(settled->found);
        EXPECT_NEAR(settled->dot, row.dot, row.dot * 0.06) << row.dot << " " << row.noise;
        EXPECT_NEAR(settled->markLevel, 1, 0.1) << row.dot << " " << row.noise;
        EXPECT_LT(std::abs(settled->noiseLevel), 0.25) << row.dot << " " << row.noise;
        EXPECT_TRUE(s.carrier.coherent()) << row.dot << " " << row.noise;
        EXPECT_FALSE(settled->spaces.empty());
        EXPECT_EQ(s.mixer.toneHz(), 700) << "a tone given is not moved";
        EXPECT_EQ(s.acquisition.takeLook().size(), static_cast<std::size_t>(3 * 1000));
    }
}

// A tone found in the sound a little off is moved onto the carrier.
TEST(Acquisition, MovesAToneFoundOntoTheCarrier)
{
    Stages s;
    s.mixer.lock(700);
    for (const Complex& z : keyed(0.06, s.mixer.basebandRate(), 3, 1.5, 0.05)) {
        (void)s.acquisition.add(z);
    }
    const auto settled = s.acquisition.settle(true, true, s.mixer, s.carrier);
    ASSERT_TRUE(settled);
    EXPECT_NEAR(s.mixer.toneHz(), 701.5, 0.3);
    EXPECT_NEAR(s.carrier.driftAngle(), 0, 1e-12) << "the look was moved with it";
}

// With the speed known (the opening read again), the look takes it, even
// from noise it would wait on, and measures the levels with its filter.
TEST(Acquisition, TakesAKnownSpeed)
{
    Stages s;
    s.mixer.lock(700);
    for (const Complex& z : keyed(0.06, s.mixer.basebandRate(), 3, 0, 0.1)) {
        (void)s.acquisition.add(z);
    }
    const auto settled = s.acquisition.settle(false, false, s.mixer, s.carrier, 0.07);
    ASSERT_TRUE(settled);
    EXPECT_TRUE(settled->found);
    EXPECT_EQ(settled->dot, 0.07);
    EXPECT_NEAR(settled->markLevel, 6.0 / 7, 0.08) << "a dot fills six sevenths of the filter";
    EXPECT_FALSE(settled->spaces.empty());

    Stages noisy;
    std::mt19937 random(4);
    std::normal_distribution<double> deviation(0, 0.3);
    for (int i = 0; i < 3000; ++i) {
        (void)noisy.acquisition.add(Complex(deviation(random), deviation(random)));
    }
    const auto known = noisy.acquisition.settle(false, false, noisy.mixer, noisy.carrier, 0.05);
    ASSERT_TRUE(known) << "nothing to wait for";
    EXPECT_EQ(known->dot, 0.05);
}

// Noise alone is not clear enough to settle on while more may come;
// silence tells no speed (the reader starts at 20 WPM).
TEST(Acquisition, WaitsOnNoiseAndFindsNothingInSilence)
{
    Stages noisy;
    std::mt19937 random(4);
    std::normal_distribution<double> deviation(0, 0.3);
    for (int i = 0; i < 3000; ++i) {
        (void)noisy.acquisition.add(Complex(deviation(random), deviation(random)));
    }
    EXPECT_FALSE(noisy.acquisition.settle(false, false, noisy.mixer, noisy.carrier));

    Stages quiet;
    for (int i = 0; i < 3000; ++i) {
        (void)quiet.acquisition.add(Complex(0, 0));
    }
    const auto settled = quiet.acquisition.settle(true, false, quiet.mixer, quiet.carrier);
    ASSERT_TRUE(settled);
    EXPECT_FALSE(settled->found);
    EXPECT_EQ(settled->dot, Acquisition::kDefaultDot);
    EXPECT_EQ(settled->noiseVariance, 0);
}

} // namespace
