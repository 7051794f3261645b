// The sound decoder on generated Morse sound: speeds, tones, rates, noise,
// hand-sent timing, Farnsworth spacing, a speed change, fading, a given tone
// beside a stronger carrier, and what it reports along the way. The error
// rates allowed here lie above the benchmark's figures, so that no seed is
// unlucky enough to fail.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/sound_decoder.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

struct Decoded final {
    std::u16string text;
    double toneHz = 0;
    double wpm = 0;
};

Decoded decodeSignal(const std::vector<float>& samples, int rate, std::size_t block = 4096,
                     decoder::DecoderOptions options = {})
{
    decoder::SoundDecoder decoder(rate, options);
    Decoded out;
    for (std::size_t i = 0; i < samples.size(); i += block) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(block, samples.size() - i)));
        out.text += decoder.takeText();
    }
    decoder.finish();
    out.text += decoder.takeText();
    out.toneHz = decoder.toneHz();
    out.wpm = decoder.wpm();
    return out;
}

struct Case {
    const char* name;
    double wpm;
    double effectiveWpm;
    double toneHz;
    int rate;
    double snrDb;
    double spread;
    double fadingDepth;
    std::size_t characters;
    double maxCer;
};

TEST(SoundDecoder, ReadsGeneratedSound)
{
    const Case cases[] = {
        {"clean 5 WPM 300 Hz", 5, 5, 300, 8000, 200, 0, 0, 25, 0},
        {"clean 20 WPM 700 Hz", 20, 20, 700, 8000, 200, 0, 0, 100, 0},
        {"clean 35 WPM 950 Hz 11025 Hz", 35, 35, 950, 11025, 200, 0, 0, 100, 0},
        {"clean 60 WPM 1200 Hz 48 kHz", 60, 60, 1200, 48000, 200, 0, 0, 100, 0},
        // Above 96 kHz the tone is placed on the sound averaged down.
        {"20 WPM 733 Hz at +10 dB 176.4 kHz", 20, 20, 733, 176400, 10, 0, 0, 25, 0},
        {"20 WPM 733 Hz at +10 dB 768 kHz", 20, 20, 733, 768000, 10, 0, 0, 25, 0},
        {"Farnsworth 18/8", 18, 8, 600, 8000, 20, 0, 0, 60, 0.02},
        {"20 WPM at -6 dB", 20, 20, 650, 8000, -6, 0, 0, 150, 0.03},
        {"hand-sent 10 % at +10 dB", 20, 20, 800, 8000, 10, 0.1, 0, 150, 0.03},
        {"fading 50 % at +6 dB", 20, 20, 700, 8000, 6, 0, 0.5, 150, 0.02},
        // The keying sidebands 8 Hz either side of the carrier are no tone.
        {"20 WPM at +10 dB, carrier not sideband", 20, 20, 700, 8000, 10, 0, 0, 150, 0.01},
        // Far under the noise: the first seconds may be misread while the
        // speed and the levels settle.
        {"20 WPM at -10 dB", 20, 20, 650, 8000, -10, 0, 0, 300, 0.06},
        {"fading 80 % every 10 s at 0 dB", 20, 20, 700, 8000, 0, 0, 0.8, 200, 0.10},
        // Its troughs 14 dB under the noise: the threshold must follow the
        // fade down into them and up again.
        {"fading 80 % every 10 s at -3.6 dB", 20, 20, 700, 8000, -3.6, 0, 0.8, 200, 0.25},
        // Far above the noise, the threshold must sink with the tone: a
        // strong fading tone reads no worse than a weaker one.
        {"fading 80 % every 10 s at +10 dB", 20, 20, 700, 8000, 10, 0, 0.8, 200, 0.03},
        {"fading 80 % every 10 s at +20 dB", 20, 20, 700, 8000, 20, 0, 0.8, 200, 0.02},
    };
    for (const Case& c : cases) {
        test::SignalRecipe recipe;
        const std::string reference = test::randomGroups(c.characters, 11);
        recipe.parts.push_back({reference, {c.wpm, c.effectiveWpm}});
        recipe.toneHz = c.toneHz;
        recipe.sampleRate = c.rate;
        recipe.snrDb = c.snrDb;
        recipe.spread = c.spread;
        recipe.fadingDepth = c.fadingDepth;
        recipe.seed = 5;
        const Decoded decoded = decodeSignal(test::makeSignal(recipe), c.rate);
        EXPECT_LE(test::characterErrorRate(reference, decoded.text), c.maxCer)
            << c.name << "\n  sent: " << reference << "\n  read: " << narrow(decoded.text);
        EXPECT_NEAR(decoded.toneHz, c.toneHz, 3) << c.name;
        EXPECT_NEAR(decoded.wpm, c.wpm, c.wpm * 0.1) << c.name;
    }
}

