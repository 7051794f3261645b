// From Space pressed on the key area "电键" of 模拟比赛 to the sidetone's tone
// starting at the sound server's sink (goal: at most 30 ms), through a
// private PulseAudio server that this program starts for itself
// (tests/sound_server/pulse_server.sh) and stops at the end.
//
// The window is the program's own (its air, its clock, the program's
// sidetone); only the sidetone's stream is watched. Each repetition sends
// one key-press event to the key area and takes, in the sidetone stream's
// samples, the first sample of the key-down's ramp less the stream position
// heard at the moment before the event. The heard position is the server's
// read position less the latency it reports for its sink, so the server's
// own part is inside the figure, and so is the window's handling of the
// event. KeyToSound/run:0 keys with no run under way (the sidetone alone);
// KeyToSound/run:1 keys during a run, the band's stream playing beside it, as
// a learner keys in a contest. The median is the figure.
//
// With no run the sink plays nothing but the sidetone, and the counter
// sink_ms counts in the captured sink itself: the samples the sink wrote from
// the moment of the event to the first sample of the tone. The sink renders
// ahead of what is heard by its own latency, which sink_ms leaves out and the
// figure includes; its writing in blocks may add up to a block.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <memory>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "app/window_registry.h"
#include "bench/ui/private_sound_server.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/sink_capture.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/sending_clock.h"
#include "ui/sound_output/sound_output_loader.h"
#include "ui/sound_output/sound_output_module.h"
#include "ui/windows/contest_air.h"
#include "ui/windows/contest_window.h"

namespace {

using namespace tinkvell::ui;

// The module's sidetone, as the program's sidetone opens it, with its timing in sight.
class WatchedSidetone final : public Sidetone {
public:
    explicit WatchedSidetone(const SidetoneTiming*& timing) : m_timing(timing) {}

    QString open(double toneHz, double volume, Failed failed) override
    {
        if (m_sidetone == nullptr) {
            if (SoundOutputModule* module = loadSoundOutputModule(); module != nullptr) {
                m_sidetone = module->createSidetone();
            }
            if (m_sidetone == nullptr) {
                return QStringLiteral("no sound output module");
            }
            m_timing = &m_sidetone->timing();
        }
        return m_sidetone->open(toneHz, volume, std::move(failed));
    }
    void setKeyDown(bool down) override
    {
        if (m_sidetone != nullptr) {
            m_sidetone->setKeyDown(down);
        }
    }
    void close() override
    {
        if (m_sidetone != nullptr) {
            m_sidetone->close();
        }
    }

private:
    const SidetoneTiming*& m_timing;
    std::unique_ptr<SidetoneOutput> m_sidetone;
};

struct Bench final {
    WindowManager manager;
    ContestWindow* window = nullptr;
    QWidget* key = nullptr;
    const SidetoneTiming* timing = nullptr;
};

// Made on first use and gone (bench().reset()) before the application object goes.
std::unique_ptr<Bench>& benchState()
{
    static std::unique_ptr<Bench> made;
    return made;
}

Bench* bench()
{
    std::unique_ptr<Bench>& b = benchState();
    if (b == nullptr) {
        b = std::make_unique<Bench>();
        registerWindows(b->manager);
        Bench* raw = b.get();
        b->manager.registerWindow(WindowId::Contest, [raw](WindowManager& windows) {
            return new ContestWindow(windows, makeProgramAir, makeProgramClock(), 1, [raw] {
                return std::make_unique<WatchedSidetone>(raw->timing);
            });
        });
        b->window = qobject_cast<ContestWindow*>(b->manager.show(WindowId::Contest));
        if (b->window == nullptr || !QTest::qWaitForWindowExposed(b->window) ||
            !QTest::qWaitFor(
                [] { return tinkvell::test::serverStreams(QStringLiteral("sink-inputs")) > 0; },
                5000)) {
            b.reset();
            return nullptr;
        }
        b->key = b->window->findChild<QWidget*>(QStringLiteral("Key1"));
        QTest::qWait(1000);
    }
    return b.get();
}

// The private server's folder.
QString& serverFolder()
{
    static QString folder;
    return folder;
}

// Samples the sink has written so far.
std::size_t sinkLength()
{
    return static_cast<std::size_t>(QFileInfo(tinkvell::test::sinkPath(serverFolder())).size() / 2);
}

void sendSpace(QWidget* key, QEvent::Type type)
{
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(key, &event);
}

void BM_KeyToSound(benchmark::State& state)
{
    Bench* b = bench();
    if (b == nullptr || b->timing == nullptr || b->key == nullptr) {
        state.SkipWithError("no sidetone stream: is the private server running?");
        return;
    }
    const bool run = state.range(0) == 1;
    if (run && !b->window->running()) {
        b->window->findChild<QLineEdit*>(QStringLiteral("T1"))->setText(QStringLiteral("BG1ABC"));
        if (!b->window->startRun()) {
            state.SkipWithError("the run did not start");
            return;
        }
        QTest::qWait(1000); // the band's stream under way
    } else if (!run && b->window->running()) {
        b->window->stopRun();
    }
    b->key->setFocus();
    double sinkMs = 0;
    int sinkCounted = 0;
    for (auto _ : state) {
        QTest::qWait(80); // the key up and let go, past the key-repeat hold
        const SidetoneTiming& timing = *b->timing;
        const std::size_t before = timing.keyDownAt;
        const std::size_t heard = timing.heard;
        const std::size_t written = sinkLength();
        sendSpace(b->key, QEvent::KeyPress);
        QElapsedTimer clock;
        clock.start();
        while (timing.keyDownAt == before && clock.elapsed() < 1000) {
            QThread::usleep(200);
        }
        const std::size_t at = timing.keyDownAt;
        state.SetIterationTime(
            at > heard ? static_cast<double>(at - heard) / SidetoneTiming::kSampleRate : 0.0);
        QTest::qWait(40);
        sendSpace(b->key, QEvent::KeyRelease);
        if (!run) {
            QTest::qWait(60);
            const std::vector<tinkvell::test::Burst> bursts = tinkvell::test::burstsOf(
                tinkvell::test::sinkSamples(tinkvell::test::sinkPath(serverFolder())), written,
                tinkvell::test::kSinkRate / 100);
            if (!bursts.empty()) {
                sinkMs += static_cast<double>(bursts.front().start - written) * 1000 /
                          tinkvell::test::kSinkRate;
                ++sinkCounted;
            }
        }
    }
    if (sinkCounted > 0) {
        state.counters["sink_ms"] = sinkMs / sinkCounted;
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
    QApplication app(argc, argv);
    installFontSubstitutions();
    for (const int run : {0, 1}) {
        benchmark::RegisterBenchmark("KeyToSound", BM_KeyToSound)
            ->Arg(run)
            ->ArgName("run")
            ->Iterations(1)
            ->Repetitions(50)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Bench* b = benchState().get(); b != nullptr && b->window != nullptr) {
        b->window->stopRun();
    }
    benchState().reset();
    return server.stop() ? 0 : 1;
}
