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
#include "sound/station_mixer.h"
#include "sound/streamed_clip.h"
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

// A rag-chew as it goes on the air, over and over, encoded for the sound
// library: at least `seconds` long at the speed.
sound::MorseReading qsoLasting(double seconds, sound::Speed speed)
{
    static constexpr std::u16string_view kQso =
        u"cq cq cq de bg1abc bg1abc k bg1abc de w1aw w1aw k w1aw de bg1abc ge om tnx fer call "
        u"ur rst 599 599 name li li qth beijing beijing hw cpy w1aw de bg1abc k bg1abc de w1aw "
        u"r fb li tnx fer rpt ur rst 579 579 name john john qth boston rig ic7300 pwr 100w ant "
        u"dipole wx sunny temp 20c hw bg1abc de w1aw k w1aw de bg1abc r tnx john fb 73 es gl "
        u"w1aw de bg1abc sk ";
    std::u16string plain;
    while (true) {
        plain += kQso;
        const codec::Outcome encoded = codec::encode(plain, {});
        const std::u16string& morse = std::get<codec::Done>(encoded).result.text;
        sound::MorseReading reading = sound::readMorse(morse, {});
        if (sound::timelineOf(reading, sound::timingOf(speed)).duration >= seconds)
            return reading;
    }
}

// Every band condition on: noise (500 Hz), fading, three QRM stations, static
// crashes, chirp, flutter and a fist.
sound::OnAirConditions everyCondition(sound::Voice& voice)
{
    voice.band.noise = true;
    voice.band.snrDb = 6;
    voice.band.fading = true;
    sound::OnAirConditions conditions;
    conditions.qrm.stations = 3;
    conditions.qrn.on = true;
    conditions.qrn.crashesPerMinute = 60;
    conditions.chirp.on = true;
    conditions.flutter.on = true;
    conditions.fist.on = true;
    return conditions;
}

// A ten-minute QSO streamed block by block (100 ms at a time, as a player asks
// for it) with every band condition on (goal: the whole clip within 1 s on one
// core, x_realtime at least 600), next to the same clip with every new
// condition off (noise and fading only, rendered as renderInto() renders).
void BM_StreamTenMinuteQso(benchmark::State& state)
{
    const bool onAir = state.range(0) != 0;
    const sound::Speed speed{20, 20};
    const sound::MorseReading reading = qsoLasting(600, speed);
    sound::Voice voice;
    sound::OnAirConditions conditions = everyCondition(voice);
    if (!onAir)
        conditions = {};
    std::vector<std::int16_t> block(4800);
    std::size_t total = 0;
    for (auto _ : state) {
        sound::StreamedClip clip(reading, speed, voice, conditions);
        total = clip.layout().totalSamples;
        for (std::size_t at = 0; at < total; at += block.size()) {
            clip.renderInto(at, block);
            benchmark::DoNotOptimize(block.data());
        }
    }
    const double seconds = static_cast<double>(total) / voice.sampleRate;
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StreamTenMinuteQso)->ArgName("on_air")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// From the read text of the ten-minute QSO to its first 5 ms of samples with
// every condition on: what a player waits for before the clip starts.
void BM_StreamFirstBlock(benchmark::State& state)
{
    const sound::Speed speed{20, 20};
    const sound::MorseReading reading = qsoLasting(600, speed);
    sound::Voice voice;
    const sound::OnAirConditions conditions = everyCondition(voice);
    std::vector<std::int16_t> block(240);
    for (auto _ : state) {
        sound::StreamedClip clip(reading, speed, voice, conditions);
        clip.renderInto(0, block);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_StreamFirstBlock)->Unit(benchmark::kMillisecond);

// How far the peak memory rises while a QSO of 10 or 60 minutes is streamed
// with every condition on, beyond what its read text takes
// ("peak_growth_MB", goal: the same for both, well under 1 MB). Run each
// alone with --benchmark_filter, as the peak never falls.
void BM_StreamQsoMemory(benchmark::State& state)
{
    const sound::Speed speed{20, 20};
    const sound::MorseReading reading =
        qsoLasting(60.0 * static_cast<double>(state.range(0)), speed);
    sound::Voice voice;
    const sound::OnAirConditions conditions = everyCondition(voice);
    std::vector<std::int16_t> block(4800);
    const double before = bench::peakResidentBytes();
    for (auto _ : state) {
        sound::StreamedClip clip(reading, speed, voice, conditions);
        for (std::size_t at = 0; at < clip.layout().totalSamples; at += block.size()) {
            clip.renderInto(at, block);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["peak_growth_MB"] = (bench::peakResidentBytes() - before) / 1e6;
}
BENCHMARK(BM_StreamQsoMemory)
    ->ArgName("minutes")
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The band mixer as a contest simulator runs it: ten stations calling with
// every condition on, mixed in blocks of 5 ms. cpu_percent is the share of
// one core it takes in real time (goal: at most 5).
void BM_MixTenCallers(benchmark::State& state)
{
    sound::StationMixer mixer;
    for (int k = 0; k < 10; ++k) {
        sound::StationVoice voice;
        voice.pitchHz = 450 + 30 * k;
        voice.wpm = 22 + k;
        voice.amplitude = 0.05;
        voice.fading = true;
        voice.fist.on = true;
        voice.chirp.on = k % 3 == 0;
        voice.flutter.on = k % 2 == 0;
        voice.seed = static_cast<std::uint64_t>(k) + 1;
        const sound::StationMixer::StationId id = mixer.add(voice);
        for (int r = 0; r < 50; ++r)
            mixer.send(id, u"BG1ABC BG1ABC 5NN 001");
    }
    sound::MixerNoise noise;
    noise.on = true;
    noise.level = 0.02;
    mixer.setNoise(noise);
    sound::QrnConditions qrn;
    qrn.on = true;
    mixer.setStaticCrashes(qrn, 0.2);
    std::vector<float> block(240);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        mixer.mixInto(block);
        benchmark::DoNotOptimize(block.data());
    }
    // Seconds of processor per second of sound, in percent: the counter's
    // value over the time is inverted to time over sound.
    const double audio = static_cast<double>(block.size()) / mixer.sampleRate();
    state.counters["cpu_percent"] = benchmark::Counter(
        audio / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixTenCallers);

} // namespace
