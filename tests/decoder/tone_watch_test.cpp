// The tone watch on small signals: a tone that came on elsewhere is found
// once it has filled the second watched, the tone being read is no other,
// and noise alone, a tone still strong where it was or one that has gone
// quiet again finds nothing.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/tone_watch.h"

namespace {

using tinkvell::decoder::ToneWatchTuning;
using tinkvell::decoder::internal::ToneWatch;

constexpr int kRate = 8000;
constexpr std::size_t kBlock = 1024;

// Steady tones of the given (Hz, amplitude) for `seconds`, in noise.
std::vector<float> tones(const std::vector<std::pair<double, double>>& parts, double seconds,
                         double noise = 0.01)
{
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0, noise);
    std::vector<float> sound(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        double x = gauss(random);
        for (const auto& [hz, amplitude] : parts) {
            x += amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
        }
        sound[i] = static_cast<float>(x);
    }
    return sound;
}

// What the watch says after hearing `sound`, asked after every block.
std::vector<double> watchAll(const std::vector<float>& sound, double readingHz)
{
    ToneWatch watch(kRate, kBlock, ToneWatchTuning{});
    std::vector<double> said;
    for (std::size_t at = 0; at + kBlock <= sound.size(); at += kBlock) {
        watch.addBlock(std::span<const float>(sound).subspan(at, kBlock));
        said.push_back(watch.elsewhere(readingHz));
    }
    return said;
}

TEST(ToneWatch, FindsAToneThatCameOnElsewhere)
{
    const std::vector<double> said = watchAll(tones({{720, 0.05}}, 2), 650);
    const double blocksPerSecond = static_cast<double>(kRate) / kBlock;
    for (std::size_t b = 0; b < said.size(); ++b) {
        if (static_cast<double>(b + 1) < blocksPerSecond - 0.5) {
            EXPECT_EQ(said[b], 0) << "before a second was watched, block " << b;
        } else {
            EXPECT_NEAR(said[b], 720, 4) << "block " << b;
        }
    }
}

// A station that stopped just after the one being read: its last characters
// fill the start of the second watched, but it keys no more, and what is left
// of it is no signal to read.
TEST(ToneWatch, FindsNothingOfAToneThatHasGoneQuietAgain)
{
    std::vector<float> sound = tones({{720, 0.05}}, 0.5);
    const std::vector<float> after = tones({}, 1.5);
    sound.insert(sound.end(), after.begin(), after.end());
    const std::vector<double> said = watchAll(sound, 650);
    for (std::size_t b = 0; b < said.size(); ++b) {
        EXPECT_EQ(said[b], 0) << "block " << b;
    }
}

TEST(ToneWatch, FindsNothingElsewhereWhereThereIsNothingElse)
{
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> parts;
        double readingHz;
    };
    const Row rows[] = {
        {"the tone being read", {{650, 0.05}}, 650},
        {"near the tone being read", {{656, 0.05}}, 650},
        {"noise alone", {}, 650},
        {"the tone read still there beside a stronger one", {{650, 0.03}, {900, 0.05}}, 650},
    };
    for (const Row& row : rows) {
        for (const double said : watchAll(tones(row.parts, 2), row.readingHz)) {
            EXPECT_EQ(said, 0) << row.name;
        }
    }
}

} // namespace
