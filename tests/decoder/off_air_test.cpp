// The sound decoder on signals as they come off the air, from the tests' own
// generator: a tone that drifts, a station that changes its tone or gives
// way to another after a pause, a weaker neighbour, hand-sent timing, and
// the first characters of a weak signal.
// The limits lie about twice above the worst of the baseline's seeds
// (bench/decoder_baseline.tsv), on shorter texts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/sound_decoder.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

constexpr std::size_t kBlock = 1024;

struct Heard final {
    std::u16string text;
    double refoundSeconds = -1; // when the tone was first read within 10 Hz of `newToneHz`
};

Heard hear(const test::air::Recipe& recipe, double changeSeconds = 0, double newToneHz = 0)
{
    const std::vector<float> samples = test::air::makeSound(recipe);
    decoder::SoundDecoder decoder(recipe.sampleRate);
    Heard out;
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
        out.text += decoder.takeText();
        const double now = static_cast<double>(i + kBlock) / recipe.sampleRate;
        if (newToneHz > 0 && out.refoundSeconds < 0 && now > changeSeconds &&
            std::abs(decoder.toneHz() - newToneHz) < 10) {
            out.refoundSeconds = now - changeSeconds;
        }
    }
    decoder.finish();
    out.text += decoder.takeText();
    return out;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

test::air::Station station(std::string text, double toneHz, double wpm = 20)
{
    test::air::Station s;
    s.text = std::move(text);
    s.toneHz = toneHz;
    s.wpm = wpm;
    return s;
}

// A drift of 30 or 50 Hz a minute, up and back, over three minutes.
TEST(OffAir, FollowsADriftingTone)
{
    struct Row {
        double hzPerMinute;
        double snrDb;
        double mostCer;
    };
    const Row rows[] = {{30, 10, 0.01}, {50, 10, 0.01}, {30, 0, 0.01}, {50, 0, 0.015}};
    for (const Row& row : rows) {
        const std::string reference = test::randomGroups(250, 31);
        test::air::Recipe recipe;
        recipe.stations = {station(reference, 650)};
        recipe.stations[0].driftHzPerSecond = row.hzPerMinute / 60;
        recipe.stations[0].driftSpanHz = row.hzPerMinute;
        recipe.snrDb = row.snrDb;
        const Heard heard = hear(recipe);
        EXPECT_LE(test::characterErrorRate(reference, heard.text), row.mostCer)
            << row.hzPerMinute << " Hz a minute at " << row.snrDb << " dB: " << narrow(heard.text);
    }
}

// Half the text at 650 Hz, then the rest from another station: at 720 Hz
// straight after, or at 900 Hz and another speed after a pause. The new
// one is found within two seconds and read.
TEST(OffAir, FindsTheSignalAgainAfterAStationChange)
{
    struct Row {
        double secondHz;
        double secondWpm;
        double pauseSeconds;
    };
    for (const Row& row : {Row{720, 20, 0}, Row{900, 26, 3}}) {
        const std::string first = test::randomGroups(100, 41);
        const std::string second = test::randomGroups(100, 42);
        test::air::Recipe recipe;
        recipe.stations = {station(first, 650)};
        recipe.snrDb = 10;
        const double change = test::air::keyedEnd(recipe) + 7 * 1.2 / 20 + row.pauseSeconds;
        recipe.stations.push_back(station(second, row.secondHz, row.secondWpm));
        recipe.stations[1].startSeconds = change;
        const Heard heard = hear(recipe, change, row.secondHz);
        // The new station's text, as the last characters read.
        const std::u16string all = test::comparable(heard.text);
        const std::u16string tail = all.substr(all.size() - std::min(all.size(), second.size()));
        EXPECT_LE(test::characterErrorRate(second, tail), 0.02)
            << row.secondHz << " Hz: " << narrow(heard.text);
        EXPECT_LE(test::characterErrorRate(first + " " + second, heard.text), 0.04)
            << row.secondHz << " Hz: " << narrow(heard.text);
        EXPECT_GE(heard.refoundSeconds, 0) << row.secondHz << " Hz never found";
        EXPECT_LE(heard.refoundSeconds, 2) << row.secondHz << " Hz";
    }
}

// A hand that stretches every element and gap by a fifth or by three tenths
// (standard deviation) at +10 dB: its shortest dots and gaps must not slip
// under the threshold, nor its uneven elements tear the speed away (to a
// third of the dot, where every dot reads as a dash). At three tenths about
// one dash in fifteen is shorter than the longest dots of a hand that
// spread: no reading can be far better than a fifth of the characters
// wrong.
TEST(OffAir, ReadsAnUnevenHand)
{
    struct Row {
        double spread;
        double mostCer;
    };
    for (const Row& row : {Row{0.2, 0.07}, Row{0.3, 0.45}}) {
        for (const std::uint64_t seed : {1U, 2U, 3U}) {
            const std::string reference = test::randomGroups(300, seed);
            test::air::Recipe recipe;
            recipe.stations = {station(reference, 700)};
            recipe.stations[0].spread = row.spread;
            recipe.snrDb = 10;
            recipe.seed = seed;
            const Heard heard = hear(recipe);
            EXPECT_LE(test::characterErrorRate(reference, heard.text), row.mostCer)
                << "spread " << row.spread << ", seed " << seed << ": " << narrow(heard.text);
        }
    }
}

// At -6 dB the reader may wander off the speed in the first seconds, while
// the levels settle (seed 2 read its first characters at a third of the
// speed): the opening is read again once the speed has settled, and its
// first characters come out as well as the rest.
TEST(OffAir, ReadsTheOpeningOfAWeakSignalAgain)
{
    for (const std::uint64_t seed : {1U, 2U, 3U, 4U}) {
        const std::string reference = test::randomGroups(100, seed);
        test::air::Recipe recipe;
        recipe.stations = {station(reference, 700)};
        recipe.snrDb = -6;
        recipe.seed = seed;
        const Heard heard = hear(recipe);
        EXPECT_LE(test::firstCharactersErrorRate(reference, heard.text, 50), 0.04)
            << "seed " << seed << ": " << narrow(heard.text);
    }
}

// At -12 dB noise lays long runs of marks that fit a signal such as <SOS>
// better than any letter; none is sent, and hardly one may be read.
TEST(OffAir, ReadsNoSignalsOutOfNoise)
{
    for (const std::uint64_t seed : {2U, 7U}) {
        const std::string reference = test::randomGroups(400, seed);
        test::air::Recipe recipe;
        recipe.stations = {station(reference, 700)};
        recipe.snrDb = -12;
        recipe.seed = seed;
        const Heard heard = hear(recipe);
        EXPECT_LE(std::count(heard.text.begin(), heard.text.end(), u'<'), 1)
            << "seed " << seed << ": " << narrow(heard.text);
    }
}

} // namespace
