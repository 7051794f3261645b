// The band in 听码识别: what one row of the waterfall costs the decoding
// thread (the spectrum of 200-3000 Hz) and the GUI thread (adding the row,
// drawing the view), and how fast the band reader reads 30 stations in 3 kHz.
//
// BM_WaterfallRow/<rate>: one spectrum row from a decoder at that rate.
// BM_WaterfallAddRow: one row added to the view (the image scrolled).
// BM_WaterfallPaint: the view drawn whole at its size in the window.
// BM_BandReader30: 30 stations (10 to 35 字/分, 90 Hz apart from 300 Hz) at
// 10 dB, 8 kHz, read by the band reader; x_realtime is the sound read per
// second of one core (goal: at least 2, that is at most half a core in real
// time); signals how many of the 30 it reads at the end.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "decoder/band_reader.h"
#include "decoder/sound_decoder.h"
#include "ui/widgets/waterfall_view.h"

using tinkvell::ui::WaterfallView;

namespace {

std::vector<float> noise(std::size_t n, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<float> sample(0, 0.01F);
    std::vector<float> samples(n);
    for (float& x : samples) {
        x = sample(random);
    }
    return samples;
}

void BM_WaterfallRow(benchmark::State& state)
{
    const auto rate = static_cast<int>(state.range(0));
    tinkvell::decoder::SoundDecoder decoder(rate);
    decoder.feed(noise(static_cast<std::size_t>(rate), 1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            decoder.spectrum(WaterfallView::kLowHz, WaterfallView::kHighHz, WaterfallView::kBins));
    }
}
BENCHMARK(BM_WaterfallRow)->Arg(8000)->Arg(48000)->Unit(benchmark::kMicrosecond);

std::vector<float> rowOfLevels()
{
    std::vector<float> row(WaterfallView::kBins, -80.0F);
    for (std::size_t i = 10; i < row.size(); i += 25) {
        row[i] = -30.0F;
    }
    return row;
}

void BM_WaterfallAddRow(benchmark::State& state)
{
    WaterfallView view;
    view.resize(432, 129);
    const std::vector<std::vector<float>> rows{rowOfLevels()};
    for (auto _ : state) {
        view.addRows(rows);
    }
}
BENCHMARK(BM_WaterfallAddRow)->Unit(benchmark::kMicrosecond);

void BM_WaterfallPaint(benchmark::State& state)
{
    WaterfallView view;
    view.resize(432, 129);
    view.addRows(std::vector<std::vector<float>>(WaterfallView::kRows, rowOfLevels()));
    view.setMarker(700);
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_WaterfallPaint)->Unit(benchmark::kMicrosecond);

// 30 keyed carriers: each on for a random stretch of 50-150 ms, off as long.
std::vector<float> thirtyStations(int rate, double seconds)
{
    const auto n = static_cast<std::size_t>(rate * seconds);
    std::vector<float> samples = noise(n, 2);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> stretch(0.05, 0.15);
    for (int s = 0; s < 30; ++s) {
        const double hz = 300 + 90.0 * s;
        bool on = false;
        double until = 0;
        double phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            if (t >= until) {
                on = !on;
                until = t + stretch(random) * (on ? 1 : 1.5);
            }
            phase += 2 * 3.141592653589793 * hz / rate;
            if (on) {
                samples[i] += static_cast<float>(0.02 * std::sin(phase));
            }
        }
    }
    return samples;
}

void BM_BandReader30(benchmark::State& state)
{
    constexpr int kRate = 8000;
    constexpr double kSeconds = 20;
    const std::vector<float> sound = thirtyStations(kRate, kSeconds);
    double fed = 0;
    double found = 0;
    for (auto _ : state) {
        tinkvell::decoder::BandReader reader(kRate);
        constexpr std::size_t kBlock = 160;
        for (std::size_t i = 0; i < sound.size(); i += kBlock) {
            reader.feed(
                std::span<const float>(sound).subspan(i, std::min(kBlock, sound.size() - i)));
        }
        found = static_cast<double>(reader.signalsRead().size());
        fed += kSeconds;
    }
    state.counters["x_realtime"] = benchmark::Counter(fed, benchmark::Counter::kIsRate);
    state.counters["signals"] = found; // how many of the 30 it reads
}
BENCHMARK(BM_BandReader30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
