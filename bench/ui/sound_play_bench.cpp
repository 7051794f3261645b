// From pressing the translation window's play button to the first samples
// handed to the sound sink (goal: at most 50 ms), through a private
// PulseAudio server that this program starts for itself
// (tests/sound_server/pulse_server.sh) and stops at the end.
//
// Play/first is the very first press, which also loads the sound output
// module and connects to the server; Play/again is every later press. The
// Morse box holds 1,800 characters, about twenty minutes at 20 WPM. Each iteration's time is the
// wall-clock time from the click to the first samples (manual time); the
// stop that follows is not counted. The samples are handed over when the
// server first asks the clip's stream for them.
//
// Busy/gap: a clip of about six seconds is played while the GUI thread is
// blocked for 0.3 s and for 1 s; the figure is the silence the sink got in
// place of clip samples (goal: none), from the samples the private server's
// sink wrote compared with the clip as rendered. Any sample that differs
// otherwise fails the run. Busy/gap/0 blocks nothing: the silence a loaded
// machine puts in by itself (underruns), to set the other figures against.
//
// Stop/heard: how long after a stop (the stop button, an edit of T1, hiding
// the window) the sound has faded out at the sink (goal: 30 ms with the
// 10 ms fade). Measured in the clip's own samples: where the faded sound
// ends in the sink's samples, less the clip position the player reports as
// heard at the moment of the stop. That heard position is the server's read
// position less the latency the server reports for its sink (the stream's
// time), so the server's own part (its sink latency) is inside the figure.
//
// Sidetone/keyDown: from setKeyDown(true) to the tone starting at the sink
// (goal: 15 ms), one press per repetition, the median is the figure. In the
// sidetone stream's samples: the first sample of the key-down's ramp less
// the stream position heard at the call. The heard position is the server's
// read position less the latency it reports for its sink, so the server's
// own part is inside the figure; the benchmark prints that part as the
// server reports it for the stream (pactl: buffer latency and sink latency).
//
// Stalled/play: the server is paused (SIGSTOP: its socket takes the
// connection, nothing answers) and play is pressed. The figure is how long
// the click kept the GUI thread (goal: no wait for the server); the counter
// warning_ms is how long until the usual warning showed (goal: within 2 s).
//
// Sidetone/firstDit: the sending window (发报练习) shown, and once the server
// lists its sidetone stream (and a second more, as a user takes), two dits of
// 60 ms keyed 240 ms apart on its key. The figure is how much shorter the
// first dit sounded at the sink than it was held, less the same for the
// second (goal: under 20 ms; a stream opened only by the first key-down would
// cost that dit its opening, 26 ms or more); counters first_short_ms and
// second_short_ms.
//
// Sidetone/idleCpu: the sending window (发报练习) shown with its sidetone open,
// one element keyed, then the key up, for five seconds after three seconds
// to settle: the process's CPU time over that span (all its threads), as a
// percentage of one core (goal: under 0.5 %).
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "app/window_registry.h"
#include "bench/bench_text.h"
#include "bench/ui/private_sound_server.h"
#include "codec/morse_codec.h"
#include "sound/rendering.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/sink_capture.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/sound_strip.h"
#include "ui/sound_output/sound_output_loader.h"
#include "ui/sound_output/sound_output_module.h"

