// The streamed clip: with every new condition off it is sample for sample the
// clip renderInto() makes, however it is asked for; with them on, the other
// stations stand at their offsets and speeds, static crashes are impulsive
// and the copied station is keyed as the hand and the timeline say.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "band_measures.h"
#include "codec/morse_codec.h"
#include "sound/rendering.h"
#include "sound/streamed_clip.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

// The whole clip asked for as a player asks: blocks of uneven sizes, now and
// then a step back over samples already handed (a fade written over them).
std::vector<std::int16_t> streamed(StreamedClip& clip, bool stepBack)
{
    const std::size_t total = clip.layout().totalSamples;
    std::vector<std::int16_t> out(total + 100);
    const std::size_t sizes[] = {240, 4800, 37, 1, 9000, 480};
    std::size_t at = 0;
    for (std::size_t k = 0; at < out.size(); ++k) {
        const std::size_t count = std::min(sizes[k % std::size(sizes)], out.size() - at);
        clip.renderInto(at, std::span(out).subspan(at, count));
        at += count;
        if (stepBack && k % 5 == 4 && at > 3000) {
            at -= 3000;
        }
    }
    return out;
}

std::vector<float> asFloat(const std::vector<std::int16_t>& samples)
{
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32767.0f; });
    return out;
}

TEST(StreamedClip, EveryNewConditionOffIsTheClipOfToday)
{
    struct Case final {
        std::u16string_view morse;
        Speed speed;
        int rate;
        double frequency;
        double edgeSeconds;
        bool noise;
        bool fading;
    };
    const Case cases[] = {
        {u"·——· ·— ·—· ·· ···/", {20, 20}, 48000, 600, 0.005, false, false},
        {u"··· ——— ···/— · ··· —/—·—· ——·—/", {35, 10}, 48000, 700, 0.005, true, false},
        {u"—·—· ——·—/·—·—·—", {25, 25}, 8000, 550, 0, false, true},
        {u"—— ·——·· —·—/·· ·—·/—··", {13, 13}, 44100, 1000, 0.015, true, true},
        {u"", {20, 20}, 48000, 600, 0.005, true, true},
    };
    for (const Case& c : cases) {
        for (const bool stepBack : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.frequency << (stepBack ? " stepping back" : ""));
            Voice voice;
            voice.sampleRate = c.rate;
            voice.frequency = c.frequency;
            voice.edgeSeconds = c.edgeSeconds;
            voice.band.noise = c.noise;
            voice.band.snrDb = 3;
            voice.band.fading = c.fading;
            voice.band.fadingPeriodSeconds = 2;
            voice.band.seed = 7;
            const MorseReading reading = readMorse(c.morse, {});
            const Timeline timeline = timelineOf(reading, timingOf(c.speed));
            const ClipLayout layout = layoutOf(timeline, timingOf(c.speed), voice);
            std::vector<std::int16_t> expected = render(timeline, layout, voice);
            expected.resize(layout.totalSamples + 100, 0);

            StreamedClip clip(reading, c.speed, voice);
            EXPECT_EQ(clip.layout().totalSamples, layout.totalSamples);
            EXPECT_EQ(clip.layout().leadInSamples, layout.leadInSamples);
            const Timeline keyed = clip.keyedTimeline();
            ASSERT_EQ(keyed.elements.size(), timeline.elements.size());
            for (std::size_t k = 0; k < keyed.elements.size(); ++k) {
                EXPECT_EQ(keyed.elements[k].start, timeline.elements[k].start);
                EXPECT_EQ(keyed.elements[k].duration, timeline.elements[k].duration);
            }
            const std::vector<std::int16_t> samples = streamed(clip, stepBack);
            ASSERT_EQ(samples.size(), expected.size());
            EXPECT_TRUE(samples == expected);
        }
    }
}

TEST(StreamedClip, AskedFarBackOrAheadItGivesTheSameSamples)
{
    Voice voice;
    OnAirConditions conditions;
    conditions.qrm.stations = 2;
    conditions.qrn.on = true;
    conditions.fist.on = true;
    voice.band.noise = true;
    const MorseReading reading = readMorse(u"—·—· ·— ·—· ·· ··· ·—·—·— —·—· ·— ·—· ·· ···/", {});
    StreamedClip inOrder(reading, {20, 20}, voice, conditions);
    const std::vector<std::int16_t> whole = streamed(inOrder, false);
    StreamedClip jumping(reading, {20, 20}, voice, conditions);
    // Ahead, then far back (past the samples kept), then on, then a little
    // back across the end of the samples kept in a ring (at 65536).
    const std::size_t points[] = {100000, 0, 250000, 7, 90000, 63000};
    for (const std::size_t first : points) {
        std::vector<std::int16_t> part(5000);
        jumping.renderInto(first, part);
        EXPECT_TRUE(std::equal(part.begin(), part.end(),
                               whole.begin() + static_cast<std::ptrdiff_t>(first)))
            << first;
    }
}

