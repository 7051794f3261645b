// Character error rates of the sound decoder on generated Morse sound, over
// 1,000 random letters and digits in groups of five per case, and its speed.
// Goals: at 20 WPM machine-sent, at most 1 % at -6 dB and 2 % at -10 dB (SNR in
// 3 kHz); clean 5 to 60 WPM and 300 to 1200 Hz at most 0.5 %; hand-sent with a
// 10 % spread at +10 dB and fading of 80 % every 10 s at 0 dB at most 3 %;
// x_realtime (seconds of sound read per second) at least 200. BM_BandReader
// reads 30 stations spread over 250-2860 Hz at once (the 多信号 list): goal
// x_realtime at least 2 (real time on at most half of one core). BM_LongestFeed
// feeds 30 characters at 20 WPM at each rate in blocks of 8,192 frames, as 听码识别 does:
// longest_feed_ms is the longest single call (the decoder's work per block
// stays in proportion to the block, so a stop is never held up long).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "decoder/band_reader.h"
#include "decoder/sound_decoder.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

constexpr std::size_t kCharacters = 1000;
constexpr std::size_t kBlock = 4096;

std::u16string decodeAll(const std::vector<float>& samples, int rate)
{
    decoder::SoundDecoder decoder(rate);
    std::u16string text;
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
        text += decoder.takeText();
    }
    decoder.finish();
    return text + decoder.takeText();
}

// DECODER_BENCH_SEED, when set, draws the text and the noise from another seed.
std::uint64_t benchSeed()
{
    const char* seed = std::getenv("DECODER_BENCH_SEED"); // NOLINT(concurrency-mt-unsafe)
    return seed != nullptr ? std::strtoull(seed, nullptr, 10) : 1;
}

