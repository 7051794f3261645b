#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/internal/mixer.h"

namespace {

using tinkvell::decoder::internal::Mixer;
using Complex = std::complex<double>;

// The mean of 50 baseband samples from `first`: the sum frequency averaged away.
Complex meanFrom(const std::vector<Complex>& samples, std::size_t first)
{
    Complex mean(0, 0);
    for (std::size_t k = first; k < first + 50; ++k) {
        mean += samples[k] / 50.0;
    }
    return mean;
}

std::vector<Complex> mixAll(Mixer& mixer, double hz, int rate, double seconds, double phase = 0)
{
    std::vector<Complex> out;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto x = static_cast<float>(0.5 * std::cos(2 * std::numbers::pi * hz * t + phase));
        if (const auto z = mixer.mix(x)) {
            out.push_back(*z);
        }
    }
    return out;
}

// About a thousand baseband samples a second at any rate; a tone at the
// locked frequency stands still at half its amplitude (the other half, at
// the sum frequency, is left to the dot-long filter after the mixer: seen
// through 50 ms it is gone), and zero input stays zero.
TEST(Mixer, MixesTheToneDownToAStillPhasor)
{
    for (int rate : {2700, 8000, 44100, 48000}) {
        Mixer mixer(rate);
        EXPECT_NEAR(mixer.basebandRate(), 1000, 200) << rate;
        mixer.lock(700);
        const std::vector<Complex> out = mixAll(mixer, 700, rate, 1, 0.3);
        EXPECT_NEAR(static_cast<double>(out.size()), mixer.basebandRate(), 1) << rate;
        for (std::size_t i = 0; i + 50 <= out.size(); i += 50) {
            const Complex mean = meanFrom(out, i);
            EXPECT_NEAR(std::abs(mean), 0.25, 0.01) << rate << " at " << i;
            EXPECT_NEAR(std::arg(mean), 0.3, 0.03) << rate << " at " << i;
        }
        Mixer silent(rate);
        silent.lock(700);
        for (int i = 0; i < rate; ++i) {
            if (const auto z = silent.mix(0.0F)) {
                ASSERT_EQ(*z, Complex(0, 0));
            }
        }
    }
}

// A tone 3 Hz off turns by 3 Hz at baseband; retuned by that turn, the
// mixer then holds it still.
TEST(Mixer, RetunesByTheTurnItShows)
{
    const int rate = 8000;
    Mixer mixer(rate);
    mixer.lock(600);
    const std::vector<Complex> before = mixAll(mixer, 603, rate, 0.5);
    const double turn = std::arg(meanFrom(before, 150) * std::conj(meanFrom(before, 100))) / 50;
    EXPECT_NEAR(turn * mixer.basebandRate() / (2 * std::numbers::pi), 3, 0.01);
    mixer.retune(turn, 0);
    EXPECT_NEAR(mixer.toneHz(), 603, 0.01);
    Mixer fresh(rate);
    fresh.lock(mixer.toneHz());
    const std::vector<Complex> after = mixAll(fresh, 603, rate, 0.5);
    EXPECT_NEAR(std::arg(meanFrom(after, 400) * std::conj(meanFrom(after, 100))), 0, 0.02);
}

} // namespace