namespace {

using namespace tinkvell::ui;

// 1,800 characters of random words (about twenty minutes at 20 WPM), as
// Morse code: longer than any play the benchmark makes.
QString longMorse()
{
    const auto encoded = tinkvell::codec::encode(tinkvell::bench::plainWords(1800), {});
    return QString::fromStdU16String(std::get<tinkvell::codec::Done>(encoded).result.text);
}

// The private server's folder.
QString& serverFolder()
{
    static QString folder;
    return folder;
}

tinkvell::bench::PrivateSoundServer*& privateServer()
{
    static tinkvell::bench::PrivateSoundServer* server = nullptr;
    return server;
}

// The process's CPU time so far (all its threads), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::int16_t> sinkSamples()
{
    QFile file(serverFolder() + QStringLiteral("/sink.raw"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from)
{
    const auto at = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                                 [](std::int16_t s) { return s != 0; });
    return static_cast<std::size_t>(at - samples.begin());
}

std::size_t lastSound(const std::vector<std::int16_t>& samples)
{
    for (std::size_t n = samples.size(); n > 0; --n) {
        if (samples[n - 1] != 0) {
            return n - 1;
        }
    }
    return samples.size();
}

// Waits until the sink's samples end in a quarter second of silence; their count.
std::size_t quietSink()
{
    std::vector<std::int16_t> samples;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        samples = sinkSamples();
        if (samples.size() > 12000 && std::all_of(samples.end() - 12000, samples.end(),
                                                  [](std::int16_t s) { return s == 0; })) {
            break;
        }
        QTest::qWait(20);
    }
    return samples.size();
}

struct Window final {
    WindowManager manager;
    QWidget* form = nullptr;
    QPushButton* play = nullptr;
};

// The window, made on first use and gone (window().reset()) before the
// application object goes.
std::unique_ptr<Window>& windows()
{
    static std::unique_ptr<Window> made;
    return made;
}

Window& window()
{
    std::unique_ptr<Window>& w = windows();
    if (w == nullptr) {
        w = std::make_unique<Window>();
        registerWindows(w->manager);
        w->form = w->manager.show(WindowId::Form2);
        (void)QTest::qWaitForWindowExposed(w->form);
        w->form->findChild<QPlainTextEdit*>(QStringLiteral("T1"))->setPlainText(longMorse());
        w->play = w->form->findChild<QPushButton*>(QStringLiteral("soundPlay"));
    }
    return *w;
}

// Presses play and returns the seconds until the first samples were handed
// over, or a negative number when playing did not start.
double pressPlay()
{
    Window& w = window();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.play, Qt::LeftButton);
    SoundPlayer* player = SoundStrip::player();
    if (player == nullptr || !player->playing()) {
        return -1;
    }
    while (player->handedSamples() == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QTest::mouseClick(w.play, Qt::LeftButton); // stop
    while (player->playing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return player->handedSamples() > 0 ? seconds : -1;
}

// Plays `morse` at `wpm` from the window's T1 and waits until it is heard to its end.
// The sink's samples and where they were before.
struct Played final {
    SoundStrip::Clip clip;
    std::size_t before = 0;
};

Played startPlaying(const QString& morse, int wpm)
{
    Window& w = window();
    auto* T1 = w.form->findChild<QPlainTextEdit*>(QStringLiteral("T1"));
    T1->setPlainText(morse);
    w.form->findChild<QSpinBox*>(QStringLiteral("soundSpeed"))->setValue(wpm);
    auto* strip = w.form->findChild<SoundStrip*>();
    Played played{strip->currentClip(), quietSink()};
    QTest::mouseClick(w.play, Qt::LeftButton);
    return played;
}

bool waitUntilQuiet()
{
    SoundPlayer* player = SoundStrip::player();
    QElapsedTimer clock;
    clock.start();
    while (player != nullptr && player->playing() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return player != nullptr && !player->playing();
}

// Plays a clip, blocks the GUI thread for `state.range(0)` ms after half a
// second, and counts the silence put in place of the clip's samples.
void BM_BusyGui(benchmark::State& state)
{
    const QString morse = QStringLiteral("———— ———— ———— ———— ———— ———— ———— ————/");
    for (auto _ : state) {
        const Played played = startPlaying(morse, 20);
        SoundPlayer* player = SoundStrip::player();
        if (player == nullptr || !player->playing()) {
            state.SkipWithError("no sound: is the private server running?");
            return;
        }
        QTest::qWait(500);
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < state.range(0)) {
        }
        if (!waitUntilQuiet()) {
            state.SkipWithError("the clip does not end");
            return;
        }
        (void)quietSink();
        const std::vector<std::int16_t> rendered =
            tinkvell::sound::render(played.clip.timeline, played.clip.layout, played.clip.voice);
        const std::vector<std::int16_t> sink = sinkSamples();
        const std::size_t start = firstSound(sink, played.before);
        std::size_t at = start - firstSound(rendered, 0);
        std::size_t gap = 0;
        for (std::size_t n = 0; n < rendered.size(); ++n) {
            if (at < sink.size() && sink[at] == 0 && rendered[n] != 0) {
                while (at < sink.size() && sink[at] == 0) {
                    ++at;
                    ++gap;
                }
            }
            if (at >= sink.size() || sink[at] != rendered[n]) {
                state.SkipWithError("a sample reached the sink changed or not at all");
                return;
            }
            ++at;
        }
        state.counters["gap_ms"] = static_cast<double>(gap) / 48.0;
        state.SetIterationTime(static_cast<double>(gap) / 48000.0);
    }
}

// Plays long dashes, stops a second in (by `state.range(0)`: 0 the stop
// button, 1 an edit of T1, 2 hiding the window) and measures how much sound
// still reached the sink after the clip position heard at the stop.
void BM_StopHeard(benchmark::State& state)
{
    const QString morse = QStringLiteral("———— ———— ———— ————/");
    for (auto _ : state) {
        const Played played = startPlaying(morse, 5);
        SoundPlayer* player = SoundStrip::player();
        if (player == nullptr || !player->playing()) {
            state.SkipWithError("no sound: is the private server running?");
            return;
        }
        const std::size_t leadIn = firstSound(
            tinkvell::sound::render(played.clip.timeline, played.clip.layout, played.clip.voice),
            0);
        // Stop in the middle of the first dash (0.72 s long).
        while (player->heardSamples() < leadIn + 48000 * 3 / 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const std::size_t heard = player->heardSamples();
        Window& w = window();
        if (state.range(0) == 0) {
            QTest::mouseClick(w.play, Qt::LeftButton);
        } else if (state.range(0) == 1) {
            auto* T1 = w.form->findChild<QPlainTextEdit*>(QStringLiteral("T1"));
            QTextCursor cursor(T1->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("·"));
        } else {
            w.form->hide();
        }
        if (!waitUntilQuiet()) {
            state.SkipWithError("the clip does not end");
            return;
        }
        (void)quietSink();
        if (state.range(0) == 2) {
            w.form->show();
            (void)QTest::qWaitForWindowExposed(w.form);
        }
        const std::vector<std::int16_t> sink = sinkSamples();
        const std::size_t start = firstSound(sink, played.before);
        const std::size_t end = lastSound(sink) + 1;
        // The sink's sample `start` is the clip's sample `leadIn`.
        const std::size_t endInClip = end - start + leadIn;
        const double seconds =
            endInClip > heard ? static_cast<double>(endInClip - heard) / 48000.0 : 0.0;
        state.SetIterationTime(seconds);
    }
}

// The server's own report of the sidetone stream's latency.
std::string serverLatencies()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(5000);
    std::string label;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("Buffer Latency") || trimmed.startsWith("Sink Latency")) {
            label += (label.empty() ? "" : ", ") + trimmed.toStdString();
        }
    }
    return label;
}