// QRM stations sending "PARIS" text with the offsets and speeds fixed: each
// stands at the copied tone plus or minus the offset and keys at its speed.
TEST(StreamedClip, QrmStationsStandAtTheirOffsetsAndSpeeds)
{
    struct Case final {
        double offset;
        double wpm;
        double pitch;
    };
    const Case cases[] = {{300, 25, 700}, {80, 15, 600}, {550, 30, 800}, {150, 40, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Voice voice;
        voice.frequency = c.pitch;
        OnAirConditions conditions;
        conditions.qrm.stations = 1;
        conditions.qrm.minOffsetHz = c.offset;
        conditions.qrm.maxOffsetHz = c.offset;
        conditions.qrm.minWpm = c.wpm;
        conditions.qrm.maxWpm = c.wpm;
        conditions.qrm.minLevelDb = 0;
        conditions.qrm.maxLevelDb = 0;
        conditions.qrm.text = [](std::size_t, std::size_t) {
            return std::u16string(u"EEEEE TTTTT");
        };
        // The copied station sends one dot at the start and one at the end.
        const MorseReading reading = readMorse(u"·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·", {});
        StreamedClip clip(reading, {5, 5}, voice, conditions);
        const std::vector<float> mix = asFloat(streamed(clip, false));
        ASSERT_GT(mix.size(), 10u * 48000);
        // The strongest tone away from the copied one.
        const std::size_t count = std::size_t{1} << 19;
        const test::Peak below =
            test::strongestFrequency(mix, 0, count, 48000, c.pitch - 620, c.pitch - 30);
        const test::Peak above =
            test::strongestFrequency(mix, 0, count, 48000, c.pitch + 30, c.pitch + 620);
        const double found = below.magnitude > above.magnitude ? below.frequency : above.frequency;
        EXPECT_NEAR(std::abs(found - c.pitch), c.offset, 0.1);
        // Its elements: dots and dashes of its speed. A window of whole beats
        // against the copied tone keeps that tone out, and a quarter of a dot
        // at most lets a dot's envelope reach its top.
        const double dot = 1.2 / c.wpm * 48000;
        const double beats = std::max(1.0, std::floor(0.25 * dot / 48000 * c.offset));
        const auto window = static_cast<std::size_t>(std::lround(beats * 48000 / c.offset));
        const std::vector<double> envelope = test::toneEnvelope(mix, 48000, found, window);
        // Its level while keyed: the median of the envelope's upper half
        // (the copied tone's keying edges leak a little past the window).
        const double highest = *std::max_element(envelope.begin(), envelope.end());
        std::vector<double> upper;
        std::copy_if(envelope.begin(), envelope.end(), std::back_inserter(upper),
                     [&](double e) { return e > highest / 2; });
        std::nth_element(upper.begin(),
                         upper.begin() + static_cast<std::ptrdiff_t>(upper.size() / 2),
                         upper.end());
        const double level = upper[upper.size() / 2];
        const std::vector<test::Keyed> spans = test::keyedSpans(envelope, level / 2, window);
        ASSERT_GE(spans.size(), 10u);
        // Dots and dashes told apart at two units; their medians are the speed's.
        std::vector<double> dots;
        std::vector<double> dashes;
        for (const test::Keyed& span : spans) {
            const auto length = static_cast<double>(span.off - span.on);
            (length < 2 * dot ? dots : dashes).push_back(length);
        }
        ASSERT_GE(dots.size(), 5u);
        ASSERT_GE(dashes.size(), 5u);
        const auto median = [](std::vector<double> values) {
            std::nth_element(values.begin(),
                             values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                             values.end());
            return values[values.size() / 2];
        };
        EXPECT_NEAR(median(dots), dot, 0.02 * dot);
        EXPECT_NEAR(median(dashes), 3 * dot, 0.02 * 3 * dot);
    }
}

// The copied station's hand measured on the samples: every keyed span is
// where the clip's keyed timeline puts it, and the dots' lengths have the
// weight and spread set.
TEST(StreamedClip, TheFistIsHeardAsSetAndAsTheTimelineSays)
{
    Voice voice;
    voice.frequency = 600;
    OnAirConditions conditions;
    conditions.fist = {true, 0.15, 0.2, 3.5};
    std::u16string plain;
    for (int k = 0; k < 60; ++k) {
        plain += u"5h s ";
    }
    const codec::Outcome encoded = codec::encode(plain, {});
    const MorseReading reading = readMorse(std::get<codec::Done>(encoded).result.text, {});
    StreamedClip clip(reading, {20, 20}, voice, conditions);
    const std::vector<float> mix = asFloat(streamed(clip, true));
    const Timeline timeline = clip.keyedTimeline();

    const std::vector<double> envelope = test::toneEnvelope(mix, 48000, 600, 80);
    const std::vector<test::Keyed> spans = test::keyedSpans(envelope, 0.4, 40);
    ASSERT_EQ(spans.size(), timeline.elements.size());
    const double lead = static_cast<double>(clip.layout().leadInSamples);
    std::vector<double> dots;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const SoundedElement& e = timeline.elements[k];
        // A window of 80 samples, twice, delays both crossings alike.
        EXPECT_NEAR(static_cast<double>(spans[k].on), lead + e.start * 48000, 48) << k;
        EXPECT_NEAR(static_cast<double>(spans[k].off), lead + (e.start + e.duration) * 48000, 48)
            << k;
        if (e.duration < 2.5 * 0.06) {
            dots.push_back(static_cast<double>(spans[k].off - spans[k].on) / 48000);
        }
    }
    ASSERT_GT(dots.size(), 600u);
    double mean = 0;
    for (const double d : dots) {
        mean += d;
    }
    mean /= static_cast<double>(dots.size());
    double variance = 0;
    for (const double d : dots) {
        variance += (d - mean) * (d - mean);
    }
    const double deviation = std::sqrt(variance / static_cast<double>(dots.size() - 1));
    const double ideal = 1.2 * 0.06; // a dot of 60 ms, 0.2 of a unit heavier
    EXPECT_NEAR(mean / ideal, 1, 0.02);
    EXPECT_NEAR(deviation / ideal, 0.15, 0.02);
}

