// Sound during the program's own heavy work: the translation window plays its
// Morse box while the GUI thread does one real job, through a private
// PulseAudio server that this program starts for itself
// (tests/sound_server/pulse_server.sh) and stops at the end. The sound is fed
// on the sound module's own thread, so the goal is no gap at all.
//
//   Load/none           nothing: the silence a loaded machine puts in by itself
//   Load/stopped300ms   the check: the whole program stopped for 0.3 s, a real gap
//   Load/busy1s         the GUI thread spins for 1 s (sound_play_bench's Busy/gap/1000)
//   Load/sidePanel      the translation window's panel button opens the side panel, until
//                       its page has loaded or failed to; the first repetition is the
//                       program's first opening (it loads the web view module and starts
//                       the engine), later ones follow a title-bar close; counters
//                       click_ms (the button alone) and page_ok (0: the page failed,
//                       as the program's own page does without a network)
//   Load/sidePanelLocalPage  the same with a local article of about 200 KB in place of
//                       the program's page, which loads where there is no network
//   Load/export36min    导出声音 writes the Morse box's clip (36 minutes, about 200 MB) as
//                       a WAV file; the file dialog is answered by typing the path into
//                       its name box; counters clip_min and file_MiB
//   Load/railFence8MiB  栅栏易位 in the encryption window on 8 MiB of words (8,388,608
//                       characters), until the lower box has taken the whole result;
//                       counter click_ms (the button alone, before the box fills)
//
// Each repetition plays the Morse box (a clip of five minutes at 20 WPM; of 36
// minutes for the export, which writes the box's own clip), starts the job
// 0.5 s in, lets the sound go on for 2 s after the job has returned, then
// stops it. The private server's sink samples are walked against the clip as
// rendered, from its first sound to the sample heard at the stop: a run of
// silence in place of clip samples is a gap (the rest follows it later), any
// other difference is a sample lost, changed or out of order.
//
// The benchmark's time is the longest gap, also the counter longest_gap_ms;
// gap_at_s is the clip time it held up, to set against job_from_s and
// job_to_s, the clip time heard when the job started and when it returned.
// Further counters: total_gap_ms (all gaps), in_order (1 when every compared
// clip sample reached the sink unchanged and in order; else 0, and
// changed_at_s is the clip time of the first difference), load_ms (the job's
// wall-clock time, the GUI thread busy or in its own event loop), compared_s
// (clip time compared) and boxes (modal boxes other than the export's file
// dialog and progress, answered and printed).
// Every modal window is answered by a timer that polls
// QApplication::activeModalWidget(), so no job waits on a box.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset); as root the
// web engine needs its sandbox off, and QTWEBENGINE_DISABLE_SANDBOX=1 is set
// here when it is unset.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "app/window_registry.h"
#include "bench/bench_text.h"
#include "bench/ui/clip_comparison.h"
#include "bench/ui/private_sound_server.h"
#include "codec/morse_codec.h"
#include "sound/rendering.h"
#include "sound/wav_writing.h"
#include "tests/ui/support/sink_capture.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/sound_strip.h"
#include "ui/sound_output/sound_output_module.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form9.h"

