// Band conditions measured on the rendered samples: the noise's level against
// the tone in its bandwidth, the depth and period of fading, the rise time of
// the keying edges, and that with everything off the clean sound is exactly
// what it always was.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signal_analysis.h"
#include "sound/rendering.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

// FNV-1a over the samples' little-endian bytes.
std::uint64_t checksum(const std::vector<std::int16_t>& samples)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::int16_t sample : samples) {
        const auto bits = static_cast<unsigned>(static_cast<std::uint16_t>(sample));
        for (const unsigned byte : {bits & 0xFFu, bits >> 8u}) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// With noise and fading off the samples are bit for bit those rendered before
// band conditions existed (the sums were taken from that renderer).
TEST(SoundBand, CleanSoundUnchanged)
{
    struct Case final {
        std::u16string_view morse;
        Speed speed;
        int rate;
        double frequency;
        double volume;
        double edgeSeconds;
        std::size_t samples;
        std::uint64_t sum;
    };
    const std::vector<Case> cases = {
        {u"·——· ·— ·—· ·· ···/", {20, 20}, 48000, 600, 0.8, 0.005, 144120, 0xf04f1d3b4fbb63adull},
        {u"··· ——— ···/— · ··· —", {35, 10}, 48000, 700, 0.5, 0.005, 328951, 0xd7c0f44bef80550cull},
        {u"—·—· ——·—/·—·—·—", {25, 25}, 8000, 550, 1.0, 0, 19586, 0x281334f2a6caca30ull},
        {u"—— ·——·· —·—/··", {13, 13}, 44100, 1000, 1.0, 0.015, 183848, 0xe7fc02533b400a23ull},
        {u"·—·—·— ——··——", {60, 60}, 48000, 733.3, 0.3, 0.001, 37490, 0xc1e79743455ab81ull},
        {u"—···—/·", {5, 5}, 22050, 301.5, 0.8, 0.005, 111245, 0x1f28849ac94e8531ull},
    };
    for (const Case& c : cases) {
        Voice voice;
        voice.sampleRate = c.rate;
        voice.frequency = c.frequency;
        voice.volume = c.volume;
        voice.edgeSeconds = c.edgeSeconds;
        voice.band.seed = 99; // the seed alone changes nothing
        const Timeline timeline = timelineOf(c.morse, {}, c.speed);
        const ClipLayout layout = layoutOf(timeline, timingOf(c.speed), voice);
        const std::vector<std::int16_t> samples = render(timeline, layout, voice);
        EXPECT_EQ(samples.size(), c.samples);
        EXPECT_EQ(checksum(samples), c.sum);
    }
}

// One key-down of `seconds`, laid out at 5 WPM (so no edge is cut short).
struct SteadyTone final {
    Timeline timeline;
    ClipLayout layout;
    std::vector<std::int16_t> samples;
};

SteadyTone steadyTone(double seconds, const Voice& voice)
{
    SteadyTone tone;
    tone.timeline.elements.push_back({0, seconds, 0, 1});
    tone.timeline.duration = seconds;
    tone.layout = layoutOf(tone.timeline, timingOf(Speed{5, 5}), voice);
    tone.samples = render(tone.timeline, tone.layout, voice);
    return tone;
}

// The sine and cosine parts of the tone in samples [from, from + count), by least squares.
struct ToneFit final {
    double sine = 0;
    double cosine = 0;
    double at(double w, std::size_t n) const
    {
        const double phase = w * static_cast<double>(n);
        return sine * std::sin(phase) + cosine * std::cos(phase);
    }
    double amplitude() const { return std::hypot(sine, cosine); }
};

ToneFit fitTone(const std::vector<std::int16_t>& samples, double w, std::size_t from,
                std::size_t count)
{
    ToneFit fit;
    for (std::size_t n = from; n < from + count; ++n) {
        const double phase = w * static_cast<double>(n);
        fit.sine += 2.0 / static_cast<double>(count) * samples[n] * std::sin(phase);
        fit.cosine += 2.0 / static_cast<double>(count) * samples[n] * std::cos(phase);
    }
    return fit;
}

// The tone's power while on against the noise's power inside the bandwidth
// around it, over about 11 s. The noise at a sample depends only on its place
// and the seed, so a second clip of the same length whose key stays up over
// that stretch holds the same noise alone: the difference of the two is the
// tone alone.
TEST(SoundBand, NoiseAtTheAskedSnrInsideItsBandwidth)
{
    struct Case final {
        double snrDb;
        double bandwidth;
        double frequency;
    };
    const std::vector<Case> cases = {
        {-10, 500, 600},  {-10, 2400, 800}, {0, 2400, 600},  {10, 500, 700},
        {20, 2400, 1000}, {30, 500, 600},   {30, 2400, 450},
    };
    constexpr std::size_t kCount = std::size_t{1} << 19;
    constexpr double kSeconds = 11.6;
    for (const Case& c : cases) {
        Voice voice;
        voice.frequency = c.frequency;
        voice.band.noise = true;
        voice.band.snrDb = c.snrDb;
        voice.band.noiseBandwidthHz = c.bandwidth;
        voice.band.seed = 7;
        const SteadyTone keyed = steadyTone(kSeconds, voice);
        Timeline quiet;
        quiet.elements.push_back({kSeconds - 0.05, 0.05, 0, 1});
        quiet.duration = kSeconds;
        const ClipLayout layout = layoutOf(quiet, timingOf(Speed{5, 5}), voice);
        ASSERT_EQ(layout.totalSamples, keyed.layout.totalSamples);
        const std::vector<std::int16_t> noiseOnly = render(quiet, layout, voice);

        const std::size_t from = 24000;
        std::vector<double> noise(kCount);
        double tonePower = 0;
        std::size_t saturated = 0;
        for (std::size_t k = 0; k < kCount; ++k) {
            noise[k] = noiseOnly[from + k];
            const double tone = keyed.samples[from + k] - noise[k];
            tonePower += tone * tone / kCount;
            saturated += std::abs(keyed.samples[from + k]) >= 32767 ? 1 : 0;
        }
        const double half = c.bandwidth / 2;
        const int rate = voice.sampleRate;
        const double inBand = test::bandPower(noise, rate, c.frequency - half, c.frequency + half);
        const double all = test::bandPower(noise, rate, 0, rate);
        const double near =
            test::bandPower(noise, rate, c.frequency - 2 * half, c.frequency + 2 * half);
        const std::string label = std::to_string(c.snrDb) + " dB in " +
                                  std::to_string(c.bandwidth) + " Hz at " +
                                  std::to_string(c.frequency) + " Hz";
        EXPECT_NEAR(10 * std::log10(tonePower / inBand), c.snrDb, 0.5) << label;
        // The noise lies around the tone: little of it beyond twice the bandwidth.
        EXPECT_LT(all - near, 0.01 * inBand) << label;
        // Tone and noise fit in 16 bits with headroom; saturation is a rare event.
        EXPECT_LE(saturated, kCount / 100000) << label;
        EXPECT_LE(std::sqrt(2 * tonePower), voice.volume * 32767) << label;
    }
}

// The signal's envelope swings between its full height and (1 - depth) of it,
// once per period; without noise it is measured directly.
TEST(SoundBand, FadingDepthAndPeriod)
{
    struct Case final {
        double depth;
        double period;
    };
    const std::vector<Case> cases = {{0.3, 2}, {0.6, 7.5}, {1.0, 20}, {0.5, 10}};
    for (const Case& c : cases) {
        Voice voice;
        voice.band.fading = true;
        voice.band.fadingDepth = c.depth;
        voice.band.fadingPeriodSeconds = c.period;
        voice.band.seed = 3;
        const SteadyTone tone = steadyTone(2.2 * c.period + 1, voice);
        const std::vector<double> env =
            test::envelope(tone.samples, voice.sampleRate, voice.frequency);
        const auto steadyFrom = static_cast<std::size_t>(0.1 * voice.sampleRate);
        const std::size_t steadyTo = env.size() - steadyFrom;
        const auto [low, high] = std::minmax_element(env.begin() + static_cast<long>(steadyFrom),
                                                     env.begin() + static_cast<long>(steadyTo));
        const std::string label =
            std::to_string(c.depth) + " deep, " + std::to_string(c.period) + " s";
        EXPECT_NEAR(*high, voice.volume * 32767, 0.005 * 32767) << label;
        EXPECT_NEAR(1 - *low / *high, c.depth, 0.01) << label;
        const std::vector<double> env2(env.begin() + static_cast<long>(steadyFrom),
                                       env.begin() + static_cast<long>(steadyTo));
        const std::vector<double> ups =
            test::crossings(env2, voice.sampleRate, (*low + *high) / 2, true, 0);
        ASSERT_GE(ups.size(), 2u) << label;
        for (std::size_t k = 1; k < ups.size(); ++k) {
            EXPECT_NEAR(ups[k] - ups[k - 1], c.period, 0.01 * c.period) << label;
        }
    }
}

// The time the envelope takes from 10 % to 90 % of its height, rising and
// falling. The rise time set is the whole raised-cosine edge, from silence to
// full; its 10-90 % part is 0.590 of that: (acos(-0.8) - acos(0.8)) / pi.
TEST(SoundBand, RiseTimeTenToNinetyPercent)
{
    const double part = (std::acos(-0.8) - std::acos(0.8)) / std::numbers::pi;
    for (const double edge : {0.001, 0.003, 0.005, 0.010, 0.015}) {
        Voice voice;
        voice.edgeSeconds = edge;
        const SteadyTone tone = steadyTone(0.2, voice);
        const double w = 2 * std::numbers::pi * voice.frequency / voice.sampleRate;
        const std::size_t middle = tone.samples.size() / 2;
        const ToneFit fit = fitTone(tone.samples, w, middle - 4800, 9600);
        // The envelope where the carrier is far from zero: the sample over the fitted carrier.
        std::vector<double> times;
        std::vector<double> heights;
        for (std::size_t n = 0; n < tone.samples.size(); ++n) {
            const double carrier = fit.at(w, n);
            if (std::abs(carrier) > 0.3 * fit.amplitude()) {
                times.push_back(static_cast<double>(n) / voice.sampleRate);
                heights.push_back(tone.samples[n] / carrier);
            }
        }
        const auto firstCrossing = [&](double level, bool rising, std::size_t from) {
            for (std::size_t k = from + 1; k < heights.size(); ++k) {
                const double a = heights[k - 1] - level;
                const double b = heights[k] - level;
                if (rising ? (a < 0 && b >= 0) : (a >= 0 && b < 0)) {
                    return times[k - 1] + a / (a - b) * (times[k] - times[k - 1]);
                }
            }
            return -1.0;
        };
        const std::size_t half = heights.size() / 2;
        const double rise = firstCrossing(0.9, true, 0) - firstCrossing(0.1, true, 0);
        const double fall = firstCrossing(0.1, false, half) - firstCrossing(0.9, false, half);
        const double expected = part * edge;
        const double tolerance = std::max(0.02 * expected, 1.0 / voice.sampleRate);
        EXPECT_NEAR(rise, expected, tolerance) << edge * 1000 << " ms";
        EXPECT_NEAR(fall, expected, tolerance) << edge * 1000 << " ms";
    }
}

// Noise and fading depend only on the seed and the sample's place: the same
// seed gives the same clip, any split into windows too, another seed other
// noise; the clip still starts and ends silent, and the noise fills the gaps.
TEST(SoundBand, SeededAndTheSameInAnyWindows)
{
    std::vector<BandConditions> conditions(4);
    conditions[0].noise = true;
    conditions[1].noise = true;
    conditions[1].noiseBandwidthHz = 2400;
    conditions[1].fading = true;
    conditions[1].fadingPeriodSeconds = 2;
    conditions[2].fading = true;
    conditions[2].fadingDepth = 1;
    conditions[3].noise = true;
    conditions[3].snrDb = -10;
    conditions[3].fading = true;
    conditions[3].seed = 0xFFFFFFFFFFFFFFFFull;
    std::mt19937 random(5);
    const Speed speed{25, 25};
    const Timeline timeline = timelineOf(u"—·—· ——·—/·—·—·—/", {}, speed);
    for (std::size_t k = 0; k < conditions.size(); ++k) {
        Voice voice;
        voice.band = conditions[k];
        const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
        const std::vector<std::int16_t> whole = render(timeline, layout, voice);
        EXPECT_EQ(whole, render(timeline, layout, voice)) << k;
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(whole.front(), 0) << k;
        EXPECT_EQ(whole.back(), 0) << k;
        std::vector<std::int16_t> pieces;
        std::uniform_int_distribution<std::size_t> size(1, 20000);
        while (pieces.size() < whole.size() + 100) {
            std::vector<std::int16_t> window(size(random));
            renderInto(timeline, layout, voice, pieces.size(), window);
            pieces.insert(pieces.end(), window.begin(), window.end());
        }
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            ASSERT_EQ(pieces[n], n < whole.size() ? whole[n] : 0) << "sample " << n << ", " << k;
        }
        if (!voice.band.noise) {
            continue;
        }
        voice.band.seed ^= 1;
        EXPECT_NE(whole, render(timeline, layout, voice)) << k;
        // The middle of the word gap after the first word.
        const double gapMiddle = (timeline.elements[7].start + timeline.elements[8].start +
                                  timeline.elements[8].duration) /
                                 2;
        const auto at = static_cast<std::size_t>(gapMiddle * voice.sampleRate);
        double power = 0;
        for (std::size_t n = at - 100; n < at + 100; ++n) {
            power += static_cast<double>(whole[n]) * whole[n] / 200;
        }
        EXPECT_GT(power, 100.0) << k;
    }
}

} // namespace
} // namespace tinkvell::sound
