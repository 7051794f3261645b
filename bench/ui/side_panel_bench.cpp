// The side panel: how long the translation window's panel button takes until
// a (local) page is shown, and what the web engine costs in memory. The first
// opening loads the web view module and starts the engine, so it can happen
// only once per process; it runs first, exactly once, and reports the
// process's memory before and after as counters. Later openings (after a
// title-bar close) and a hide-and-show are measured as usual.
//
// Run on the offscreen platform; as root the engine needs its sandbox off:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bin/side_panel_bench

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "app/window_registry.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form9.h"

using namespace tinkvell::ui;

namespace {

constexpr int kLoadTimeoutMs = 60000;

// A memory figure of /proc/<pid>/status ("VmRSS", "VmHWM") in MiB; 0 when unknown.
double statusMiB(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return 0;
}

// The resident memory of this process's child processes (the engine's helpers), in MiB.
double childrenRssMiB()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    double total = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (comm) state ppid ...: the parent follows the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1()) {
            total += statusMiB(pid, "VmRSS");
        }
    }
    return total;
}

struct Bench final {
    QTemporaryDir pages;
    QUrl page;
    WindowManager manager;
    KitButton* toggle = nullptr;
};

Bench* bench = nullptr;

// Presses the panel button and runs the event loop until the new view has
// loaded; false on a timeout. The time the press itself took goes to `pressMs`.
bool openAndWaitForThePage(double* pressMs = nullptr)
{
    QElapsedTimer press;
    press.start();
    bench->toggle->click();
    if (pressMs != nullptr) {
        *pressMs = static_cast<double>(press.nsecsElapsed()) / 1e6;
    }
    ManagedWindow* panel = bench->manager.window(WindowId::Form9);
    QWidget* view =
        panel != nullptr ? panel->findChild<QWidget*>(QStringLiteral("WebBrowser1")) : nullptr;
    if (view == nullptr) {
        return false;
    }
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(view, SIGNAL(loadFinished(bool)), &loop, SLOT(quit()));
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    guard.start(kLoadTimeoutMs);
    return loop.exec() == 0;
}

// Closes the panel from its title bar.
void closePanel()
{
    bench->manager.window(WindowId::Form9)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FirstOpening(benchmark::State& state)
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    const double rssBefore = statusMiB(self, "VmRSS");
    const double hwmBefore = statusMiB(self, "VmHWM");
    double pressMs = 0;
    for (auto _ : state) {
        if (!openAndWaitForThePage(&pressMs)) {
            state.SkipWithError("the panel did not load its page");
            return;
        }
    }
    state.counters["press_ms"] = pressMs;
    state.counters["VmRSS_before_MiB"] = rssBefore;
    state.counters["VmHWM_before_MiB"] = hwmBefore;
    state.counters["VmRSS_open_MiB"] = statusMiB(self, "VmRSS");
    state.counters["VmHWM_open_MiB"] = statusMiB(self, "VmHWM");
    state.counters["helpers_RSS_MiB"] = childrenRssMiB();
    closePanel();
}
BENCHMARK(BM_FirstOpening)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpeningAfterClose(benchmark::State& state)
{
    for (auto _ : state) {
        if (!openAndWaitForThePage()) {
            state.SkipWithError("the panel did not load its page");
            return;
        }
        state.PauseTiming();
        closePanel();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpeningAfterClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HideAndShow(benchmark::State& state)
{
    if (!openAndWaitForThePage()) {
        state.SkipWithError("the panel did not load its page");
        return;
    }
    for (auto _ : state) {
        bench->toggle->click();
        bench->toggle->click();
    }
    closePanel();
}
BENCHMARK(BM_HideAndShow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Bench setup;
    bench = &setup;
    {
        QFile page(setup.pages.filePath(QStringLiteral("page.html")));
        if (!page.open(QIODevice::WriteOnly)) {
            return 1;
        }
        page.write("<!doctype html><html><head><meta charset=\"utf-8\"><title>page</title></head>"
                   "<body><h1>\xe7\xbf\xbb\xe8\xaf\x91</h1>"
                   "<p>A local stand-in for the translation page.</p>"
                   "</body></html>");
        setup.page = QUrl::fromLocalFile(page.fileName());
    }
    registerWindows(setup.manager);
    setup.manager.registerWindow(WindowId::Form9, [](WindowManager& manager) {
        ManagedWindow* made = makeForm9(manager);
        if (made != nullptr) {
            made->findChild<QTimer*>(QStringLiteral("Timer1"))
                ->setProperty("Tag", bench->page.toString());
        }
        return made;
    });
    ManagedWindow* form2 = setup.manager.show(WindowId::Form2);
    setup.toggle =
        form2 != nullptr ? form2->findChild<KitButton*>(QStringLiteral("jcbutton10")) : nullptr;
    if (setup.toggle == nullptr) {
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench = nullptr;
    return 0;
}
