// The band mixer on samples: each station at its pitch and speed, text given
// while it runs, removed stations silent, and the noise at the level set.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_count.h"
#include "band_measures.h"
#include "sound/band_noise.h"
#include "sound/station_mixer.h"

namespace tinkvell::sound {
namespace {

constexpr int kRate = 48000;

// Mixes `seconds` in blocks of uneven sizes, as a sound server asks for them.
std::vector<float> mixFor(StationMixer& mixer, double seconds)
{
    const auto total = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(total, 0.0f);
    const std::size_t sizes[] = {240, 1024, 37, 480, 4096, 1};
    std::size_t at = 0;
    for (std::size_t k = 0; at < total; ++k) {
        const std::size_t count = std::min(sizes[k % std::size(sizes)], total - at);
        mixer.mixInto(std::span(out).subspan(at, count));
        at += count;
    }
    return out;
}

// The keyed spans of one tone, with the threshold at half the amplitude; a
// window of whole periods near 10 ms, twice, keeps out the other stations
// 200 Hz and more away.
std::vector<test::Keyed> spansOf(const std::vector<float>& mix, double pitch, double amplitude)
{
    const auto window =
        static_cast<std::size_t>(std::lround(std::round(0.01 * pitch) * kRate / pitch));
    return test::keyedSpans(test::toneEnvelope(mix, kRate, pitch, window), amplitude / 2, window);
}

TEST(StationMixer, StationsKeyAtTheirPitchAndSpeed)
{
    struct Case final {
        double pitch;
        double wpm;
        double amplitude;
    };
    const Case cases[] = {{500, 20, 0.3}, {740, 32, 0.2}, {1010, 14, 0.4}};
    StationMixer mixer(kRate);
    for (const Case& c : cases) {
        StationVoice voice;
        voice.pitchHz = c.pitch;
        voice.wpm = c.wpm;
        voice.amplitude = c.amplitude;
        const StationMixer::StationId id = mixer.add(voice);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(mixer.send(id, u"TEST"));
    }
    // Silence before, so that the envelope's window sees the first rise whole.
    std::vector<float> mix(4800, 0.0f);
    const std::vector<float> sent = mixFor(mixer, 3.0);
    mix.insert(mix.end(), sent.begin(), sent.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        // "TEST" is -, ., ..., -: two dashes, four dots; 20 ms windows blur
        // the ends equally, so lengths keep their ratio to within a window.
        const std::vector<test::Keyed> spans = spansOf(mix, c.pitch, c.amplitude);
        ASSERT_EQ(spans.size(), 6u);
        const double dot = 1.2 / c.wpm * kRate;
        const double lengths[] = {3, 1, 1, 1, 1, 3};
        for (std::size_t k = 0; k < std::size(lengths); ++k) {
            EXPECT_NEAR(static_cast<double>(spans[k].off - spans[k].on), lengths[k] * dot,
                        0.03 * dot + 10)
                << "element " << k;
        }
        // Letter gap between T and E: three units from one end to the next start.
        EXPECT_NEAR(static_cast<double>(spans[1].on - spans[0].off), 3 * dot, 0.03 * dot + 10);
    }
}

TEST(StationMixer, TextGivenWhileRunningIsSentAndHeard)
{
    StationMixer mixer(kRate);
    StationVoice voice;
    voice.wpm = 30;
    const StationMixer::StationId id = mixer.add(voice);
    const std::vector<float> quiet = mixFor(mixer, 0.5);
    EXPECT_EQ(test::meanPower(quiet), 0.0);
    EXPECT_FALSE(mixer.sending(id));

    mixer.send(id, u"E");
    EXPECT_TRUE(mixer.sending(id));
    const std::vector<float> first = mixFor(mixer, 0.5);
    const std::vector<test::Keyed> spans = spansOf(first, voice.pitchHz, voice.amplitude);
    ASSERT_EQ(spans.size(), 1u);
    // It starts as soon as it has text, not a word gap later.
    EXPECT_LT(spans[0].on, static_cast<std::size_t>(0.03 * kRate));
    EXPECT_FALSE(mixer.sending(id));
    EXPECT_EQ(mixer.heardUnits(id), 1u);

    mixer.send(id, u"5NN");
    mixFor(mixer, 2.0);
    EXPECT_EQ(mixer.heardUnits(id), 4u);
}

// A character counts as heard, and the station as done, only after its last
// element: not in the gaps between its elements.
TEST(StationMixer, ACharacterIsHeardAfterItsLastElement)
{
    StationMixer mixer(kRate);
    StationVoice voice;
    voice.wpm = 20;
    const StationMixer::StationId id = mixer.add(voice);
    mixer.send(id, u"0"); // five dashes: 5 * 3 + 4 = 19 units of 60 ms
    std::vector<float> block(240);
    double heardAt = 0;
    double doneAt = 0;
    for (int k = 1; k <= 400 && (heardAt == 0 || doneAt == 0); ++k) {
        mixer.mixInto(block);
        const double now = k * 0.005;
        if (heardAt == 0 && mixer.heardUnits(id) == 1) {
            heardAt = now;
        }
        if (doneAt == 0 && !mixer.sending(id)) {
            doneAt = now;
        }
    }
    EXPECT_GE(heardAt, 19 * 0.06);
    EXPECT_LE(heardAt, 19 * 0.06 + 0.02);
    EXPECT_GE(doneAt, 19 * 0.06);
    EXPECT_LE(doneAt, 19 * 0.06 + 0.02);
}

TEST(StationMixer, RemovedAndClearedStationsFallSilent)
{
    StationMixer mixer(kRate, 2);
    StationVoice voice;
    const StationMixer::StationId a = mixer.add(voice);
    const StationMixer::StationId b = mixer.add(voice);
    EXPECT_EQ(mixer.add(voice), 0u); // full
    mixer.send(a, u"TTTTTTTTTT");
    mixer.send(b, u"MMMMMMMMMM");
    mixFor(mixer, 0.2);
    mixer.remove(a);
    mixer.clear(b);
    mixFor(mixer, 0.5); // b ends the element it keys
    EXPECT_FALSE(mixer.sending(a));
    EXPECT_FALSE(mixer.sending(b));
    EXPECT_EQ(test::meanPower(mixFor(mixer, 0.5)), 0.0);
    EXPECT_NE(mixer.add(voice), 0u); // a's room is free again
}

TEST(StationMixer, NoiseHasTheLevelSet)
{
    StationMixer mixer(kRate);
    for (const double bandwidth : {500.0, 2400.0}) {
        SCOPED_TRACE(bandwidth);
        MixerNoise noise;
        noise.on = true;
        noise.bandwidthHz = bandwidth;
        noise.centreHz = 700;
        noise.level = 0.1;
        mixer.setNoise(noise);
        const std::vector<float> mix = mixFor(mixer, 131072.0 / kRate);
        std::vector<double> values(mix.begin(), mix.end());
        const double inBand =
            test::bandPower(values, kRate, 700 - bandwidth / 2, 700 + bandwidth / 2);
        EXPECT_NEAR(inBand, 0.01, 0.0015);
        // Little power beyond a quarter of the bandwidth outside the band.
        const double outside = test::bandPower(values, kRate, 0, 700 - bandwidth * 0.75) +
                               test::bandPower(values, kRate, 700 + bandwidth * 0.75, kRate / 2.0);
        EXPECT_LT(outside, 0.001 * 0.01 + 0.0002);
    }
    EXPECT_NEAR(noiseLevelForSnr(0.5, 0), std::sqrt(0.125), 1e-12);
}

TEST(StationMixer, TheMixBecomesSixteenBitSamples)
{
    const std::vector<float> mix = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -3.0f, 1e-5f, 0.25f};
    const std::vector<std::int16_t> expected = {0,     16384,  -16384, 32767, -32767,
                                                32767, -32767, 0,      8192};
    std::vector<std::int16_t> out(mix.size(), 99);
    toSixteenBit(mix, out);
    EXPECT_EQ(out, expected);
}

// The block path of a real-time mix: stations keying with every condition,
// text given between blocks, noise and crashes, without one allocation.
TEST(StationMixer, MixingABlockAllocatesNothing)
{
    StationMixer mixer(kRate, 12);
    std::vector<StationMixer::StationId> ids;
    for (int k = 0; k < 10; ++k) {
        StationVoice voice;
        voice.pitchHz = 400 + 50 * k;
        voice.wpm = 20 + k;
        voice.fading = true;
        voice.fist.on = true;
        voice.chirp.on = k % 2 == 0;
        voice.flutter.on = k % 3 == 0;
        voice.seed = static_cast<std::uint64_t>(k + 1);
        ids.push_back(mixer.add(voice));
        mixer.send(ids.back(), u"CQ TEST BG1ABC BG1ABC <AR>");
    }
    MixerNoise noise;
    noise.on = true;
    mixer.setNoise(noise);
    mixer.setStaticCrashes({true, 300, 0}, 0.3);
    std::vector<float> block(240, 0.0f);
    mixer.mixInto(block);
    const std::size_t before = test::allocationsSoFar();
    for (int k = 0; k < 2000; ++k) {
        mixer.mixInto(block);
    }
    EXPECT_EQ(test::allocationsSoFar(), before);
    EXPECT_TRUE(mixer.sending(ids.front()));
    // The count does see the library allocate: a new station's first text.
    mixer.remove(ids.front());
    mixer.send(mixer.add(StationVoice{}), u"QRZ? QRZ? QRZ? QRZ? QRZ? QRZ? QRZ? QRZ?");
    EXPECT_GT(test::allocationsSoFar(), before);
}

} // namespace
} // namespace tinkvell::sound