namespace {

using namespace tinkvell::ui;

constexpr int kLeadMs = 500;           // playing before the job starts
constexpr int kSettleMs = 2000;        // playing after the job has returned
constexpr int kPageTimeoutMs = 60000;  // the side panel's page, loaded or failed
constexpr int kFillTimeoutMs = 120000; // the encryption window's lower box taking its result
constexpr std::size_t kRailFenceCharacters = std::size_t{8} << 20;
constexpr double kExportMinutes = 36;
constexpr qint64 kQuietTailBytes = 24000; // a quarter second of the sink's samples

// Random words as Morse code.
QString morseOfWords(std::size_t characters)
{
    const auto encoded = tinkvell::codec::encode(tinkvell::bench::plainWords(characters), {});
    return QString::fromStdU16String(std::get<tinkvell::codec::Done>(encoded).result.text);
}

// The private server's folder.
QString& serverFolder()
{
    static QString folder;
    return folder;
}

QString sinkPath() { return serverFolder() + QStringLiteral("/sink.raw"); }

// Whether the sink's last quarter second is silent; `count` gets the number
// of its samples either way. Only the tail is read: the file grows all run long.
bool sinkEndsQuiet(std::size_t* count)
{
    QFile file(sinkPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 bytes = file.size() / 2 * 2;
    *count = static_cast<std::size_t>(bytes / 2);
    if (bytes < kQuietTailBytes || !file.seek(bytes - kQuietTailBytes)) {
        return false;
    }
    const QByteArray tail = file.read(kQuietTailBytes);
    return tail.size() == kQuietTailBytes &&
           std::all_of(tail.begin(), tail.end(), [](char byte) { return byte == 0; });
}

// Waits until the sink's samples end in a quarter second of silence; their count.
std::size_t quietSink()
{
    std::size_t count = 0;
    QElapsedTimer clock;
    clock.start();
    while (!sinkEndsQuiet(&count) && clock.elapsed() < 10000) {
        QTest::qWait(20);
    }
    return count;
}

// Answers every modal window while it lives: the export's file dialog with
// the save path (typed into its name box, as a user would), the export's
// progress by leaving it be (it closes itself), any other box by its escape
// (else default) button, noting its text.
class ModalAnswerer final : public QObject {
public:
    ModalAnswerer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start();
    }

    void setSavePath(const QString& path) { m_savePath = path; }

    [[nodiscard]] bool savedByDialog() const noexcept { return m_saved; }

    // The texts of the boxes answered other than the file dialog and progress.
    [[nodiscard]] const QStringList& boxes() const noexcept { return m_boxes; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answerFileDialog(dialog);
        } else if (qobject_cast<QProgressDialog*>(modal) != nullptr) {
            return;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_boxes << box->text();
            QAbstractButton* button = box->escapeButton();
            if (button == nullptr) {
                button = box->defaultButton();
            }
            if (button != nullptr) {
                button->click();
            } else {
                box->reject();
            }
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            m_boxes << other->windowTitle();
            other->reject();
        } else {
            m_boxes << modal->windowTitle();
            modal->close();
        }
    }

    void answerFileDialog(QFileDialog* dialog)
    {
        // The dialog may still be reading its folder and set its own choice
        // again; the path is typed until the dialog holds it.
        if (m_savePath.isEmpty() || ++m_dialogTicks > 3000) {
            m_boxes << dialog->windowTitle();
            dialog->reject();
            return;
        }
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(m_savePath);
        } else {
            dialog->selectFile(m_savePath);
        }
        if (dialog->selectedFiles().value(0) != m_savePath) {
            return;
        }
        m_saved = true;
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), which checks the name
    }

    QTimer m_timer;
    QString m_savePath;
    QStringList m_boxes;
    bool m_saved = false;
    int m_dialogTicks = 0;
};

// The page the side panel loads in place of its own; empty: its own.
QString& panelPage()
{
    static QString page;
    return page;
}

struct Window final {
    WindowManager manager;
    QWidget* form = nullptr;
    TextBox* morseBox = nullptr;
    QPushButton* play = nullptr;
    SoundStrip* strip = nullptr;
};

// The windows, which main() destroys before the application.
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
        w->manager.registerWindow(WindowId::Form9, [](WindowManager& manager) {
            ManagedWindow* made = makeForm9(manager);
            if (made != nullptr && !panelPage().isEmpty()) {
                made->findChild<QTimer*>(QStringLiteral("Timer1"))->setProperty("Tag", panelPage());
            }
            return made;
        });
        w->form = w->manager.show(WindowId::Form2);
        (void)QTest::qWaitForWindowExposed(w->form);
        w->morseBox = w->form->findChild<TextBox*>(QStringLiteral("T1"));
        w->play = w->form->findChild<QPushButton*>(QStringLiteral("soundPlay"));
        w->strip = w->form->findChild<SoundStrip*>();
        w->form->findChild<QSpinBox*>(QStringLiteral("soundSpeed"))->setValue(20);
    }
    return *w;
}

void setMorse(const QString& morse)
{
    Window& w = window();
    if (w.morseBox->text() != morse) {
        w.morseBox->setText(morse);
        w.morseBox->finishFilling();
    }
}

// The Morse box's clip in minutes at its speed (20 WPM).
double clipMinutes(const QString& morse)
{
    setMorse(morse);
    return static_cast<double>(window().strip->currentClip().layout.totalSamples) /
           SoundStrip::kSampleRate / 60;
}