TEST(SoundDecoder, FollowsASpeedChangeInMidText)
{
    test::SignalRecipe recipe;
    const std::string slow = test::randomGroups(40, 3);
    const std::string fast = test::randomGroups(40, 4);
    std::string both = slow;
    both.append(1, ' ');
    recipe.parts.push_back({both, {15, 15}});
    recipe.parts.push_back({fast, {30, 30}});
    both.append(fast);
    recipe.snrDb = 15;
    const Decoded decoded = decodeSignal(test::makeSignal(recipe), recipe.sampleRate);
    // The few characters sent while the speed changes may be misread.
    EXPECT_LE(test::characterErrorRate(both, decoded.text), 0.08) << narrow(decoded.text);
    EXPECT_NEAR(decoded.wpm, 30, 3);
}

// Far under the noise the speed is held to the clock the characters start
// on; when the sender speeds up, the marks must take it back at once.
TEST(SoundDecoder, FollowsASpeedChangeUnderTheNoise)
{
    test::SignalRecipe recipe;
    const std::string reference = test::randomGroups(300, 3);
    const std::string before = reference.substr(0, reference.size() / 2);
    recipe.parts.push_back({before, {20, 20}});
    recipe.parts.push_back({" " + reference.substr(reference.size() / 2), {28, 28}});
    recipe.snrDb = -6;
    recipe.seed = 5;
    const Decoded decoded = decodeSignal(test::makeSignal(recipe), recipe.sampleRate);
    EXPECT_LE(test::characterErrorRate(reference, decoded.text), 0.05) << narrow(decoded.text);
    EXPECT_NEAR(decoded.wpm, 28, 2);
}

// A steady carrier twice as strong as the Morse is what the tone finder
// takes; given the Morse tone, the decoder reads past the carrier.
TEST(SoundDecoder, ListensToAGivenTone)
{
    test::SignalRecipe recipe;
    const std::string reference = test::randomGroups(40, 8);
    recipe.parts.push_back({reference, {20, 20}});
    recipe.toneHz = 500;
    recipe.interferenceHz = 900;
    recipe.interferenceLevel = 2;
    recipe.snrDb = 20;
    const std::vector<float> samples = test::makeSignal(recipe);
    EXPECT_NEAR(decodeSignal(samples, recipe.sampleRate).toneHz, 900, 3);
    decoder::DecoderOptions options;
    options.toneHz = 500;
    const Decoded decoded = decodeSignal(samples, recipe.sampleRate, 4096, options);
    EXPECT_DOUBLE_EQ(decoded.toneHz, 500);
    EXPECT_LE(test::characterErrorRate(reference, decoded.text), 0.03) << narrow(decoded.text);
}

// A tone keyed afresh at every element starts each mark at a phase of its
// own: read in phase with the marks before, half of them would vanish.
TEST(SoundDecoder, ReadsAToneWhosePhaseStartsAnewAtEveryElement)
{
    const std::string reference = test::randomGroups(150, 13);
    for (const double snrDb : {200.0, 10.0, 0.0}) {
        test::SignalRecipe recipe;
        recipe.parts.push_back({reference, {20, 20}});
        recipe.toneHz = 750;
        recipe.snrDb = snrDb;
        recipe.phasePerElement = true;
        const Decoded decoded = decodeSignal(test::makeSignal(recipe), recipe.sampleRate);
        EXPECT_LE(test::characterErrorRate(reference, decoded.text), snrDb > 100 ? 0 : 0.01)
            << snrDb << " dB: " << narrow(decoded.text);
    }
}

TEST(SoundDecoder, FindsAToneThatStartsLate)
{
    test::SignalRecipe recipe;
    const std::string reference = test::randomGroups(30, 9);
    recipe.parts.push_back({reference, {25, 25}});
    recipe.toneHz = 1000;
    recipe.snrDb = 0;
    recipe.leadSeconds = 9; // noise alone, longer than the tone search keeps
    const Decoded decoded = decodeSignal(test::makeSignal(recipe), recipe.sampleRate);
    EXPECT_LE(test::characterErrorRate(reference, decoded.text), 0.04) << narrow(decoded.text);
}

TEST(SoundDecoder, NoiseAloneReadsAsNothing)
{
    test::SignalRecipe recipe;
    recipe.parts.push_back({"", {20, 20}});
    recipe.snrDb = -3;
    recipe.tailSeconds = 12;
    const Decoded decoded = decodeSignal(test::makeSignal(recipe), recipe.sampleRate);
    EXPECT_EQ(decoded.text, u"");
    EXPECT_EQ(decoded.toneHz, 0);
    EXPECT_EQ(decoded.wpm, 0);
}

