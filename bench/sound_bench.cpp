// Rendering speed of the Morse sound: a five-minute text at 20 WPM, measured
// as seconds of sound made per second ("x_realtime", goal at least 1000).

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "codec/morse_codec.h"
#include "sound/morse_sound.h"

namespace {

using namespace tinkvell;

// Encoded random words lasting at least `seconds` at the speed.
std::u16string morseLasting(double seconds, sound::Speed speed)
{
    std::size_t length = 256;
    while (true) {
        const codec::Outcome encoded = codec::encode(bench::plainWords(length), {});
        std::u16string morse = std::get<codec::Done>(encoded).result.text;
        if (sound::timelineOf(morse, {}, speed).duration >= seconds)
            return morse;
        length *= 2;
    }
}

void BM_RenderFiveMinutes(benchmark::State& state)
{
    const sound::Speed speed{static_cast<double>(state.range(0)),
                             static_cast<double>(state.range(0))};
    const std::u16string morse = morseLasting(300, speed);
    const sound::Voice voice;
    const sound::Timeline timeline = sound::timelineOf(morse, {}, speed);
    const sound::ClipLayout layout = sound::layoutOf(timeline, sound::timingOf(speed), voice);
    for (auto _ : state) {
        std::vector<std::int16_t> samples = sound::render(timeline, layout, voice);
        benchmark::DoNotOptimize(samples.data());
    }
    const double seconds = static_cast<double>(layout.totalSamples) / voice.sampleRate;
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderFiveMinutes)->Arg(20)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond);

// Reading the text and laying out its timeline, the part done before the first sample.
void BM_TimelineFiveMinutes(benchmark::State& state)
{
    const sound::Speed speed{20, 20};
    const std::u16string morse = morseLasting(300, speed);
    for (auto _ : state) {
        sound::Timeline timeline = sound::timelineOf(morse, {}, speed);
        benchmark::DoNotOptimize(timeline.elements.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
}
BENCHMARK(BM_TimelineFiveMinutes)->Unit(benchmark::kMillisecond);

} // namespace
