// Band conditions measured on the rendered samples: the noise's level against
// the tone in its bandwidth, the depth and period of fading, the rise time of
// the keying edges, and that with everything off the clean sound is exactly
// what it always was.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signal_analysis.h"
#include "sound/morse_sound.h"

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

} // namespace
} // namespace tinkvell::sound