// Three QRM stations with their offsets and levels drawn: each stands 50 to
// 600 Hz from the copied tone, and they send the groups drawn from the seed
// when no text is given.
TEST(StreamedClip, QrmStationsAreDrawnWithinTheirRanges)
{
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Voice voice;
        voice.frequency = 800;
        voice.band.seed = seed;
        OnAirConditions conditions;
        conditions.qrm.stations = 3;
        conditions.qrm.minLevelDb = -6;
        conditions.qrm.maxLevelDb = 0;
        const MorseReading reading = readMorse(u"·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·/·", {});
        StreamedClip clip(reading, {5, 5}, voice, conditions);
        const std::vector<float> mix = asFloat(streamed(clip, false));
        // The three strongest tones away from the copied one, each at least 15 Hz from another.
        const std::vector<double> spectrum = test::magnitudes(mix, 0, std::size_t{1} << 19);
        std::vector<double> found;
        std::vector<double> strengths;
        for (int k = 0; k < 3; ++k) {
            test::Peak best;
            for (double low = 100; low < 1500; low += 5) {
                const test::Peak p = test::strongestIn(spectrum, 48000, low, low + 5);
                const bool taken = std::any_of(found.begin(), found.end(), [&](double f) {
                    return std::abs(f - p.frequency) < 15;
                });
                if (!taken && std::abs(p.frequency - 800) > 25 && p.magnitude > best.magnitude) {
                    best = p;
                }
            }
            found.push_back(best.frequency);
            strengths.push_back(best.magnitude);
        }
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_GE(std::abs(found[k] - 800), 49.9) << found[k];
            EXPECT_LE(std::abs(found[k] - 800), 600.1) << found[k];
            // Not a side lobe of a stronger one: they are within 6 dB of one another
            // (and keyed alike, random groups all).
            EXPECT_GT(strengths[k], strengths[0] / 4) << found[k];
        }
    }
}

// Static crashes in the trailing silence of a clip: sparse, sharp bursts.
TEST(StreamedClip, StaticCrashesAreImpulsive)
{
    Voice voice;
    OnAirConditions conditions;
    conditions.qrn = {true, 300, 0};
    const MorseReading reading = readMorse(u"·/", {});
    StreamedClip clip(reading, {5, 5}, voice, conditions);
    const std::vector<float> mix = asFloat(streamed(clip, false));
    const std::vector<float> silence(mix.begin() + 20000, mix.end() - 1000);
    EXPECT_GT(test::kurtosis(silence), 20.0);
    EXPECT_GT(test::crestFactor(silence), 10.0);
}

TEST(StreamedClip, TheSameSeedGivesTheSameBand)
{
    Voice voice;
    voice.band.noise = true;
    voice.band.fading = true;
    OnAirConditions conditions;
    conditions.qrm.stations = 2;
    conditions.qrn.on = true;
    conditions.chirp.on = true;
    conditions.flutter.on = true;
    conditions.fist.on = true;
    const MorseReading reading = readMorse(u"—·—· ——·— —·—· ——·—/", {});
    const auto samplesWith = [&](std::uint64_t seed) {
        voice.band.seed = seed;
        StreamedClip clip(reading, {20, 20}, voice, conditions);
        return streamed(clip, false);
    };
    const std::vector<std::int16_t> first = samplesWith(21);
    EXPECT_EQ(first, samplesWith(21));
    EXPECT_NE(first, samplesWith(22));
}

} // namespace
} // namespace tinkvell::sound
