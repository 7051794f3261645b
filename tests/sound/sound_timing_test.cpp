// Lengths of the rendered sound: standard and Farnsworth timing, the lead-in
// and the silent first and last samples, and rendering in windows.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/rendering.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

// "PARIS " as the encoder writes it with the default symbol strings.
constexpr std::u16string_view kParis = u"·——· ·— ·—· ·· ···/";

// The clip's length without its lead-in, in samples.
double timedSamples(const ClipLayout& layout)
{
    return static_cast<double>(layout.totalSamples) - static_cast<double>(layout.leadInSamples);
}

TEST(SoundTiming, ParisAtStandardSpeeds)
{
    struct Case final {
        double wpm;
        double seconds;
    };
    const std::vector<Case> cases = {{5, 12.0}, {20, 3.0}, {40, 1.5}, {60, 1.0}, {13, 60.0 / 13}};
    for (const int rate : {44100, 48000}) {
        for (const Case& c : cases) {
            const Speed speed{c.wpm, c.wpm};
            const Timeline timeline = timelineOf(kParis, codec::SymbolSet{}, speed);
            Voice voice;
            voice.sampleRate = rate;
            const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
            EXPECT_NEAR(timedSamples(layout), c.seconds * rate, 1.0)
                << c.wpm << " WPM at " << rate << " Hz";
            EXPECT_NEAR(timeline.duration, c.seconds, 1e-9) << c.wpm << " WPM";
            EXPECT_EQ(render(timeline, layout, voice).size(), layout.totalSamples);
        }
    }
}

TEST(SoundTiming, FarnsworthTotalsAndGaps)
{
    struct Case final {
        double character;
        double effective;
        double parisSeconds; // 60 / effective
    };
    const std::vector<Case> cases = {
        {20, 10, 6.0}, {18, 5, 12.0}, {25, 15, 4.0}, {60, 5, 12.0},
        {20, 20, 3.0}, {20, 30, 3.0}, // an effective speed above the character speed counts as
                                      // equal
    };
    for (const Case& c : cases) {
        const Speed speed{c.character, c.effective};
        const Timeline timeline = timelineOf(kParis, codec::SymbolSet{}, speed);
        const std::string label =
            std::to_string(c.character) + "/" + std::to_string(c.effective) + " WPM";
        EXPECT_NEAR(timeline.duration, c.parisSeconds, 1e-12) << label;
        const Voice voice;
        const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
        EXPECT_EQ(timedSamples(layout), std::round(c.parisSeconds * voice.sampleRate)) << label;

        // Elements keep the character speed: ".--." lasts 11 units.
        const double unit = 1.2 / c.character;
        ASSERT_GE(timeline.elements.size(), 5u);
        const SoundedElement& p4 = timeline.elements[3];
        EXPECT_NEAR(p4.start + p4.duration - timeline.elements[0].start, 11 * unit, 1e-12) << label;
        // Ten repetitions of "PARIS " take ten times as long.
        std::u16string ten;
        for (int i = 0; i < 10; ++i) {
            ten += kParis;
        }
        EXPECT_NEAR(timelineOf(ten, codec::SymbolSet{}, speed).duration, 10 * c.parisSeconds, 1e-9)
            << label;
    }
}

TEST(SoundTiming, SilentEndsAndLeadIn)
{
    struct Case final {
        std::u16string morse;
        double wpm;
        double edge;
    };
    const std::vector<Case> cases = {
        {u"·", 20, 0.005},       {u"—", 60, 0.005}, {std::u16string(kParis), 5, 0.005},
        {u"··· ———", 40, 0.005}, {u"·", 20, 0.0},   {u"— —", 20, 0.0},
        {u"·/", 60, 0.02}, // an edge longer than a dot is shortened to a dot
    };
    for (const int rate : {44100, 48000}) {
        for (const Case& c : cases) {
            const Speed speed{c.wpm, c.wpm};
            Voice voice;
            voice.sampleRate = rate;
            voice.edgeSeconds = c.edge;
            voice.volume = 1.0;
            const Timeline timeline = timelineOf(c.morse, codec::SymbolSet{}, speed);
            const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
            const std::vector<std::int16_t> samples = render(timeline, layout, voice);
            const std::string label = std::to_string(c.wpm) + " WPM, edge " +
                                      std::to_string(c.edge) + " s, " + std::to_string(rate) +
                                      " Hz, elements " + std::to_string(timeline.elements.size());
            ASSERT_FALSE(samples.empty()) << label;
            EXPECT_EQ(samples.front(), 0) << label;
            EXPECT_EQ(samples.back(), 0) << label;
            const double usedEdge = std::min(c.edge, 1.2 / c.wpm);
            EXPECT_GE(static_cast<double>(layout.leadInSamples), usedEdge / 2 * rate - 1e-9)
                << label;
            // Sound is there: the loudest sample is near full scale.
            int loudest = 0;
            for (const std::int16_t s : samples) {
                loudest = std::max(loudest, std::abs(static_cast<int>(s)));
            }
            EXPECT_GT(loudest, 32000) << label;
        }
    }
}

TEST(SoundTiming, NothingToHearRendersNothing)
{
    for (const std::u16string_view morse : {u"", u"/", u"A(错误)/", u"   "}) {
        const Timeline timeline = timelineOf(morse, codec::SymbolSet{}, Speed{});
        EXPECT_TRUE(timeline.elements.empty());
        EXPECT_EQ(layoutOf(timeline, timingOf(Speed{}), Voice{}).totalSamples, 0u);
    }
}

// Playback renders the clip window by window; any cut gives the same samples.
TEST(SoundTiming, WindowsGiveTheSameSamples)
{
    std::mt19937 random(14);
    for (const double wpm : {5.0, 20.0, 60.0}) {
        const Speed speed{wpm, wpm};
        Voice voice;
        voice.frequency = 733;
        const Timeline timeline = timelineOf(u"·——· ·— ·—· ·· ···/— · ··· —/", {}, speed);
        const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
        const std::vector<std::int16_t> whole = render(timeline, layout, voice);
        std::vector<std::int16_t> pieces;
        std::uniform_int_distribution<std::size_t> size(1, 5000);
        while (pieces.size() < whole.size() + 100) {
            std::vector<std::int16_t> window(size(random));
            renderInto(timeline, layout, voice, pieces.size(), window);
            pieces.insert(pieces.end(), window.begin(), window.end());
        }
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            const std::int16_t expected = n < whole.size() ? whole[n] : 0;
            ASSERT_EQ(pieces[n], expected) << "sample " << n << " at " << wpm << " WPM";
        }
    }
}

} // namespace
} // namespace tinkvell::sound
