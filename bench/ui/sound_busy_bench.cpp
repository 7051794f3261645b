// Sound on a busy machine: the program's sound engine plays five minutes of
// Morse into a private PulseAudio server (tests/sound_server/pulse_server.sh,
// whose pipe sink writes everything it plays to a file) while busy processes
// (`yes`, one per core and at least two, started and stopped here) keep every
// core busy; then `paplay` (pulseaudio-utils) plays the same clip as a WAV
// file under the same load. Every sample that reached the sink is compared
// with the clip as rendered: a run of silence in place of clip samples is a
// gap (the stream ran dry), any other difference ends the comparison.
// Then the sidetone (the one the sending window keys, makeProgramSidetone)
// is keyed as "PARIS " at 20 WPM for a minute under the same load: each
// key-down should reach the sink as one burst of tone, and every burst more
// than keyed is a drop-out (silence of a millisecond or more inside a burst).
//
// A driver run by hand (see README, "Benchmarks"); it prints one line per
// player and one for the sidetone:
//
//   QT_QPA_PLATFORM=offscreen build/bin/sound_busy_bench [--minutes M]
//       [--sidetone-minutes M] [--busy N] [--no-busy]
//
// Goal: no gap from the engine, and never more than paplay's; no sidetone
// drop-outs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include "bench/bench_text.h"
#include "bench/ui/clip_comparison.h"
#include "bench/ui/private_sound_server.h"
#include "codec/morse_codec.h"
#include "sound/rendering.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/sink_capture.h"
#include "ui/audio/live_audio.h"
#include "ui/audio/sound_engine.h"

