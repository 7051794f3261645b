// 模拟比赛's band in real time: ten callers keying at once with every band
// condition on (QRM, band noise and static crashes, fading, flutter, poor
// fists), mixed in the 10 ms blocks the sound server asks for. The goal is at
// most 5 % of one core: "cpu_per_audio_second" at most 0.05.

#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "contest/air_mix.h"

namespace {

using tinkvell::contest::AirMix;
using tinkvell::contest::Transmission;

constexpr int kRate = 48'000;
constexpr std::size_t kBlock = 480;
constexpr int kCallers = 10;

void BM_ContestAirTenCallersEveryCondition(benchmark::State& state)
{
    AirMix mix({.toneHz = 600, .qrm = true, .qrn = true, .qsb = true, .flutter = true, .seed = 5});
    for (int k = 0; k < kCallers; ++k) {
        Transmission sent;
        sent.station = k + 1;
        sent.voice.pitchHz = 350 + 55.0 * k;
        sent.voice.wpm = 20 + k;
        sent.voice.level = 0.3 + 0.07 * k;
        sent.voice.fadingDepth = 0.6;
        sent.voice.fadingPeriodS = 4 + k;
        sent.voice.fist = k % 4 == 0 ? 0.3 : 0.05;
        sent.voice.lids = k % 4 == 0;
        // Enough to key for as long as the benchmark runs.
        for (int round = 0; round < 400; ++round) {
            sent.text += "BG" + std::to_string(k) + "ABC 5NN " + std::to_string(100 + round) + ' ';
        }
        mix.transmit(sent);
    }
    std::vector<float> block(kBlock);
    std::size_t samples = 0;
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0F);
        mix.mixInto(block);
        benchmark::DoNotOptimize(block.data());
        samples += kBlock;
    }
    // Seconds of work per second of sound: the share of one core it takes in real time.
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(static_cast<double>(samples) / kRate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContestAirTenCallersEveryCondition);

} // namespace