void BM_SidetoneKeyDown(benchmark::State& state)
{
    static std::unique_ptr<SidetoneOutput> sidetone;
    static const SidetoneTiming* timing = nullptr;
    if (sidetone == nullptr) {
        SoundOutputModule* module = loadSoundOutputModule();
        sidetone = module != nullptr ? module->createSidetone() : nullptr;
        if (sidetone == nullptr || !sidetone->open(600, 0.5, {}).isEmpty()) {
            state.SkipWithError("no sidetone: is the private server running?");
            return;
        }
        timing = &sidetone->timing();
        QTest::qWait(300);
        std::fprintf(stderr, "sidetone stream as the server reports it: %s\n",
                     serverLatencies().c_str());
    }
    for (auto _ : state) {
        sidetone->setKeyDown(false);
        QTest::qWait(60);
        const std::size_t before = timing->keyDownAt;
        const std::size_t heard = timing->heard;
        sidetone->setKeyDown(true);
        QElapsedTimer clock;
        clock.start();
        while (timing->keyDownAt == before && clock.elapsed() < 1000) {
            QThread::usleep(200);
        }
        const std::size_t at = timing->keyDownAt;
        state.SetIterationTime(
            at > heard ? static_cast<double>(at - heard) / SidetoneTiming::kSampleRate : 0.0);
        QTest::qWait(40);
    }
    sidetone->setKeyDown(false);
}