void runCase(benchmark::State& state, test::SignalRecipe recipe)
{
    recipe.seed = benchSeed();
    const std::string reference = test::randomGroups(kCharacters, recipe.seed);
    recipe.parts[0].text = reference;
    const std::vector<float> samples = test::makeSignal(recipe);
    double cer = 0;
    for (auto _ : state) {
        const std::u16string text = decodeAll(samples, recipe.sampleRate);
        cer = test::characterErrorRate(reference, text);
        benchmark::DoNotOptimize(text.data());
    }
    const double seconds = static_cast<double>(samples.size()) / recipe.sampleRate;
    state.counters["cer_percent"] = cer * 100;
    state.counters["x_realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

test::SignalRecipe recipe(double wpm, double toneHz, double snrDb)
{
    test::SignalRecipe s;
    s.parts.push_back({"", {wpm, wpm}});
    s.toneHz = toneHz;
    s.snrDb = snrDb;
    return s;
}

void BM_Machine20Wpm(benchmark::State& state)
{
    runCase(state, recipe(20, 700, static_cast<double>(state.range(0))));
}
BENCHMARK(BM_Machine20Wpm)
    ->ArgName("snr_db")
    ->Arg(10)
    ->Arg(0)
    ->Arg(-6)
    ->Arg(-8)
    ->Arg(-10)
    ->Arg(-12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The error rate by speed and SNR, machine-sent at 700 Hz.
void BM_MachineBySpeed(benchmark::State& state)
{
    runCase(state,
            recipe(static_cast<double>(state.range(0)), 700, static_cast<double>(state.range(1))));
}
BENCHMARK(BM_MachineBySpeed)
    ->ArgNames({"wpm", "snr_db"})
    ->ArgsProduct({{10, 30, 40}, {0, -6, -10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Clean(benchmark::State& state)
{
    runCase(state,
            recipe(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)), 200));
}
BENCHMARK(BM_Clean)
    ->ArgNames({"wpm", "hz"})
    ->Args({5, 300})
    ->Args({5, 1200})
    ->Args({10, 500})
    ->Args({20, 300})
    ->Args({20, 700})
    ->Args({20, 1200})
    ->Args({40, 1000})
    ->Args({60, 300})
    ->Args({60, 1200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_HandSent(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, 10);
    s.spread = 0.1;
    runCase(state, s);
}
BENCHMARK(BM_HandSent)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Fading(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, static_cast<double>(state.range(0)));
    s.fadingDepth = 0.8;
    s.fadingPeriodSeconds = 10;
    runCase(state, s);
}
// Strong sound fades as well: the threshold must follow the tone down.
BENCHMARK(BM_Fading)->ArgName("snr_db")->Arg(0)->Arg(10)->Arg(20)->Iterations(1)->Unit(
    benchmark::kMillisecond);

// A tone keyed afresh at every element, its phase anew each time: the
// decoder cannot follow the carrier's phase from mark to mark.
void BM_PhasePerElement(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, static_cast<double>(state.range(0)));
    s.phasePerElement = true;
    runCase(state, s);
}
BENCHMARK(BM_PhasePerElement)
    ->ArgName("snr_db")
    ->Arg(10)
    ->Arg(0)
    ->Arg(-6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Farnsworth(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, 10);
    s.parts[0].speed.effectiveWpm = 10;
    runCase(state, s);
}
BENCHMARK(BM_Farnsworth)->Iterations(1)->Unit(benchmark::kMillisecond);

// The speed on a microphone's rate: 48 kHz, 20 WPM at +10 dB.
void BM_Speed48kHz(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, 10);
    s.sampleRate = 48000;
    runCase(state, s);
}
BENCHMARK(BM_Speed48kHz)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BandReader(benchmark::State& state)
{
    test::air::Recipe recipe;
    recipe.sampleRate = static_cast<int>(state.range(0));
    const auto stations = static_cast<std::size_t>(state.range(1));
    for (std::size_t i = 0; i < stations; ++i) {
        test::air::Station station;
        station.text = test::randomGroups(60, benchSeed() + i);
        station.toneHz = 250 + 90 * static_cast<double>(i);
        station.wpm = 15 + static_cast<double>(i % 16);
        station.levelDb = -static_cast<double>(i % 4) * 3;
        station.startSeconds = 0.5 + 0.3 * static_cast<double>(i % 5);
        recipe.stations.push_back(station);
    }
    recipe.snrDb = 10;
    recipe.seed = benchSeed();
    const std::vector<float> samples = test::air::makeSound(recipe);
    std::size_t found = 0;
    for (auto _ : state) {
        decoder::BandReader reader(recipe.sampleRate);
        for (std::size_t i = 0; i < samples.size(); i += kBlock) {
            reader.feed(
                std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
            if (i / kBlock % 16 == 0)
                found = std::max(found, reader.signalsRead().size());
        }
        reader.finish();
    }
    const double seconds = static_cast<double>(samples.size()) / recipe.sampleRate;
    state.counters["most_signals"] = static_cast<double>(found);
    state.counters["x_realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BandReader)
    ->ArgNames({"rate", "stations"})
    ->Args({8000, 30})
    ->Args({48000, 30})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_LongestFeed(benchmark::State& state)
{
    test::SignalRecipe s = recipe(20, 700, 10);
    s.sampleRate = static_cast<int>(state.range(0));
    s.parts[0].text = test::randomGroups(30, benchSeed());
    s.seed = benchSeed();
    const std::vector<float> samples = test::makeSignal(s);
    constexpr std::size_t kFrames = 8192;
    double longest = 0;
    for (auto _ : state) {
        decoder::SoundDecoder decoder(s.sampleRate);
        for (std::size_t i = 0; i < samples.size(); i += kFrames) {
            const auto start = std::chrono::steady_clock::now();
            decoder.feed(
                std::span<const float>(samples).subspan(i, std::min(kFrames, samples.size() - i)));
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
        }
        benchmark::DoNotOptimize(decoder.takeText().data());
    }
    state.counters["longest_feed_ms"] = longest;
    state.counters["seconds"] = static_cast<double>(samples.size()) / s.sampleRate;
}
BENCHMARK(BM_LongestFeed)
    ->ArgName("rate")
    ->Arg(48000)
    ->Arg(768000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