// The same sound cut into different blocks reads the same, and the text
// comes out while the sound is still coming in.
TEST(SoundDecoder, StreamsTheSameWhateverTheBlocks)
{
    test::SignalRecipe recipe;
    const std::string reference = test::randomGroups(40, 12);
    recipe.parts.push_back({reference, {22, 22}});
    recipe.snrDb = 0;
    const std::vector<float> samples = test::makeSignal(recipe);
    const std::u16string whole = decodeSignal(samples, recipe.sampleRate, samples.size()).text;
    for (std::size_t block : {std::size_t{1}, std::size_t{37}, std::size_t{1000}}) {
        EXPECT_EQ(decodeSignal(samples, recipe.sampleRate, block).text, whole) << block;
    }
    decoder::SoundDecoder decoder(recipe.sampleRate);
    decoder.feed(samples);
    const std::u16string before = decoder.takeText();
    EXPECT_GE(test::comparable(before).size() + 1, test::comparable(whole).size())
        << "all but the last character before the end of the input";
}

// The tuning in the options reaches the stages: the defaults given read as
// no options do, and weak sound read without weighing characters on the
// envelope (no sound counts as weak) reads far worse.
TEST(SoundDecoder, TakesItsTuningFromTheOptions)
{
    test::SignalRecipe recipe;
    const std::string reference = test::randomGroups(200, 13);
    recipe.parts.push_back({reference, {20, 20}});
    recipe.toneHz = 650;
    recipe.snrDb = -10;
    const std::vector<float> samples = test::makeSignal(recipe);
    const std::u16string plain = decodeSignal(samples, recipe.sampleRate).text;
    decoder::DecoderOptions defaults;
    defaults.tuning = decoder::DecoderTuning{};
    EXPECT_EQ(decodeSignal(samples, recipe.sampleRate, 4096, defaults).text, plain);
    decoder::DecoderOptions neverWeak;
    neverWeak.tuning.level.weakBelow = 0;
    const double tuned = test::characterErrorRate(
        reference, decodeSignal(samples, recipe.sampleRate, 4096, neverWeak).text);
    const double cer = test::characterErrorRate(reference, plain);
    EXPECT_LE(cer, 0.06);
    EXPECT_GT(tuned, 2 * cer + 0.02) << "read as measured, the noise splits and joins marks";
}

TEST(SoundDecoder, ReportsLevelAndSpectrum)
{
    test::SignalRecipe recipe;
    recipe.parts.push_back({"t", {5, 5}}); // one dash of 0.72 s
    recipe.toneHz = 800;
    recipe.leadSeconds = 0.2;
    recipe.tailSeconds = 0;
    std::vector<float> samples = test::makeSignal(recipe);
    samples.resize(static_cast<std::size_t>(0.7 * recipe.sampleRate)); // stop inside the dash
    decoder::SoundDecoder decoder(recipe.sampleRate);
    EXPECT_EQ(decoder.levelDb(), -120);
    decoder.feed(samples);
    const double rmsDb = 20 * std::log10(test::kAmplitude / std::sqrt(2.0));
    EXPECT_NEAR(decoder.levelDb(), rmsDb, 0.5);
    EXPECT_EQ(decoder.samplesFed(), samples.size());
    const decoder::SpectrumView view = decoder.spectrum(600, 1000, 41);
    ASSERT_EQ(view.levelsDb.size(), 41U);
    const auto peak = std::max_element(view.levelsDb.begin(), view.levelsDb.end());
    EXPECT_EQ(peak - view.levelsDb.begin(), 20) << "the peak at 800 Hz";
    EXPECT_NEAR(*peak, 20 * std::log10(test::kAmplitude), 2)
        << "a sine's level in dB of full scale";
    EXPECT_LT(view.levelsDb.front(), *peak - 40);
}

TEST(SoundDecoder, TakesOnlyUsableRatesAndAnySamples)
{
    EXPECT_THROW(decoder::SoundDecoder(1000), std::invalid_argument);
    EXPECT_THROW(decoder::SoundDecoder(0), std::invalid_argument);
    EXPECT_NO_THROW((decoder::SoundDecoder(decoder::kMinSampleRate)));
    decoder::SoundDecoder decoder(8000);
    const std::vector<float> odd = {NAN, INFINITY, -INFINITY, 1e30F, -1e30F, 0.5F};
    for (int i = 0; i < 10000; ++i) {
        decoder.feed(odd);
    }
    decoder.finish();
    EXPECT_LE(decoder.levelDb(), 0);
}

} // namespace