void BM_StalledPlay(benchmark::State& state)
{
    Window& w = window();
    w.form->findChild<QPlainTextEdit*>(QStringLiteral("T1"))->setPlainText(longMorse());
    for (auto _ : state) {
        if (!privateServer()->pause()) {
            state.SkipWithError("cannot pause the private server");
            return;
        }
        QElapsedTimer clock;
        double warned = -1;
        // Answers the warning as soon as it shows.
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (warned < 0) {
                    warned = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                }
                box->accept();
            }
        });
        answer.start();
        clock.start();
        QTest::mouseClick(w.play, Qt::LeftButton);
        const double clicked = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        while (warned < 0 && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        answer.stop();
        if (!privateServer()->resume()) {
            state.SkipWithError("cannot resume the private server");
            return;
        }
        state.SetIterationTime(clicked);
        state.counters["warning_ms"] = warned;
        SoundPlayer* player = SoundStrip::player();
        while (player != nullptr && player->playing() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
}

void BM_SidetoneFirstDit(benchmark::State& state)
{
    for (auto _ : state) {
        Window& w = window();
        tinkvell::test::SinkCapture capture(serverFolder());
        QWidget* sending = w.manager.show(WindowId::SendingPractice);
        (void)QTest::qWaitForWindowExposed(sending);
        if (!QTest::qWaitFor(
                [] { return tinkvell::test::serverStreams(QStringLiteral("sink-inputs")) > 0; },
                5000)) {
            state.SkipWithError("no sidetone stream at the server");
            return;
        }
        QTest::qWait(1000);
        auto* key = sending->findChild<QWidget*>(QStringLiteral("Key1"));
        QElapsedTimer held;
        // Held from the moment the key goes down to the moment it goes up.
        const auto dit = [&] {
            held.start();
            QTest::keyPress(key, Qt::Key_Space);
            QTest::qWait(60);
            const double heldMs = static_cast<double>(held.nsecsElapsed()) / 1e6;
            QTest::keyRelease(key, Qt::Key_Space);
            return heldMs;
        };
        const double heldFirst = dit();
        QTest::qWait(240);
        const double heldSecond = dit();
        const bool heard = capture.waitForBursts(2, 5000, tinkvell::test::kSinkRate / 100);
        w.manager.hide(WindowId::SendingPractice);
        if (!heard || capture.bursts().size() != 2) {
            state.SkipWithError("the two dits did not reach the sink as two bursts");
            return;
        }
        const double shortFirst = heldFirst - capture.milliseconds(capture.bursts()[0]);
        const double shortSecond = heldSecond - capture.milliseconds(capture.bursts()[1]);
        state.counters["first_short_ms"] = shortFirst;
        state.counters["second_short_ms"] = shortSecond;
        state.SetIterationTime(std::max(0.0, shortFirst - shortSecond) / 1000);
    }
}

void BM_SidetoneIdleCpu(benchmark::State& state)
{
    for (auto _ : state) {
        Window& w = window();
        QWidget* sending = w.manager.show(WindowId::SendingPractice);
        (void)QTest::qWaitForWindowExposed(sending);
        // One element keyed, then the key up long enough to have settled.
        QTest::qWait(500);
        auto* key = sending->findChild<QWidget*>(QStringLiteral("Key1"));
        QTest::keyPress(key, Qt::Key_Space);
        QTest::qWait(60);
        QTest::keyRelease(key, Qt::Key_Space);
        QTest::qWait(3000);
        const double before = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        // The program's own event loop, which sleeps until something happens
        // (QTest::qWait would wake it every few milliseconds).
        QEventLoop idle;
        QTimer::singleShot(5000, &idle, &QEventLoop::quit);
        idle.exec();
        const double used = processCpuSeconds() - before;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        w.manager.hide(WindowId::SendingPractice);
        state.counters["cpu_percent"] = 100 * used / wall;
        state.SetIterationTime(used);
    }
}

void BM_PlayToFirstSamples(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = pressPlay();
        if (seconds < 0) {
            state.SkipWithError("no sound: is the private server running?");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tinkvell::bench::PrivateSoundServer server;
    if (!server.started()) {
        return 1;
    }
    serverFolder() = server.folder();
    privateServer() = &server;

    QApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::RegisterBenchmark("Play/first", BM_PlayToFirstSamples)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // One press per repetition; the median is the figure (a busy machine
    // adds an occasional slow press).
    benchmark::RegisterBenchmark("Play/again", BM_PlayToFirstSamples)
        ->Iterations(1)
        ->Repetitions(25)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const int milliseconds : {0, 300, 1000}) {
        benchmark::RegisterBenchmark("Busy/gap", BM_BusyGui)
            ->Arg(milliseconds)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const int how : {0, 1, 2}) {
        benchmark::RegisterBenchmark("Stop/heard", BM_StopHeard)
            ->Arg(how)
            ->Iterations(1)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Sidetone/keyDown", BM_SidetoneKeyDown)
        ->Iterations(1)
        ->Repetitions(50)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stalled/play", BM_StalledPlay)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sidetone/firstDit", BM_SidetoneFirstDit)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sidetone/idleCpu", BM_SidetoneIdleCpu)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windows().reset();

    return server.stop() ? 0 : 1;
}
