// Rendering speed of the Morse sound: a five-minute text at 20, 40 and 60
// WPM, measured as seconds of sound made per second ("x_realtime", goal at
// least 1000), next to a plain per-sample renderer of the kind a simple text
// to Morse converter uses (a sine and, on the edges, a cosine per sample),
// with band conditions, and the streamed WAV export of a two-hour clip with
// the memory it takes (run that one alone for its peak: --benchmark_filter).

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "bench/peak_memory.h"
#include "codec/morse_codec.h"
#include "sound/rendering.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"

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

// The same clip rendered the plain way: for every sample, where it falls in
// the timeline, its raised-cosine envelope and std::sin of its time.
std::vector<std::int16_t> plainRender(const sound::Timeline& timeline,
                                      const sound::ClipLayout& layout, const sound::Voice& voice)
{
    std::vector<std::int16_t> out(layout.totalSamples);
    const double rate = voice.sampleRate;
    const double halfEdge = layout.edgeSeconds / 2;
    const double amplitude = voice.volume * 32767.0;
    std::size_t element = 0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t =
            (static_cast<double>(n) - static_cast<double>(layout.leadInSamples)) / rate;
        while (element < timeline.elements.size() && t >= timeline.elements[element].start +
                                                              timeline.elements[element].duration +
                                                              halfEdge)
            ++element;
        if (element == timeline.elements.size())
            break;
        const double a = timeline.elements[element].start;
        const double b = a + timeline.elements[element].duration;
        double envelope = 0;
        if (t >= a - halfEdge && t < a + halfEdge)
            envelope =
                0.5 - 0.5 * std::cos(std::numbers::pi * (t - (a - halfEdge)) / layout.edgeSeconds);
        else if (t >= a + halfEdge && t < b - halfEdge)
            envelope = 1;
        else if (t >= b - halfEdge)
            envelope =
                0.5 + 0.5 * std::cos(std::numbers::pi * (t - (b - halfEdge)) / layout.edgeSeconds);
        const double value =
            amplitude * envelope * std::sin(2 * std::numbers::pi * voice.frequency * t);
        out[n] = static_cast<std::int16_t>(std::lrint(value));
    }
    return out;
}

void BM_RenderFiveMinutesPlain(benchmark::State& state)
{
    const sound::Speed speed{static_cast<double>(state.range(0)),
                             static_cast<double>(state.range(0))};
    const std::u16string morse = morseLasting(300, speed);
    const sound::Voice voice;
    const sound::Timeline timeline = sound::timelineOf(morse, {}, speed);
    const sound::ClipLayout layout = sound::layoutOf(timeline, sound::timingOf(speed), voice);
    for (auto _ : state) {
        std::vector<std::int16_t> samples = plainRender(timeline, layout, voice);
        benchmark::DoNotOptimize(samples.data());
    }
    const double seconds = static_cast<double>(layout.totalSamples) / voice.sampleRate;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderFiveMinutesPlain)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// With noise (500 Hz wide) and fading on.
void BM_RenderFiveMinutesBand(benchmark::State& state)
{
    const sound::Speed speed{20, 20};
    const std::u16string morse = morseLasting(300, speed);
    sound::Voice voice;
    voice.band.noise = true;
    voice.band.fading = true;
    const sound::Timeline timeline = sound::timelineOf(morse, {}, speed);
    const sound::ClipLayout layout = sound::layoutOf(timeline, sound::timingOf(speed), voice);
    for (auto _ : state) {
        std::vector<std::int16_t> samples = sound::render(timeline, layout, voice);
        benchmark::DoNotOptimize(samples.data());
    }
    const double seconds = static_cast<double>(layout.totalSamples) / voice.sampleRate;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderFiveMinutesBand)->Unit(benchmark::kMillisecond);

// A two-hour clip made into a WAV file block by block (the bytes dropped, as
// if written): its speed, and how far the process's peak memory rose above
// what the text and its timeline took ("peak_growth_MB", goal at most 16).
void BM_ExportTwoHoursInBlocks(benchmark::State& state)
{
    const sound::Speed speed{20, 20};
    const std::u16string morse = morseLasting(7200, speed);
    const sound::Voice voice;
    const sound::Timeline timeline = sound::timelineOf(morse, {}, speed);
    const sound::ClipLayout layout = sound::layoutOf(timeline, sound::timingOf(speed), voice);
    const double before = bench::peakResidentBytes();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const sound::WavWriting result =
            sound::writeWavBlocks(timeline, layout, voice, [&](std::span<const std::uint8_t> b) {
                bytes += b.size();
                benchmark::DoNotOptimize(b.data());
                return true;
            });
        benchmark::DoNotOptimize(result);
    }
    const double seconds = static_cast<double>(layout.totalSamples) / voice.sampleRate;
    state.counters["audio_s"] = seconds;
    state.counters["file_MB"] = static_cast<double>(sound::wavFileBytes(layout.totalSamples)) / 1e6;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_growth_MB"] = (bench::peakResidentBytes() - before) / 1e6;
}
BENCHMARK(BM_ExportTwoHoursInBlocks)->Unit(benchmark::kMillisecond);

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
