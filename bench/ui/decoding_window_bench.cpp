// 听码识别 on long and fast files: how the window answers while a file is
// decoded, and how soon 停止 is done.
//
// DecodingWindow/answer/<hours>h decodes a clean 20 字/分 recording of that many hours
// (8 kHz, 16-bit; TINKVELL_BENCH_HOURS, default 1) for at most 60 s of wall
// time, with a 5 ms timer on the GUI thread: max_gap_ms is the longest the
// event loop went without handling it (goal: under 100 ms), p99_gap_ms the
// 99th percentile, idle_max_gap_ms the longest gap in 3 s before decoding
// (what the machine's load alone costs); then 停止 is clicked (stop_ms: the click until the window
// is idle again). x_realtime is the sound decoded per second, lines the
// number of blocks the box holds, peak_growth_MB how far the peak memory rose
// (run alone with --benchmark_filter for that figure).
//
// DecodingWindow/stop/<rate> opens a file at that rate (an hour at 8 kHz, ten
// seconds at 768 kHz) and clicks 停止
// 100, 300, 600, 1000 and 1500 ms after it started: stop_max_ms and
// stop_mean_ms run from when the click was due (a late event loop counts)
// until the window is idle again (goal: under 100 ms); close_max_ms is the
// longest the window then took to close (it waits for the decoding thread).
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/peak_memory.h"
#include "bench/ui/window_bench.h"
#include "sound/wav_writing.h"
#include "tests/decoder/test_signal.h"
#include "ui/framework/window_manager.h"
#include "ui/windows/decoding_window.h"

namespace {

using namespace tinkvell;
using namespace Qt::StringLiterals;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A WAV file of `seconds` of `sound` repeated over and over.
QString writeRepeated(const QString& name, const std::vector<float>& sound, int rate,
                      double seconds)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(sound.size());
    for (float x : sound) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0F, 1.0F) * 32767)));
    }
    const auto total = static_cast<std::uint64_t>(seconds * rate);
    const QString path = folder().filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    const auto header = sound::wavHeader(total, rate);
    if (!header) {
        return {};
    }
    out.write(reinterpret_cast<const char*>(header->data()),
              static_cast<std::streamsize>(header->size()));
    for (std::uint64_t written = 0; written < total;) {
        const auto n = std::min<std::uint64_t>(pcm.size(), total - written);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(2 * n));
        written += n;
    }
    return out ? path : QString();
}

// Clean Morse at 20 字/分 at the rate: `characters` of it (110 make a minute).
std::vector<float> morseOf(int rate, std::size_t characters)
{
    test::SignalRecipe recipe;
    std::string text;
    while (text.size() < characters) {
        text += "cq de bv2ab pse k ";
    }
    recipe.parts.push_back({text, {20, 20}});
    recipe.toneHz = 700;
    recipe.snrDb = 30;
    recipe.sampleRate = rate;
    recipe.leadSeconds = 0.2;
    recipe.tailSeconds = 0.2;
    return test::makeSignal(recipe);
}

ui::DecodingWindow* showWindow()
{
    return qobject_cast<ui::DecodingWindow*>(bench::windowManager().show(ui::WindowId::Decoding));
}

void BM_Answer(benchmark::State& state)
{
    const double hours = qEnvironmentVariableIsSet("TINKVELL_BENCH_HOURS")
                             ? qEnvironmentVariable("TINKVELL_BENCH_HOURS").toDouble()
                             : 1.0;
    const QString path = writeRepeated(u"long.wav"_s, morseOf(8000, 110), 8000, hours * 3600);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        ui::DecodingWindow* window = showWindow();
        const double peakBefore = bench::peakResidentBytes();
        std::vector<double> gaps;
        auto last = Clock::now();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        QEventLoop loop;
        // The same timer with nothing decoded: what the machine's load alone costs.
        tick.start();
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();
        std::sort(gaps.begin(), gaps.end());
        state.counters["idle_max_gap_ms"] = gaps.empty() ? 0 : gaps.back();
        gaps.clear();
        QObject::connect(window, &ui::DecodingWindow::fileDone, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        window->decodeFile(path);
        last = Clock::now();
        tick.start();
        loop.exec();
        tick.stop();
        const double wall = msSince(start) / 1000;
        auto* progress = window->findChild<QWidget*>(u"ProgressBar1"_s);
        const double share = progress->property("value").toDouble() / 1000;
        const auto stopStart = Clock::now();
        if (window->busy()) {
            window->findChild<QPushButton*>(u"Command3"_s)->click();
        }
        state.counters["stop_ms"] = msSince(stopStart);
        std::sort(gaps.begin(), gaps.end());
        state.counters["max_gap_ms"] = gaps.empty() ? 0 : gaps.back();
        state.counters["p99_gap_ms"] =
            gaps.empty() ? 0 : gaps[static_cast<std::size_t>(0.99 * (gaps.size() - 1))];
        state.counters["x_realtime"] = share * hours * 3600 / wall;
        state.counters["lines"] = static_cast<double>(
            window->findChild<QPlainTextEdit*>(u"T1"_s)->document()->blockCount());
        state.counters["peak_growth_MB"] = (bench::peakResidentBytes() - peakBefore) / 1048576;
        bench::windowManager().close(ui::WindowId::Decoding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_Stop(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    // Long enough that every click comes while the file is still being decoded.
    const double seconds = rate <= 48000 ? 3600 : 10;
    const QString path =
        writeRepeated(u"stop_%1.wav"_s.arg(rate), morseOf(rate, 20), rate, seconds);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        std::vector<double> latencies;
        double closeMax = 0;
        for (int after : {100, 300, 600, 1000, 1500}) {
            ui::DecodingWindow* window = showWindow();
            QEventLoop loop;
            const auto start = Clock::now();
            window->decodeFile(path);
            double latency = -1;
            QTimer::singleShot(after, window, [&] {
                if (window->busy()) {
                    window->findChild<QPushButton*>(u"Command3"_s)->click();
                    latency = msSince(start) - after;
                }
                loop.quit();
            });
            loop.exec();
            if (latency >= 0) {
                latencies.push_back(latency);
            }
            const auto closing = Clock::now();
            bench::windowManager().close(ui::WindowId::Decoding);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closeMax = std::max(closeMax, msSince(closing));
        }
        double sum = 0;
        for (double l : latencies) {
            sum += l;
        }
        state.counters["stops"] = static_cast<double>(latencies.size());
        state.counters["stop_max_ms"] =
            latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
        state.counters["close_max_ms"] = closeMax;
        state.counters["stop_mean_ms"] =
            latencies.empty() ? 0 : sum / static_cast<double>(latencies.size());
    }
}

void registerCases()
{
    benchmark::RegisterBenchmark("DecodingWindow/answer", BM_Answer)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DecodingWindow/stop", BM_Stop)
        ->Arg(8000)
        ->Arg(768000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    return tinkvell::bench::runWindowBenchmarks(argc, argv, registerCases,
                                                {.heading = "case", .nameWidth = 24});
}
