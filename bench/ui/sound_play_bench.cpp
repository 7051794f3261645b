// From pressing the translation window's play button to the first samples
// handed to the sound sink (goal: at most 50 ms), through a private
// PulseAudio server that this program starts for itself
// (tests/sound_server/pulse_server.sh) and stops at the end.
//
// Play/first is the very first press, which also loads the sound output
// module and connects to the server; Play/again is every later press. The
// Morse box holds a five-minute text at 20 WPM. Each iteration's time is the
// wall-clock time from the click to the first samples (manual time); the
// stop that follows is not counted. Most of the time is the sink's first
// pull, which Qt's PulseAudio sink makes on its 20 ms timer.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <chrono>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "app/window_registry.h"
#include "bench/bench_text.h"
#include "codec/morse_codec.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/sound_output/sound_output_module.h"
#include "ui/windows/sound_strip.h"

namespace {

using namespace tinkvell::ui;

// Random words lasting about five minutes at 20 WPM, as Morse code.
QString fiveMinutesOfMorse()
{
    const auto encoded = tinkvell::codec::encode(tinkvell::bench::plainWords(1800), {});
    return QString::fromStdU16String(std::get<tinkvell::codec::Done>(encoded).result.text);
}

struct Window final {
    WindowManager manager;
    QWidget* form = nullptr;
    QPushButton* play = nullptr;
};

Window& window()
{
    static Window w;
    if (w.form == nullptr) {
        registerWindows(w.manager);
        w.form = w.manager.show(WindowId::Form2);
        (void)QTest::qWaitForWindowExposed(w.form);
        w.form->findChild<QPlainTextEdit*>(QStringLiteral("T1"))
            ->setPlainText(fiveMinutesOfMorse());
        w.play = w.form->findChild<QPushButton*>(QStringLiteral("soundPlay"));
    }
    return w;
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
    QTemporaryDir serverDir;
    const QString script = QStringLiteral(TINKVELL_PULSE_SERVER_SCRIPT);
    const std::string start =
        "'" + script.toStdString() + "' start '" + serverDir.path().toStdString() + "/server'";
    if (std::system(start.c_str()) != 0) {
        return 1;
    }
    qputenv("PULSE_SERVER",
            (QStringLiteral("unix:") + serverDir.path() + QStringLiteral("/server/native"))
                .toLocal8Bit());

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::string stop =
        "'" + script.toStdString() + "' stop '" + serverDir.path().toStdString() + "/server'";
    return std::system(stop.c_str()) == 0 ? 0 : 1;
}
