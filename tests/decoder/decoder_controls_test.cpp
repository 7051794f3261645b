// The sound decoder as the window drives it: the user's controls (a picked
// tone, a locked speed, the bandwidth, the squelch) and the key edges it
// hands to the sending practice, on sound from the off-air generator.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/sound_decoder.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

constexpr std::size_t kBlock = 4096;

struct Heard final {
    std::u16string text;
    std::vector<decoder::KeyEdge> edges;
    double toneHz = 0;
    double wpm = 0;
};

// Fed in blocks; `controls` set before the first.
Heard hear(const std::vector<float>& samples, int rate, const decoder::DecoderControls& controls)
{
    decoder::SoundDecoder decoder(rate);
    decoder.setControls(controls);
    Heard out;
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
        out.text += decoder.takeText();
        for (const decoder::KeyEdge& edge : decoder.takeKeyEdges()) {
            out.edges.push_back(edge);
        }
    }
    decoder.finish();
    out.text += decoder.takeText();
    for (const decoder::KeyEdge& edge : decoder.takeKeyEdges()) {
        out.edges.push_back(edge);
    }
    out.toneHz = decoder.toneHz();
    out.wpm = decoder.wpm();
    return out;
}

test::air::Station station(std::string text, double toneHz, double levelDb = 0)
{
    test::air::Station s;
    s.text = std::move(text);
    s.toneHz = toneHz;
    s.levelDb = levelDb;
    return s;
}

// Two stations 80 Hz apart, the weaker one keying first: with no pick the
// stronger is read; a pick reads the one picked, weaker or not.
TEST(DecoderControls, APickedToneIsTheOneRead)
{
    const std::string strong = test::randomGroups(60, 3);
    const std::string weak = test::randomGroups(60, 4);
    test::air::Recipe recipe;
    recipe.stations = {station(strong, 700), station(weak, 780, -6)};
    recipe.stations[1].startSeconds = 0.2;
    recipe.stations[0].startSeconds = 0.5;
    recipe.snrDb = 10;
    const std::vector<float> samples = test::air::makeSound(recipe);
    struct Row {
        double pickedHz;
        const std::string& reference;
    };
    for (const Row& row : {Row{0, strong}, Row{700, strong}, Row{780, weak}}) {
        decoder::DecoderControls controls;
        controls.pickedHz = row.pickedHz;
        const Heard heard = hear(samples, recipe.sampleRate, controls);
        EXPECT_LE(test::characterErrorRate(row.reference, heard.text), 0.04)
            << "picked " << row.pickedHz;
    }
}

// The edges handed on are where the key moved: every mark of a clean
// signal as one key-down and key-up within a fifth of a dot, at any speed.
TEST(DecoderControls, KeyEdgesAreTheMarksAsKeyed)
{
    for (const double wpm : {8.0, 20.0, 40.0}) {
        test::air::Recipe recipe;
        recipe.stations = {station(test::randomGroups(30, 5), 650)};
        recipe.stations[0].wpm = wpm;
        recipe.snrDb = 20;
        std::mt19937_64 random(recipe.seed);
        const auto keyed = test::air::keying(recipe.stations[0], random);
        const Heard heard = hear(test::air::makeSound(recipe), recipe.sampleRate, {});
        ASSERT_EQ(heard.edges.size(), 2 * keyed.size()) << wpm << " wpm";
        const double tolerance = 0.2 * 1.2 / wpm;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            const decoder::KeyEdge& down = heard.edges[2 * i];
            const decoder::KeyEdge& up = heard.edges[2 * i + 1];
            EXPECT_TRUE(down.down && !up.down) << "edge pair " << i;
            EXPECT_NEAR(static_cast<double>(down.sample) / recipe.sampleRate, keyed[i].first,
                        tolerance)
                << wpm << " wpm, mark " << i;
            EXPECT_NEAR(static_cast<double>(up.sample) / recipe.sampleRate, keyed[i].second,
                        tolerance)
                << wpm << " wpm, mark " << i;
        }
    }
}

// A locked speed is the speed read; the squelch keeps a tone under it
// silent and lets one over it through; both bandwidths read a clean tone.
TEST(DecoderControls, SpeedSquelchAndBandwidthReachTheReading)
{
    const std::string reference = test::randomGroups(40, 6);
    test::air::Recipe recipe;
    recipe.stations = {station(reference, 600)};
    recipe.snrDb = 0;
    const std::vector<float> samples = test::air::makeSound(recipe);
    using Bandwidth = decoder::DecoderControls::Bandwidth;
    struct Row {
        const char* name;
        decoder::DecoderControls controls;
        double mostCer;
        double leastCer;
    };
    const Row rows[] = {
        {"speed locked", {0, false, Bandwidth::Automatic, 20, 0}, 0.03, 0},
        {"narrow", {0, false, Bandwidth::Narrow, 0, 0}, 0.03, 0},
        {"wide", {0, false, Bandwidth::Wide, 0, 0}, 0.05, 0},
        {"squelch under the tone", {0, false, Bandwidth::Automatic, 0, 10}, 0.03, 0},
        {"squelch over the tone", {0, false, Bandwidth::Automatic, 0, 60}, 1, 1},
    };
    for (const Row& row : rows) {
        const Heard heard = hear(samples, recipe.sampleRate, row.controls);
        const double cer = test::characterErrorRate(reference, heard.text);
        EXPECT_LE(cer, row.mostCer) << row.name;
        EXPECT_GE(cer, row.leastCer) << row.name;
        if (row.controls.lockedWpm > 0) {
            EXPECT_DOUBLE_EQ(heard.wpm, row.controls.lockedWpm) << row.name;
        }
    }
}

} // namespace