// Random words as Morse code, just long enough to last `minutes` at 20 WPM:
// the length scaled from a first try, then grown a little at a time.
QString morseLasting(double minutes)
{
    std::size_t characters = 500;
    characters = static_cast<std::size_t>(static_cast<double>(characters) * minutes /
                                          clipMinutes(morseOfWords(characters)));
    QString morse = morseOfWords(characters);
    while (clipMinutes(morse) < minutes) {
        characters += 10;
        morse = morseOfWords(characters);
    }
    return morse;
}

// Played under every job but the export: longer than any of them.
const QString& fiveMinutes()
{
    static const QString morse = morseLasting(5);
    return morse;
}

// The export writes the clip the Morse box holds.
const QString& exportMorse()
{
    static const QString morse = morseLasting(kExportMinutes);
    return morse;
}

// Waits while the clip plays, at most a minute; false when it still plays.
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

// The clip's samples [0, heard) against the sink's from `before` on.
tinkvell::bench::ClipComparison compare(const SoundStrip::Clip& clip, std::size_t heard,
                                        std::size_t before)
{
    std::vector<std::int16_t> rendered(heard);
    tinkvell::sound::renderInto(clip.timeline, clip.layout, clip.voice, 0,
                                std::span<std::int16_t>(rendered));
    return tinkvell::bench::compareWithSink(rendered, tinkvell::test::sinkSamples(sinkPath()),
                                            before);
}

// What a job is given: the answerer of modal boxes and the counters it may add.
struct Job final {
    ModalAnswerer& answerer;
    benchmark::UserCounters& counters;
};

// A job run on the GUI thread while the translation window plays.
struct Load final {
    const QString& (*morse)();        // what the Morse box plays
    std::function<QString()> prepare; // before playing; the empty text when ready
    std::function<QString(Job&)> run; // the job; the empty text when it did its work
    std::function<void()> tidy;       // after the sound has stopped
};

void measureGap(benchmark::State& state, const Load& load)
{
    Window& w = window();
    for (auto _ : state) {
        ModalAnswerer answerer;
        setMorse(load.morse());
        const QString unprepared = load.prepare ? load.prepare() : QString();
        if (!unprepared.isEmpty()) {
            state.SkipWithError(unprepared.toStdString().c_str());
            return;
        }
        const SoundStrip::Clip clip = w.strip->currentClip();
        const std::size_t before = quietSink();
        QTest::mouseClick(w.play, Qt::LeftButton);
        SoundPlayer* player = SoundStrip::player();
        if (player == nullptr || !player->playing()) {
            state.SkipWithError("no sound: is the private server running?");
            return;
        }
        QTest::qWait(kLeadMs);

        QElapsedTimer clock;
        clock.start();
        const std::size_t jobFrom = player->heardSamples();
        Job job{answerer, state.counters};
        const QString failure = load.run(job);
        const double loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const std::size_t jobTo = player->heardSamples();
        QTest::qWait(kSettleMs);

        // Everything up to the heard sample has left the server unfaded.
        const std::size_t heard = player->heardSamples();
        if (player->playing()) {
            QTest::mouseClick(w.play, Qt::LeftButton);
        }
        if (!waitUntilQuiet()) {
            state.SkipWithError("the sound does not stop");
            return;
        }
        (void)quietSink();
        if (load.tidy) {
            load.tidy();
        }
        for (const QString& box : answerer.boxes()) {
            std::fprintf(stderr, "answered a modal box: %s\n", qPrintable(box));
        }
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            return;
        }

        const tinkvell::bench::ClipComparison c = compare(clip, heard, before);
        constexpr double kPerMs = SoundStrip::kSampleRate / 1000.0;
        state.SetIterationTime(static_cast<double>(c.longestGap) / SoundStrip::kSampleRate);
        state.counters["longest_gap_ms"] = static_cast<double>(c.longestGap) / kPerMs;
        if (c.longestGap > 0) {
            state.counters["gap_at_s"] =
                static_cast<double>(c.longestGapAt) / SoundStrip::kSampleRate;
        }
        state.counters["job_from_s"] = static_cast<double>(jobFrom) / SoundStrip::kSampleRate;
        state.counters["job_to_s"] = static_cast<double>(jobTo) / SoundStrip::kSampleRate;
        state.counters["total_gap_ms"] = static_cast<double>(c.totalGap) / kPerMs;
        state.counters["in_order"] = c.inOrder ? 1 : 0;
        if (!c.inOrder) {
            state.counters["changed_at_s"] =
                static_cast<double>(c.changedAt) / SoundStrip::kSampleRate;
        }
        state.counters["load_ms"] = loadMs;
        state.counters["compared_s"] = static_cast<double>(heard) / SoundStrip::kSampleRate;
        state.counters["boxes"] = static_cast<double>(answerer.boxes().size());
    }
}

