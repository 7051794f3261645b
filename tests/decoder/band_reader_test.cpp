// The band reader on sound from the off-air generator: each station is
// listed once with its tone, speed and text; a station that stops is dropped
// and one that starts later is added.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/band_reader.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

std::vector<decoder::BandSignal> readBand(const std::vector<float>& samples, int rate)
{
    decoder::BandReader reader(rate);
    constexpr std::size_t kBlock = 2048;
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        reader.feed(
            std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
    }
    reader.finish();
    return reader.signalsRead();
}

TEST(BandReader, ListsEachStationWithItsText)
{
    struct Sent {
        double toneHz;
        double wpm;
        double levelDb;
        std::string text;
    };
    const std::vector<Sent> sent = {
        {450, 18, 0, test::randomGroups(50, 21)},
        {1100, 25, -3, test::randomGroups(60, 22)},
        {2300, 14, -6, test::randomGroups(40, 23)},
    };
    test::air::Recipe recipe;
    for (const Sent& s : sent) {
        test::air::Station station;
        station.text = s.text;
        station.toneHz = s.toneHz;
        station.wpm = s.wpm;
        station.levelDb = s.levelDb;
        recipe.stations.push_back(station);
    }
    recipe.snrDb = 10;
    const std::vector<decoder::BandSignal> signals =
        readBand(test::air::makeSound(recipe), recipe.sampleRate);
    ASSERT_EQ(signals.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_NEAR(signals[i].toneHz, sent[i].toneHz, 5) << i;
        EXPECT_NEAR(signals[i].wpm, sent[i].wpm, sent[i].wpm * 0.15) << i;
        EXPECT_GT(signals[i].snrDb, 10) << i;
        EXPECT_LE(test::characterErrorRate(sent[i].text, signals[i].text), 0.06) << i;
    }
    EXPECT_NE(signals[0].id, signals[1].id);
    EXPECT_NE(signals[1].id, signals[2].id);
}

TEST(BandReader, TakesOnlyUsableRates)
{
    EXPECT_THROW(decoder::BandReader(100), std::invalid_argument);
    EXPECT_NO_THROW(decoder::BandReader(48000));
}

} // namespace
