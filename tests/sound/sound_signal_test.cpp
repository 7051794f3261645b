// The rendered samples measured as a listener would hear them: where each
// element switches on and off, the pitch, and how clean the edges are.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signal_analysis.h"
#include "sound/rendering.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

using test::IdealElement;

struct Rendered final {
    std::vector<std::int16_t> samples;
    ClipLayout layout;
};

Rendered renderText(std::u16string_view morse, Speed speed, const Voice& voice)
{
    const Timeline timeline = timelineOf(morse, codec::SymbolSet{}, speed);
    const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
    return {render(timeline, layout, voice), layout};
}

// Every element's envelope crosses half height within 0.5 ms of the ideal
// switching time, counted from the end of the lead-in.
TEST(SoundSignal, EdgesAtTheIdealTimes)
{
    struct Case final {
        int rate;
        double frequency; // a whole number of samples per period, for the envelope
        double characterWpm;
        double effectiveWpm;
    };
    const std::vector<Case> cases = {
        {48000, 600, 20, 20}, {48000, 800, 60, 60}, {48000, 600, 5, 5},   {44100, 441, 20, 20},
        {44100, 900, 60, 60}, {44100, 630, 13, 13}, {48000, 600, 20, 10}, {44100, 441, 30, 12},
    };
    // "PARIS PARIS " with the gaps written out for the reference walker.
    const std::u16string morse = u"·——· ·— ·—· ·· ···/·——· ·— ·—· ·· ···/";
    const std::string pattern = ".--. .- .-. .. .../.--. .- .-. .. .../";
    for (const Case& c : cases) {
        Voice voice;
        voice.sampleRate = c.rate;
        voice.frequency = c.frequency;
        voice.volume = 0.5;
        const Speed speed{c.characterWpm, c.effectiveWpm};
        const Rendered rendered = renderText(morse, speed, voice);

        const double unit = 1.2 / c.characterWpm;
        double letterGap = 3 * unit;
        double wordGap = 7 * unit;
        if (c.effectiveWpm < c.characterWpm) {
            const double ta =
                (60 * c.characterWpm - 37.2 * c.effectiveWpm) / (c.characterWpm * c.effectiveWpm);
            letterGap = 3 * ta / 19;
            wordGap = 7 * ta / 19;
        }
        const std::vector<IdealElement> ideal =
            test::idealTimeline(pattern, unit, letterGap, wordGap);

        const std::vector<double> env = test::envelope(rendered.samples, c.rate, c.frequency);
        const auto period = std::lround(c.rate / c.frequency);
        const double shift = period % 2 == 0 ? 0.5 : 0.0;
        const double half = 0.5 * 0.5 * 32767;
        const std::vector<double> on = test::crossings(env, c.rate, half, true, shift);
        const std::vector<double> off = test::crossings(env, c.rate, half, false, shift);
        const std::string label =
            std::to_string(c.characterWpm) + "/" + std::to_string(c.effectiveWpm) + " WPM, " +
            std::to_string(c.frequency) + " Hz tone at " + std::to_string(c.rate) + " Hz";
        ASSERT_EQ(on.size(), ideal.size()) << label;
        ASSERT_EQ(off.size(), ideal.size()) << label;
        const double lead = static_cast<double>(rendered.layout.leadInSamples) / c.rate;
        for (std::size_t i = 0; i < ideal.size(); ++i) {
            EXPECT_NEAR(on[i] - lead, ideal[i].on, 0.0005) << label << ", element " << i << " on";
            EXPECT_NEAR(off[i] - lead, ideal[i].off, 0.0005)
                << label << ", element " << i << " off";
        }
    }
}

TEST(SoundSignal, ToneWithinTwoHertz)
{
    for (const int rate : {44100, 48000}) {
        for (const double frequency : {300.0, 440.0, 600.0, 777.0, 1000.0, 1200.0}) {
            Voice voice;
            voice.sampleRate = rate;
            voice.frequency = frequency;
            // One dash at 5 WPM: 0.72 s; measured in its steady middle half.
            const Rendered rendered = renderText(u"—", Speed{5, 5}, voice);
            const std::size_t lead = rendered.layout.leadInSamples;
            const auto dash = static_cast<std::size_t>(0.72 * rate);
            const double measured = test::zeroCrossingFrequency(
                rendered.samples, rate, lead + dash / 4, lead + 3 * dash / 4);
            EXPECT_NEAR(measured, frequency, 2.0) << frequency << " Hz at " << rate << " Hz";
        }
    }
}

// The keying sidebands of one dot, 1 kHz either side of the tone, against the
// tone itself. Raised-cosine edges of 5 ms keep them at least 80 dB down; a
// hard-keyed dot leaves them only about 50 dB down, and the measurement must
// tell the two apart.
TEST(SoundSignal, KeyingSidebandsOfOneDot)
{
    struct Case final {
        double frequency;
        double edge;
        double offset; // Hz from the tone
        bool clean;    // at least 80 dB down
    };
    const std::vector<Case> cases = {
        {1200, 0.005, -1000, true}, {1200, 0.005, 1000, true}, {600, 0.005, 1000, true},
        {1000, 0.005, 1000, true},  {1200, 0.0, -1000, false}, {1200, 0.0, 1000, false},
        {600, 0.0, 1000, false},
    };
    for (const Case& c : cases) {
        Voice voice;
        voice.frequency = c.frequency;
        voice.edgeSeconds = c.edge;
        voice.volume = 1.0;
        const Rendered rendered = renderText(u"·", Speed{20, 20}, voice);
        const double tone = test::dftMagnitude(rendered.samples, voice.sampleRate, c.frequency);
        // The largest sideband lobe within 50 Hz of the offset, so that a
        // null of the spectrum cannot pass for a clean edge.
        const double at = c.frequency + c.offset;
        const double sideband =
            test::peakMagnitude(rendered.samples, voice.sampleRate, at - 50, at + 50, 1);
        const double down = 20 * std::log10(tone / sideband);
        const std::string label = std::to_string(c.frequency) + " Hz tone, edge " +
                                  std::to_string(c.edge) + " s, at " + std::to_string(c.offset) +
                                  " Hz: " + std::to_string(down) + " dB down";
        if (c.clean) {
            EXPECT_GE(down, 80.0) << label;
        } else {
            EXPECT_LT(down, 60.0) << label;
        }
    }
}

TEST(SoundSignal, VolumeScalesTheTone)
{
    for (const double volume : {0.1, 0.5, 1.0}) {
        Voice voice;
        voice.volume = volume;
        const Rendered rendered = renderText(u"—", Speed{20, 20}, voice);
        int loudest = 0;
        for (const std::int16_t s : rendered.samples) {
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        }
        EXPECT_NEAR(loudest, volume * 32767, 0.002 * 32767) << "volume " << volume;
    }
}

} // namespace
} // namespace tinkvell::sound