// --- The jobs ---------------------------------------------------------------------------------

// The whole program, its sound thread too, stopped for 0.3 s by a helper
// shell (SIGSTOP, then SIGCONT): the check that the comparison sees a real
// gap, about 0.3 s less what the server still held.
QString stopProgram(Job& /*job*/)
{
    const std::string helper = "sh -c 'sleep 0.05; kill -STOP " + std::to_string(getpid()) +
                               "; sleep 0.3; kill -CONT " + std::to_string(getpid()) + "' &";
    if (std::system(helper.c_str()) != 0) {
        return QStringLiteral("the helper did not start");
    }
    QTest::qWait(600);
    return {};
}

QString spinOneSecond(Job& /*job*/)
{
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 1000) {
    }
    return {};
}

// Presses the panel button and runs the event loop until the panel's page
// has loaded or failed to (the program's own page fails without a network,
// after the engine has started and drawn its error page).
QString openSidePanel(Job& job)
{
    Window& w = window();
    auto* toggle = w.form->findChild<KitButton*>(QStringLiteral("jcbutton10"));
    if (toggle == nullptr) {
        return QStringLiteral("no panel button");
    }
    QElapsedTimer click;
    click.start();
    toggle->click();
    job.counters["click_ms"] = static_cast<double>(click.nsecsElapsed()) / 1e6;
    ManagedWindow* panel = w.manager.window(WindowId::Form9);
    QWidget* view =
        panel != nullptr ? panel->findChild<QWidget*>(QStringLiteral("WebBrowser1")) : nullptr;
    if (view == nullptr) {
        return QStringLiteral("the side panel did not open");
    }
    // The view starts loading from a timer, so nothing has finished yet.
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    if (!finished.wait(kPageTimeoutMs)) {
        return QStringLiteral("the side panel's page never finished");
    }
    job.counters["page_ok"] = finished.takeFirst().value(0).toBool() ? 1 : 0;
    return {};
}

void closeSidePanel()
{
    ManagedWindow* panel = window().manager.window(WindowId::Form9);
    if (panel != nullptr) {
        panel->close(); // the title-bar close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The exported file and the side panel's local page.
QTemporaryDir& scratchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString exportPath() { return scratchFolder().filePath(QStringLiteral("export.wav")); }

// A local article for the side panel: a heading and 400 paragraphs of words
// (about 200 KB), so that the engine lays out and draws a real page.
QString writeLocalPage()
{
    const std::u16string words = tinkvell::bench::plainWords(200000);
    QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                  "<title>摩尔斯电码</title></head><body><h1>摩尔斯电码</h1>");
    for (std::size_t at = 0; at < words.size(); at += 500) {
        html += QStringLiteral("<p>") + QString::fromStdU16String(words.substr(at, 500)) +
                QStringLiteral("</p>");
    }
    html += QStringLiteral("</body></html>");
    const QString path = scratchFolder().filePath(QStringLiteral("article.html"));
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write(html.toUtf8()) < 0) {
        return {};
    }
    return QUrl::fromLocalFile(path).toString();
}

QString exportClip(Job& job)
{
    Window& w = window();
    auto* button = w.form->findChild<QPushButton*>(QStringLiteral("soundExport"));
    if (button == nullptr) {
        return QStringLiteral("no export button");
    }
    job.answerer.setSavePath(exportPath());
    QTest::mouseClick(button, Qt::LeftButton);
    const std::size_t samples = w.strip->currentClip().layout.totalSamples;
    const std::uint64_t expected = tinkvell::sound::wavFileBytes(samples);
    job.counters["clip_min"] = static_cast<double>(samples) / SoundStrip::kSampleRate / 60;
    job.counters["file_MiB"] = static_cast<double>(expected) / (1 << 20);
    if (!job.answerer.savedByDialog()) {
        return QStringLiteral("the export's file dialog did not take the path");
    }
    if (static_cast<std::uint64_t>(QFileInfo(exportPath()).size()) != expected) {
        return QStringLiteral("the exported file is not the whole clip");
    }
    return {};
}