namespace {

using namespace tinkvell;

constexpr double kWpm = 20;
constexpr double kToneHz = 600;

struct Options final {
    double minutes = 5;
    double sidetoneMinutes = 1;
    int busy = std::max(2, QThread::idealThreadCount());
};

struct Clip final {
    sound::Timeline timeline;
    sound::ClipLayout layout;
    sound::Voice voice;
};

// Random words at 20 WPM lasting at least `minutes`.
Clip clipLasting(double minutes)
{
    const sound::Speed speed{kWpm, kWpm};
    const auto clipOf = [&](std::size_t characters) {
        const auto encoded = codec::encode(bench::plainWords(characters), {});
        const std::u16string morse = std::get<codec::Done>(encoded).result.text;
        Clip clip;
        clip.timeline = sound::timelineOf(morse, codec::SymbolSet{}, speed);
        clip.voice.frequency = kToneHz;
        clip.layout = sound::layoutOf(clip.timeline, sound::timingOf(speed), clip.voice);
        return clip;
    };
    std::size_t characters = 500;
    Clip clip = clipOf(characters);
    characters = static_cast<std::size_t>(static_cast<double>(characters) * minutes * 60 /
                                          clip.timeline.duration) +
                 1;
    clip = clipOf(characters);
    while (clip.timeline.duration < minutes * 60) {
        characters += 10;
        clip = clipOf(characters);
    }
    return clip;
}

// Processes that keep the cores busy while they live.
class BusyProcesses final {
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(QStringLiteral("yes"), {});
            if (process->waitForStarted()) {
                m_processes.push_back(std::move(process));
            }
        }
    }
    ~BusyProcesses()
    {
        for (const auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

    [[nodiscard]] int running() const { return static_cast<int>(m_processes.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

QString& sinkFile()
{
    static QString path;
    return path;
}

std::size_t sinkLength() { return test::sinkSamples(sinkFile()).size(); }

// Waits until the sink has played a quarter second of silence after all else.
void waitForQuietSink()
{
    (void)QTest::qWaitFor(
        [] {
            const std::vector<std::int16_t> samples = test::sinkSamples(sinkFile());
            return samples.size() > 12000 && std::all_of(samples.end() - 12000, samples.end(),
                                                         [](std::int16_t s) { return s == 0; });
        },
        10000);
}

void report(const char* player, const bench::ClipComparison& c, double clipSeconds)
{
    constexpr double kPerMs = sound::kSampleRate / 1000.0;
    std::printf("%-8s clip %.1f s  compared %.1f s  gaps %zu  longest_gap_ms %.1f", player,
                clipSeconds, static_cast<double>(c.compared) / sound::kSampleRate, c.gaps,
                static_cast<double>(c.longestGap) / kPerMs);
    if (c.gaps > 0) {
        std::printf(" (at %.1f s)  total_gap_ms %.1f",
                    static_cast<double>(c.longestGapAt) / sound::kSampleRate,
                    static_cast<double>(c.totalGap) / kPerMs);
    }
    if (!c.inOrder) {
        std::printf("  CHANGED at %.3f s", static_cast<double>(c.changedAt) / sound::kSampleRate);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// The clip through the program's sound engine; false when it did not play to its end.
bool playThroughEngine(const Clip& clip, std::size_t& before)
{
    std::unique_ptr<ui::SoundPlayer> player = ui::makeSoundPlayer();
    if (player == nullptr) {
        return false;
    }
    bool over = false;
    ui::SoundPlayer::End end = ui::SoundPlayer::End::Failed;
    player->setFinishedHandler([&](ui::SoundPlayer::End how) {
        over = true;
        end = how;
    });
    before = sinkLength();
    const QString why = player->start(
        [&clip](std::size_t first, std::span<std::int16_t> out) {
            sound::renderInto(clip.timeline, clip.layout, clip.voice, first, out);
        },
        clip.layout.totalSamples, sound::kSampleRate);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "the engine cannot play: %s\n", qPrintable(why));
        return false;
    }
    const int timeoutMs = static_cast<int>(clip.timeline.duration * 1000) + 60000;
    (void)QTest::qWaitFor([&] { return over; }, timeoutMs);
    waitForQuietSink();
    return over && end == ui::SoundPlayer::End::Heard;
}

// The clip as a WAV file through paplay; false when paplay failed.
bool playThroughPaplay(const Clip& clip, const QString& folder, std::size_t& before)
{
    const QString path = folder + QStringLiteral("/clip.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto written = sound::writeWavBlocks(
        clip.timeline, clip.layout, clip.voice, [&file](std::span<const std::uint8_t> bytes) {
            return file.write(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
        });
    file.close();
    if (written != sound::WavWriting::Done) {
        return false;
    }
    before = sinkLength();
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {path});
    const int timeoutMs = static_cast<int>(clip.timeline.duration * 1000) + 60000;
    if (!paplay.waitForFinished(timeoutMs) || paplay.exitCode() != 0) {
        std::fprintf(stderr, "paplay: %s\n", paplay.readAllStandardError().constData());
        return false;
    }
    waitForQuietSink();
    return true;
}

// Keys the sidetone as "PARIS " repeated for `minutes`; prints how many
// bursts reached the sink for how many key-downs.
bool keySidetone(double minutes)
{
    std::unique_ptr<ui::Sidetone> sidetone = ui::makeProgramSidetone();
    bool failed = false;
    if (!sidetone->open(kToneHz, 0.8, [&failed](const QString&) { failed = true; }).isEmpty()) {
        return false;
    }
    if (!QTest::qWaitFor([] { return test::serverStreams(QStringLiteral("sink-inputs")) > 0; },
                         5000)) {
        return false;
    }
    QTest::qWait(1000);
    const std::size_t before = sinkLength();

    // The key's edges: "PARIS " at 20 WPM over and over.
    const sound::Speed speed{kWpm, kWpm};
    const std::u16string paris = u"·——· ·— ·—· ·· ··· /";
    const sound::Timeline word = sound::timelineOf(paris, codec::SymbolSet{}, speed);
    struct Edge final {
        double at;
        bool down;
    };
    std::vector<Edge> edges;
    for (double offset = 0; offset + word.duration <= minutes * 60; offset += word.duration) {
        for (const sound::SoundedElement& element : word.elements) {
            edges.push_back({offset + element.start, true});
            edges.push_back({offset + element.start + element.duration, false});
        }
    }
    QElapsedTimer clock;
    clock.start();
    std::size_t next = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        while (next < edges.size() && edges[next].at <= now) {
            sidetone->setKeyDown(edges[next].down);
            ++next;
        }
        if (next == edges.size()) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    const double keyedSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QTest::qWait(500);
    sidetone->close();
    waitForQuietSink();

    const std::vector<std::int16_t> samples = test::sinkSamples(sinkFile());
    const std::vector<test::Burst> bursts = test::burstsOf(samples, before, test::kSinkRate / 1000);
    const std::size_t keyed = edges.size() / 2;
    const std::size_t dropOuts = bursts.size() > keyed ? bursts.size() - keyed : 0;
    std::printf("sidetone keyed %zu elements in %.1f s  bursts %zu  drop_outs %zu  per_minute "
                "%.2f%s\n",
                keyed, keyedSeconds, bursts.size(), dropOuts,
                static_cast<double>(dropOuts) * 60 / keyedSeconds,
                bursts.size() < keyed ? "  (fewer bursts than key-downs: some went unheard)" : "");
    std::fflush(stdout);
    return !failed;
}

Options parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const QString value = arguments.value(i + 1);
        if (a == QStringLiteral("--minutes")) {
            options.minutes = value.toDouble();
            ++i;
        } else if (a == QStringLiteral("--sidetone-minutes")) {
            options.sidetoneMinutes = value.toDouble();
            ++i;
        } else if (a == QStringLiteral("--busy")) {
            options.busy = value.toInt();
            ++i;
        } else if (a == QStringLiteral("--no-busy")) {
            options.busy = 0;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bench::PrivateSoundServer server;
    if (!server.started()) {
        std::fprintf(stderr, "the private sound server did not start\n");
        return 1;
    }
    sinkFile() = test::sinkPath(server.folder());
    QCoreApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    QTemporaryDir scratch;

    const Clip clip = clipLasting(options.minutes);
    std::vector<std::int16_t> rendered = sound::render(clip.timeline, clip.layout, clip.voice);
    const double clipSeconds = static_cast<double>(rendered.size()) / sound::kSampleRate;
    std::printf("busy processes: %d\n", options.busy);
    std::fflush(stdout);

    bool ok = true;
    {
        const BusyProcesses busy(options.busy);
        std::size_t before = 0;
        if (playThroughEngine(clip, before)) {
            report("engine",
                   bench::compareWithSink(rendered, test::sinkSamples(sinkFile()), before),
                   clipSeconds);
        } else {
            std::printf("engine: the clip did not play to its end\n");
            ok = false;
        }
        if (playThroughPaplay(clip, scratch.path(), before)) {
            report("paplay",
                   bench::compareWithSink(rendered, test::sinkSamples(sinkFile()), before),
                   clipSeconds);
        } else {
            std::printf("paplay: did not play (is pulseaudio-utils installed?)\n");
        }
        if (options.sidetoneMinutes > 0 && !keySidetone(options.sidetoneMinutes)) {
            std::printf("sidetone: did not sound\n");
            ok = false;
        }
    }
    return server.stop() && ok ? 0 : 1;
}
