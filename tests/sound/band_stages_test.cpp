// The stages of band conditions, each alone on samples: static crashes are
// impulsive and come at their rate, a chirping tone slides at key-down and
// settles, a fluttering one wanders fast in amplitude and phase while its
// power stays, and the noise stream is Gaussian.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "band_measures.h"
#include "sound/band_noise.h"
#include "sound/keying.h"
#include "sound/static_crashes.h"
#include "sound/station.h"

namespace tinkvell::sound {
namespace {

constexpr int kRate = 48000;

std::vector<float> crashes(double perMinute, double peak, double seconds, std::uint64_t seed)
{
    StaticCrashes qrn(perMinute, peak, kRate, seed);
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    const std::size_t sizes[] = {4096, 1, 240, 999};
    for (std::size_t at = 0, k = 0; at < out.size(); ++k) {
        const std::size_t count = std::min(sizes[k % std::size(sizes)], out.size() - at);
        qrn.addInto(std::span(out).subspan(at, count));
        at += count;
    }
    return out;
}

// Bursts: where the magnitude, held over 20 ms, first rises above `level`.
std::size_t burstsIn(const std::vector<float>& samples, double level)
{
    std::size_t bursts = 0;
    std::size_t quietFor = 960;
    for (const float s : samples) {
        if (std::abs(s) >= level) {
            bursts += quietFor >= 960 ? 1 : 0;
            quietFor = 0;
        } else {
            ++quietFor;
        }
    }
    return bursts;
}

TEST(BandStages, StaticCrashesAreImpulsiveAtTheirRate)
{
    struct Case final {
        double perMinute;
        double peak;
    };
    const Case cases[] = {{30, 0.5}, {120, 0.2}, {6, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perMinute);
        const double seconds = 120;
        const std::vector<float> qrn = crashes(c.perMinute, c.peak, seconds, 3);
        // Gaussian noise has a kurtosis of 3 and a crest factor near 5.
        EXPECT_GT(test::kurtosis(qrn), 30.0);
        EXPECT_GT(test::crestFactor(qrn), 15.0);
        const float highest = *std::max_element(
            qrn.begin(), qrn.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_LE(std::abs(highest), c.peak * 1.0001);
        EXPECT_GT(std::abs(highest), c.peak * 0.3);
        // Every crash reaches at least a tenth of the peak (before its noise's
        // ups and downs); a Poisson count has a deviation of its root.
        const double expected = c.perMinute * seconds / 60;
        EXPECT_NEAR(static_cast<double>(burstsIn(qrn, 0.01 * c.peak)), expected,
                    4 * std::sqrt(expected) + 2);
    }
    // The reference the limits stand on: Gaussian noise is not impulsive.
    NoiseStream noise(1000, 2400, kRate, 1);
    std::vector<float> gaussian(kRate * 10, 0.0f);
    noise.addInto(0, gaussian, 0.1f);
    EXPECT_NEAR(test::kurtosis(gaussian), 3.0, 0.3);
    EXPECT_LT(test::crestFactor(gaussian), 7.0);
}

TEST(BandStages, StaticCrashesFollowTheirSeed)
{
    const std::vector<float> first = crashes(60, 0.5, 5, 8);
    EXPECT_EQ(first, crashes(60, 0.5, 5, 8));
    EXPECT_NE(first, crashes(60, 0.5, 5, 9));
}

// One station keying `text` alone, long enough for it to end.
std::vector<float> stationAlone(const StationVoice& voice, std::u16string_view text, double seconds)
{
    TextCodes codes;
    codes.append(text);
    Station station(codes, voice, kRate, 4800);
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    for (std::size_t at = 0; at < out.size(); at += 480) {
        station.addInto(at,
                        std::span(out).subspan(at, std::min<std::size_t>(480, out.size() - at)));
    }
    return out;
}

// The tone's frequency around sample n: the phase step of the signal mixed
// down by `pitch`, averaged over whole periods of the pitch.
double frequencyAround(const std::vector<float>& samples, double pitch, std::size_t n)
{
    const auto period = static_cast<std::size_t>(std::lround(kRate / pitch));
    const double w = 2 * std::numbers::pi * pitch / kRate;
    const auto mixedAt = [&](std::size_t at) {
        std::complex<double> sum = 0;
        for (std::size_t k = at - period / 2; k < at - period / 2 + period; ++k) {
            sum += static_cast<double>(samples[k]) * std::polar(1.0, -w * static_cast<double>(k));
        }
        return sum;
    };
    const std::size_t step = period;
    const double turn = std::arg(mixedAt(n + step / 2) * std::conj(mixedAt(n - step / 2)));
    return pitch + turn * kRate / (2 * std::numbers::pi * static_cast<double>(step));
}

TEST(BandStages, AChirpingToneSlidesAtKeyDownAndSettles)
{
    struct Case final {
        bool on;
        double offset;
        double settle;
    };
    const Case cases[] = {{true, 100, 0.02}, {true, -60, 0.05}, {false, 100, 0.02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.offset);
        StationVoice voice;
        voice.pitchHz = 600;
        voice.wpm = 10;
        voice.chirp = {c.on, c.offset, c.settle};
        // Two dashes: the tone slides at each key-down.
        const std::vector<float> tone = stationAlone(voice, u"TT", 1.2);
        const double unit = 1.2 / voice.wpm;
        for (const double keyDown : {0.1, 0.1 + 6 * unit}) {
            const auto at = [&](double seconds) {
                return static_cast<std::size_t>((keyDown + seconds) * kRate);
            };
            const double early = 0.008;
            const double slide = c.on ? c.offset * std::exp(-early / c.settle) : 0;
            EXPECT_NEAR(frequencyAround(tone, 600, at(early)) - 600, slide,
                        3 + 0.15 * std::abs(slide));
            EXPECT_NEAR(frequencyAround(tone, 600, at(3 * unit - 0.02)), 600,
                        c.on ? 0.5 + std::abs(c.offset) * std::exp(-(3 * unit - 0.02) / c.settle)
                             : 0.5);
        }
    }
}

TEST(BandStages, AFlutteringToneWandersWhileItsPowerStays)
{
    struct Case final {
        bool on;
        double depth;
        double minVariation; // of the envelope, its deviation over its mean
        double maxVariation;
        double maxCarrierShare; // of the power within 2 Hz of the pitch
        double minCarrierShare;
    };
    // A direct part of power 1 - depth plus a complex Gaussian of power depth
    // has a Rician amplitude whose deviation over its mean is 0.385 at a
    // depth of 0.3 and 0.525 (Rayleigh) at 1; the carrier keeps 1 - depth of
    // the power, and at a depth of 1 only the middle of a scatter some 20 Hz
    // wide is left within 2 Hz.
    const Case cases[] = {
        {false, 1, 0, 0.001, 1, 0.95},
        {true, 1, 0.45, 0.6, 0.2, 0},
        {true, 0.3, 0.32, 0.45, 0.75, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.depth);
        StationVoice voice;
        voice.pitchHz = 700;
        voice.amplitude = 0.5;
        voice.flutter = {c.on, c.depth, 20};
        voice.seed = 5;
        // Some ten seconds of key-down: fourteen dashes of 0.72 s (at 5
        // 字/分, 1.44 s apart), their gaps and edges cut out.
        voice.wpm = 5;
        const std::vector<float> tone = stationAlone(voice, u"TTTTTTTTTTTTTT", 21);
        std::vector<float> steady;
        const double unit = 1.2 / voice.wpm;
        for (std::size_t d = 0; d < 14; ++d) {
            const double on = 0.1 + static_cast<double>(d) * 6 * unit + 0.02;
            const auto from = static_cast<std::size_t>(on * kRate);
            const auto to = static_cast<std::size_t>((on + 3 * unit - 0.04) * kRate);
            steady.insert(steady.end(), tone.begin() + static_cast<std::ptrdiff_t>(from),
                          tone.begin() + static_cast<std::ptrdiff_t>(to));
        }
        const std::vector<double> envelope = test::toneEnvelope(steady, kRate, 700, 480 / 7 * 7);
        std::vector<double> inner(envelope.begin() + 960, envelope.end() - 960);
        double mean = 0;
        double meanSquare = 0;
        for (const double e : inner) {
            mean += e;
            meanSquare += e * e;
        }
        mean /= static_cast<double>(inner.size());
        meanSquare /= static_cast<double>(inner.size());
        const double variation = std::sqrt(std::max(0.0, meanSquare - mean * mean)) / mean;
        EXPECT_GE(variation, c.minVariation);
        EXPECT_LE(variation, c.maxVariation);
        // The mean power is the tone's, flutter or not.
        EXPECT_NEAR(test::meanPower(steady), 0.5 * 0.5 / 2, 0.25 * 0.125);
        // How much of the power stays in the carrier.
        const std::size_t count = std::size_t{1} << 18;
        ASSERT_GE(steady.size(), count);
        std::vector<double> values(steady.begin(),
                                   steady.begin() + static_cast<std::ptrdiff_t>(count));
        const double carrier = test::bandPower(values, kRate, 698, 702);
        const double all = test::bandPower(values, kRate, 0, kRate / 2.0);
        EXPECT_LE(carrier / all, c.maxCarrierShare + 0.02);
        EXPECT_GE(carrier / all, c.minCarrierShare);
    }
}

} // namespace
} // namespace tinkvell::sound