ManagedWindow* encryptionWindow() { return window().manager.ensureCreated(WindowId::Form7); }

// The encryption window shown beside the playing window, its upper box
// holding the words (put in once, before any sound plays).
QString prepareRailFence()
{
    ManagedWindow* form7 = encryptionWindow();
    if (form7 == nullptr) {
        return QStringLiteral("no encryption window");
    }
    form7->show();
    auto* upper = form7->findChild<TextBox*>(QStringLiteral("T1"));
    auto* lower = form7->findChild<TextBox*>(QStringLiteral("T2"));
    if (upper == nullptr || lower == nullptr) {
        return QStringLiteral("the encryption window has no T1 or T2");
    }
    if (upper->text().size() != static_cast<qsizetype>(kRailFenceCharacters)) {
        upper->setText(
            QString::fromStdU16String(tinkvell::bench::plainWords(kRailFenceCharacters)));
        upper->finishFilling();
    }
    lower->setText({});
    QCoreApplication::processEvents();
    return {};
}

QString railFence(Job& job)
{
    ManagedWindow* form7 = encryptionWindow();
    auto* button = form7->findChild<KitButton*>(QStringLiteral("jcbutton3"));
    auto* lower = form7->findChild<TextBox*>(QStringLiteral("T2"));
    if (button == nullptr) {
        return QStringLiteral("no 栅栏易位 button");
    }
    QElapsedTimer click;
    click.start();
    button->click();
    job.counters["click_ms"] = static_cast<double>(click.nsecsElapsed()) / 1e6;
    // The long result goes into the box in parts while the program is idle.
    QElapsedTimer clock;
    clock.start();
    while (lower->isFilling() && clock.elapsed() < kFillTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return lower->isFilling() ? QStringLiteral("the lower box did not take the result") : QString();
}

void tidyRailFence()
{
    ManagedWindow* form7 = encryptionWindow();
    auto* lower = form7->findChild<TextBox*>(QStringLiteral("T2"));
    if (lower->text().size() != static_cast<qsizetype>(kRailFenceCharacters)) {
        std::fprintf(stderr, "栅栏易位 gave %lld characters, not %zu\n",
                     static_cast<long long>(lower->text().size()), kRailFenceCharacters);
    }
    lower->setText({});
    form7->hide();
}

void registerLoad(const char* name, const Load& load, int repetitions)
{
    benchmark::RegisterBenchmark(name, [load](benchmark::State& state) { measureGap(state, load); })
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    tinkvell::bench::PrivateSoundServer server;
    if (!server.started()) {
        return 1;
    }
    serverFolder() = server.folder();

    QApplication app(argc, argv);
    installFontSubstitutions();
    const auto none = [](Job& /*job*/) { return QString(); };
    registerLoad("Load/none", {fiveMinutes, {}, none, {}}, 3);
    registerLoad("Load/stopped300ms", {fiveMinutes, {}, stopProgram, {}}, 2);
    registerLoad("Load/busy1s", {fiveMinutes, {}, spinOneSecond, {}}, 3);
    registerLoad("Load/sidePanel", {fiveMinutes, {}, openSidePanel, closeSidePanel}, 4);
    const auto localPage = [] {
        panelPage() = writeLocalPage();
        return panelPage().isEmpty() ? QStringLiteral("cannot write the local page") : QString();
    };
    registerLoad("Load/sidePanelLocalPage", {fiveMinutes, localPage, openSidePanel, closeSidePanel},
                 3);
    registerLoad("Load/export36min",
                 {exportMorse, {}, exportClip, [] { QFile::remove(exportPath()); }}, 3);
    registerLoad("Load/railFence8MiB", {fiveMinutes, prepareRailFence, railFence, tidyRailFence},
                 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windows().reset();

    return server.stop() ? 0 : 1;
}
