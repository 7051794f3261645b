// The sound controls of the translation window, driven as a user drives them,
// through a real sound server: a private PulseAudio server whose sink writes
// everything it plays to a file (tests/sound_server/pulse_server.sh, started
// by ctest as a fixture). What reached the sink is compared with the clip the
// sound library renders for the same text and settings.
//
// Run with TINKVELL_SOUND_NO_SERVER=1 and PULSE_SERVER pointing nowhere, the
// no-server case checks the warning and that export still works.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "sound/rendering.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"
#include "tests/sound/wav_files.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/sink_capture.h"
#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/sound_strip.h"
#include "ui/sound_output/sound_output_module.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;
using tinkvell::test::registerStubWindows;
using tinkvell::test::sinkSamples;

namespace {

const QString kNothingToPlay = u"电码框里没有可以播放的电码！"_s;
const QString kNoOutput = u"找不到声音输出设备（或声音服务没有运行），无法播放！"_s;

const auto kStubbed = {WindowId::Form3, WindowId::Form4, WindowId::Form7, WindowId::Form8};

// The strip's controls, left to right.
const char* const kStripControls[] = {"soundPlay", "soundSpeed", "soundSettingsButton",
                                      "soundExport"};

struct Controls final {
    QPointer<Form2> window;
    SoundStrip* strip = nullptr;
    QPlainTextEdit* T1 = nullptr;
    QLineEdit* T3 = nullptr;
    QPushButton* play = nullptr;
    QSpinBox* speed = nullptr;
    QPushButton* settings = nullptr;
    QPushButton* exportButton = nullptr;

    [[nodiscard]] bool complete() const
    {
        return window != nullptr && strip != nullptr && T1 != nullptr && T3 != nullptr &&
               play != nullptr && speed != nullptr && settings != nullptr &&
               exportButton != nullptr;
    }
};

// Waits until the sink's file ends in a quarter second of silence (anything
// played before has reached it) and returns its length in samples.
std::size_t quietSinkLength(const QString& path)
{
    constexpr std::size_t kQuiet = 12000;
    std::vector<std::int16_t> samples;
    const auto quiet = [&] {
        samples = sinkSamples(path);
        return samples.size() > kQuiet && std::all_of(samples.end() - kQuiet, samples.end(),
                                                      [](std::int16_t s) { return s == 0; });
    };
    (void)QTest::qWaitFor(quiet, 5000);
    return samples.size();
}

// The silences the sink put in place of the clip's samples, in samples, each
// in order (none when every sample arrived in order, unchanged, without a
// break); empty and a failure text when a sample arrived changed or not at all.
struct Comparison final {
    std::vector<std::size_t> gaps;
    QString failure;
    std::size_t end = 0; // in the sink, just after the clip's last sample
    // On a failure: the first sample that differs, in the clip and in the sink.
    std::size_t changed = 0;
    std::size_t changedInSink = 0;
};

std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from);

Comparison compareWithSink(const std::vector<std::int16_t>& rendered,
                           const std::vector<std::int16_t>& sink, std::size_t start)
{
    Comparison result;
    std::size_t at = start - firstSound(rendered, 0);
    for (std::size_t n = 0; n < rendered.size(); ++n) {
        if (at < sink.size() && sink[at] != rendered[n] && sink[at] == 0 && rendered[n] != 0) {
            std::size_t gap = 0;
            while (at < sink.size() && sink[at] == 0) {
                ++at;
                ++gap;
            }
            result.gaps.push_back(gap);
        }
        if (at >= sink.size() || sink[at] != rendered[n]) {
            result.changed = n;
            result.changedInSink = at;
            result.failure = u"sample "_s + QString::number(n) + u" of "_s +
                             QString::number(rendered.size()) + u": sink "_s +
                             (at < sink.size() ? QString::number(sink[at]) : u"(ended)"_s) +
                             u", rendered "_s + QString::number(rendered[n]);
            return result;
        }
        ++at;
    }
    result.end = at;
    return result;
}

std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from)
{
    for (std::size_t n = from; n < samples.size(); ++n) {
        if (samples[n] != 0) {
            return n;
        }
    }
    return samples.size();
}

// The raised-cosine fade of a stopped clip, as long as the player makes it.
constexpr std::size_t kFadeSamples = 480;

// The clip's sample at which the sink's sound, from `changed` (the clip's
// first sample to differ, at `changedInSink` in the sink) up to `end` in the
// sink, is the clip under the fade, sample for sample; none when it is not.
std::optional<std::size_t> fadeStart(const std::vector<std::int16_t>& rendered,
                                     const std::vector<std::int16_t>& sink, std::size_t changed,
                                     std::size_t changedInSink, std::size_t end)
{
    for (std::size_t from = changed + 1; from-- > changed - std::min(changed, kFadeSamples);) {
        bool fits = end > changedInSink;
        for (std::size_t at = changedInSink; fits && at < end; ++at) {
            const std::size_t n = changed + (at - changedInSink);
            const double x = static_cast<double>(n - from) / kFadeSamples;
            const auto faded = n - from >= kFadeSamples || n >= rendered.size()
                                   ? 0
                                   : std::lround(rendered[n] * (0.5 + 0.5 * std::cos(M_PI * x)));
            fits = sink[at] == faded;
        }
        if (fits) {
            return from;
        }
    }
    return std::nullopt;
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

// Answers the next save dialog with `path` (or cancels it when empty) and
// notes the name it proposed.
class SaveDialogResponder final : public QObject {
public:
    explicit SaveDialogResponder(QString path) : m_path(std::move(path))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // Never leave a test hanging on the dialog.
            if (++m_ticks > 3000) {
                m_timer.stop();
                gaveUp = true;
                dialog->reject();
                return;
            }
            if (!shown) {
                shown = true;
                proposed = dialog->selectedFiles().value(0);
                acceptsSave = dialog->acceptMode() == QFileDialog::AcceptSave;
            }
            if (m_path.isEmpty()) {
                m_timer.stop();
                dialog->reject();
                return;
            }
            // The dialog may still be reading its folder and set its own
            // choice again (slowly on a busy machine); type the path into its
            // name box as a user would, and accept only once it holds it.
            if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) {
                name->setText(m_path);
            } else {
                dialog->selectFile(m_path);
            }
            if (dialog->selectedFiles().value(0) != m_path) {
                return;
            }
            m_timer.stop();
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), which checks the name
        });
        m_timer.start();
    }

    bool shown = false;
    bool gaveUp = false; // the dialog never took the path
    bool acceptsSave = false;
    QString proposed;

private:
    QString m_path;
    QTimer m_timer;
    int m_ticks = 0;
};

} // namespace

class Form2SoundTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void stripStaysInItsSpan();
    void stripIsLabelledAndTabbedInOrder();
    void settingsHaveTheirDefaultsAndRanges();
    void bandConditionsReachTheClipAndExport();
    void effectiveSpeedFollowsOrStaysBelow_data();
    void effectiveSpeedFollowsOrStaysBelow();
    void nothingToPlayWarns_data();
    void nothingToPlayWarns();
    void exportWritesTheClipAsWav();
    void exportCancelledWritesNothing();
    void exportTooLongIsRefusedBeforeAnything();
    void exportCancelledMidwayLeavesNothing();
    void exportDialogSavesNoState();
    void playbackReachesTheSinkWhole_data();
    void playbackReachesTheSinkWhole();
    void stopFadesOutAtOnce_data();
    void stopFadesOutAtOnce();
    void playbackOutlastsTheFill();
    void noServerWarnsAndExportStillWorks();
    void busyWindowDoesNotTearTheSound_data();
    void busyWindowDoesNotTearTheSound();
    void minimisingKeepsPlaying();
    void serverAwayWarnsAndBackPlays();
    void stalledServerWarnsWithoutFreezing();

private:
    void setUpTestCase() override;
    void registerTestWindows(WindowManager& manager) override;
    void tearDownTest() override;

    Controls open();
    // Plays `clip` from the window of `c`: every sample reaches the sink in
    // order (`gaps` counts the underrun silences between them), each code is
    // highlighted once and in order, and nothing sounds after the clip.
    void playAndCompare(const Controls& c, const SoundStrip::Clip& clip,
                        const std::vector<std::int16_t>& rendered, int& gaps);
    // Plays the clip of `c`, blocking the GUI thread `busyMilliseconds` in
    // the middle; the longest silence the sink got in place of clip samples,
    // and each one in milliseconds.
    void playWhileBusy(const Controls& c, int busyMilliseconds, std::size_t& longest,
                       QStringList& gaps);
    // False unless the private server runs (the test then skips).
    [[nodiscard]] bool serverRuns() const;

    QString m_serverDir;
    bool m_noServerRun = false;
    bool m_breakRun = false; // the server is this run's own, to be stopped mid-play
};

void Form2SoundTest::setUpTestCase()
{
    m_noServerRun = qEnvironmentVariableIsSet("TINKVELL_SOUND_NO_SERVER");
    m_breakRun = qEnvironmentVariableIsSet("TINKVELL_SOUND_BREAK");
    m_serverDir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    if (!m_noServerRun && !m_serverDir.isEmpty()) {
        qputenv("PULSE_SERVER", (u"unix:"_s + m_serverDir + u"/native"_s).toLocal8Bit());
    }
}

void Form2SoundTest::registerTestWindows(WindowManager& manager)
{
    WindowTest::registerTestWindows(manager);
    registerStubWindows(manager, kStubbed);
}

// Lets a fade of a window closed while playing end before the next test.
void Form2SoundTest::tearDownTest()
{
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player() == nullptr || !SoundStrip::player()->playing(),
                             5000);
}

Controls Form2SoundTest::open()
{
    auto* window = qobject_cast<Form2*>(manager().show(WindowId::Form2));
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return {};
    }
    Controls c;
    c.window = window;
    c.strip = window->findChild<SoundStrip*>();
    c.T1 = window->findChild<QPlainTextEdit*>(u"T1"_s);
    c.T3 = window->findChild<QLineEdit*>(u"T3"_s);
    c.play = window->findChild<QPushButton*>(u"soundPlay"_s);
    c.speed = window->findChild<QSpinBox*>(u"soundSpeed"_s);
    c.settings = window->findChild<QPushButton*>(u"soundSettingsButton"_s);
    c.exportButton = window->findChild<QPushButton*>(u"soundExport"_s);
    return c;
}

bool Form2SoundTest::serverRuns() const
{
    return !m_noServerRun && tinkvell::test::privateServerRuns(m_serverDir);
}

// The strip holds the span from 2280 to 6060 twips right of Label1, at most
// 360 twips high above T1, its controls side by side, each wide enough for
// its caption; Label1 and T1 keep their places. Also run at scale factor 2.
void Form2SoundTest::stripStaysInItsSpan()
{
    const Controls c = open();
    QVERIFY(c.complete());
    const QRect span = toPixels({2280, 120, 6060 - 2280, 360});
    auto* label1 = c.window->findChild<QLabel*>(u"Label1"_s);
    QVERIFY(label1 != nullptr);
    QCOMPARE(label1->geometry(), toPixels({240, 120, 1935, 375}));
    QCOMPARE(c.T1->geometry(), toPixels({240, 480, 7455, 1695}));
    QRect previous;
    for (const char* name : kStripControls) {
        auto* control = c.window->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(control != nullptr, name);
        const QRect at = control->geometry();
        QVERIFY2(span.contains(at),
                 qPrintable(QString::fromLatin1(name) + u" at "_s + QString::number(at.x()) +
                            u","_s + QString::number(at.width())));
        QVERIFY2(!at.intersects(label1->geometry()) && !at.intersects(c.T1->geometry()), name);
        QVERIFY2(previous.isNull() || at.left() > previous.right(), name);
        QVERIFY2(control->isVisible(), name);
        // Room for the caption, or for "60 字/分" and the arrows in the spin box.
        const auto* button = qobject_cast<QPushButton*>(control);
        const QString text = button != nullptr ? button->text() : u"60 字/分"_s;
        const int needs =
            control->fontMetrics().horizontalAdvance(text) + (button != nullptr ? 8 : 24);
        QVERIFY2(needs <= at.width(),
                 qPrintable(QString::fromLatin1(name) + u" needs "_s + QString::number(needs) +
                            u" px, has "_s + QString::number(at.width())));
        QVERIFY2(control->height() >= control->fontMetrics().height() + 4, name);
        previous = at;
    }
}

void Form2SoundTest::stripIsLabelledAndTabbedInOrder()
{
    const Controls c = open();
    QVERIFY(c.complete());
    QWidget* expectedNext = nullptr;
    for (const char* name : kStripControls) {
        auto* control = c.window->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(!control->accessibleName().isEmpty(), name);
        QVERIFY2(!control->toolTip().isEmpty() && !control->toolTip().contains(u'\n'), name);
        QVERIFY2(control->focusPolicy() & Qt::TabFocus, name);
        if (expectedNext != nullptr) {
            QWidget* next = expectedNext->nextInFocusChain();
            while (next != nullptr &&
                   (!(next->focusPolicy() & Qt::TabFocus) || expectedNext->isAncestorOf(next))) {
                next = next->nextInFocusChain();
            }
            QCOMPARE(next, control);
        }
        expectedNext = control;
    }
    QVERIFY(c.speed->toolTip().contains(u"字/分"_s));
    QCOMPARE(c.play->text(), u"播放"_s);
    QCOMPARE(c.settings->text(), u"声音设置"_s);
    QCOMPARE(c.exportButton->text(), u"导出声音"_s);
}

void Form2SoundTest::settingsHaveTheirDefaultsAndRanges()
{
    const Controls c = open();
    QVERIFY(c.complete());
    QCOMPARE(c.speed->value(), 20);
    QCOMPARE(c.speed->minimum(), 5);
    QCOMPARE(c.speed->maximum(), 60);
    QCOMPARE(c.speed->suffix(), u" 字/分"_s);
    QTest::mouseClick(c.settings, Qt::LeftButton);
    auto* box = c.window->findChild<QWidget*>(u"soundSettings"_s);
    QVERIFY(box != nullptr);
    QTRY_VERIFY(box->isVisible());
    auto* effective = box->findChild<QSpinBox*>(u"soundEffectiveSpeed"_s);
    auto* tone = box->findChild<QSpinBox*>(u"soundTone"_s);
    auto* volume = box->findChild<QSpinBox*>(u"soundVolume"_s);
    QVERIFY(effective != nullptr && tone != nullptr && volume != nullptr);
    QCOMPARE(effective->value(), 20);
    QCOMPARE(effective->maximum(), 20);
    QVERIFY(effective->toolTip().contains(u"Farnsworth"_s));
    QCOMPARE(tone->value(), 600);
    QCOMPARE(tone->minimum(), 300);
    QCOMPARE(tone->maximum(), 1200);
    QCOMPARE(tone->suffix(), u" 赫兹"_s); // as the practice window writes it
    QVERIFY(volume->value() > 0 && volume->value() <= 100);
    for (QSpinBox* spin : {effective, tone, volume}) {
        QVERIFY2(!spin->accessibleName().isEmpty(), qPrintable(spin->objectName()));
    }

    // The choices reach the clip.
    tone->setValue(1000);
    volume->setValue(50);
    c.T1->setPlainText(u"—"_s);
    const SoundStrip::Clip clip = c.strip->currentClip();
    QCOMPARE(clip.voice.frequency, 1000.0);
    QCOMPARE(clip.voice.volume, 0.5);
    QCOMPARE(clip.voice.sampleRate, 48000);

    // The settings box goes with the window.
    c.window->hide();
    QVERIFY(!box->isVisible());
}

// The rise time and the band conditions: off by default (the clip's voice is
// the clean one), each control named for assistive technology, right of the
// first settings which keep their column, and what is chosen reaches the
// clip that both playing and export use: the exported file is that clip.
void Form2SoundTest::bandConditionsReachTheClipAndExport()
{
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"—·—· ——·—/"_s);
    const tinkvell::sound::Voice clean = c.strip->currentClip().voice;
    QCOMPARE(clean.edgeSeconds, 0.005);
    QVERIFY(!clean.band.noise && !clean.band.fading);

    QTest::mouseClick(c.settings, Qt::LeftButton);
    auto* box = c.window->findChild<QWidget*>(u"soundSettings"_s);
    QVERIFY(box != nullptr);
    QTRY_VERIFY(box->isVisible());
    TINKVELL_FIND_CONTROL(QSpinBox, rise, box, "soundRiseTime");
    TINKVELL_FIND_CONTROL(QCheckBox, noise, box, "soundNoise");
    TINKVELL_FIND_CONTROL(QSpinBox, snr, box, "soundSnr");
    TINKVELL_FIND_CONTROL(QComboBox, bandwidth, box, "soundNoiseBandwidth");
    TINKVELL_FIND_CONTROL(QCheckBox, fading, box, "soundFading");
    TINKVELL_FIND_CONTROL(QSpinBox, depth, box, "soundFadingDepth");
    TINKVELL_FIND_CONTROL(QSpinBox, period, box, "soundFadingPeriod");
    TINKVELL_FIND_CONTROL(QSpinBox, volume, box, "soundVolume");
    TINKVELL_FIND_CONTROL(QPushButton, close, box, "soundSettingsClose");

    struct Range final {
        QSpinBox* spin;
        int value;
        int minimum;
        int maximum;
    };
    for (const Range& r : {Range{rise, 5, 1, 15}, Range{snr, 10, -10, 30}, Range{depth, 50, 0, 100},
                           Range{period, 10, 2, 20}}) {
        QCOMPARE(r.spin->value(), r.value);
        QCOMPARE(r.spin->minimum(), r.minimum);
        QCOMPARE(r.spin->maximum(), r.maximum);
    }
    QVERIFY(!noise->isChecked() && !fading->isChecked());
    QCOMPARE(bandwidth->count(), 2);
    QCOMPARE(bandwidth->currentText(), u"500 赫兹"_s);
    QCOMPARE(bandwidth->itemText(1), u"2400 赫兹"_s);
    // The values of a switched-off condition wait, greyed.
    QVERIFY(!snr->isEnabled() && !bandwidth->isEnabled());
    QVERIFY(!depth->isEnabled() && !period->isEnabled());
    for (QWidget* control :
         std::initializer_list<QWidget*>{rise, noise, snr, bandwidth, fading, depth, period}) {
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(control->geometry().isValid() && control->isVisible(),
                 qPrintable(control->objectName()));
        // In the new column, right of the first settings and their 关闭.
        const int left = control->mapTo(box, QPoint(0, 0)).x();
        QVERIFY2(left > volume->mapTo(box, QPoint(volume->width(), 0)).x() &&
                     left > close->mapTo(box, QPoint(close->width(), 0)).x(),
                 qPrintable(control->objectName()));
    }
    // 关闭 still follows the first settings directly.
    QVERIFY(close->mapTo(box, QPoint(0, 0)).y() > volume->mapTo(box, QPoint(0, 0)).y());
    QVERIFY(close->mapTo(box, QPoint(0, 0)).y() <
            volume->mapTo(box, QPoint(0, volume->height())).y() + 3 * volume->height());

    rise->setValue(12);
    noise->setChecked(true);
    QVERIFY(snr->isEnabled() && bandwidth->isEnabled());
    snr->setValue(-5);
    bandwidth->setCurrentIndex(1);
    fading->setChecked(true);
    QVERIFY(depth->isEnabled() && period->isEnabled());
    depth->setValue(80);
    period->setValue(4);
    const SoundStrip::Clip clip = c.strip->currentClip();
    QCOMPARE(clip.voice.edgeSeconds, 0.012);
    QVERIFY(clip.voice.band.noise);
    QCOMPARE(clip.voice.band.snrDb, -5.0);
    QCOMPARE(clip.voice.band.noiseBandwidthHz, 2400.0);
    QVERIFY(clip.voice.band.fading);
    QCOMPARE(clip.voice.band.fadingDepth, 0.8);
    QCOMPARE(clip.voice.band.fadingPeriodSeconds, 4.0);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"噪声.wav"_s);
    SaveDialogResponder dialog(path);
    PromptResponder responder({});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    QVERIFY(dialog.shown && !dialog.gaveUp);
    QVERIFY(responder.shown().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const std::vector<std::uint8_t> expected = tinkvell::sound::test::wavBytes(
        tinkvell::sound::render(clip.timeline, clip.layout, clip.voice), 48000);
    QCOMPARE(static_cast<std::size_t>(written.size()), expected.size());
    QVERIFY(std::equal(expected.begin(), expected.end(),
                       reinterpret_cast<const std::uint8_t*>(written.constData())));

    // Switching the conditions off again gives the clean voice back.
    noise->setChecked(false);
    fading->setChecked(false);
    rise->setValue(5);
    const tinkvell::sound::Voice again = c.strip->currentClip().voice;
    QVERIFY(!again.band.noise && !again.band.fading);
    QCOMPARE(again.edgeSeconds, 0.005);
    c.window->hide();
}

void Form2SoundTest::effectiveSpeedFollowsOrStaysBelow_data()
{
    QTest::addColumn<int>("effectiveFirst"); // 0: leave it
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("effectiveAfter");
    QTest::addColumn<double>("parisSeconds");

    QTest::newRow("off follows up") << 0 << 25 << 25 << 60.0 / 25;
    QTest::newRow("off follows down") << 0 << 10 << 10 << 6.0;
    QTest::newRow("Farnsworth stays") << 10 << 30 << 10 << 6.0;
    QTest::newRow("Farnsworth capped") << 15 << 12 << 12 << 5.0;
}

void Form2SoundTest::effectiveSpeedFollowsOrStaysBelow()
{
    QFETCH(int, effectiveFirst);
    QFETCH(int, character);
    QFETCH(int, effectiveAfter);
    QFETCH(double, parisSeconds);
    const Controls c = open();
    QVERIFY(c.complete());
    QTest::mouseClick(c.settings, Qt::LeftButton);
    auto* effective = c.window->findChild<QSpinBox*>(u"soundEffectiveSpeed"_s);
    QVERIFY(effective != nullptr);
    if (effectiveFirst > 0) {
        effective->setValue(effectiveFirst);
    }
    c.speed->setValue(character);
    QCOMPARE(effective->value(), effectiveAfter);
    QCOMPARE(c.strip->settings().effectiveWpm, effectiveAfter);
    c.T1->setPlainText(u"·——· ·— ·—· ·· ···/"_s);
    QVERIFY(std::abs(c.strip->currentClip().timeline.duration - parisSeconds) < 1e-9);
}

void Form2SoundTest::nothingToPlayWarns_data()
{
    QTest::addColumn<QString>("morse");
    QTest::addColumn<QString>("dot");

    QTest::newRow("empty box") << QString() << u"·"_s;
    QTest::newRow("separators only") << u"///"_s << u"·"_s;
    QTest::newRow("error marks only") << u"A(错误) ?(错误)/"_s << u"·"_s;
    QTest::newRow("other symbols") << u"... --- .../"_s << u"·"_s;
    QTest::newRow("no dot string") << u"··· ———/"_s << QString();
}

// A warning, and nothing else: no sound, the button and the boxes as they were.
void Form2SoundTest::nothingToPlayWarns()
{
    QFETCH(QString, morse);
    QFETCH(QString, dot);
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(morse);
    c.T3->setText(dot);
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QCOMPARE(responder.texts(), QStringList{kNothingToPlay});
    QCOMPARE(responder.shown().front().title, u"提示"_s);
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QCOMPARE(c.play->text(), u"播放"_s);
    QVERIFY(!c.strip->playing());
    QCOMPARE(c.T1->toPlainText(), morse);
    QVERIFY(c.T1->extraSelections().isEmpty());
    if (SoundStrip::player() != nullptr) {
        QVERIFY(!SoundStrip::player()->playing());
    }
}

void Form2SoundTest::exportWritesTheClipAsWav()
{
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"···· ··/— ···· · ·—· ·/"_s);
    c.speed->setValue(30);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"导出.wav"_s);
    SaveDialogResponder dialog(path);
    PromptResponder responder({});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    QVERIFY(dialog.shown);
    QVERIFY(!dialog.gaveUp);
    QVERIFY(dialog.acceptsSave);
    QVERIFY2(dialog.proposed.endsWith(u"/摩尔斯电码.wav"_s), qPrintable(dialog.proposed));
    QVERIFY(responder.shown().isEmpty());

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray written = file.readAll();
    const SoundStrip::Clip clip = c.strip->currentClip();
    const std::vector<std::int16_t> samples =
        tinkvell::sound::render(clip.timeline, clip.layout, clip.voice);
    const std::vector<std::uint8_t> expected = tinkvell::sound::test::wavBytes(samples, 48000);
    QCOMPARE(static_cast<std::size_t>(written.size()), 44 + 2 * clip.layout.totalSamples);
    QVERIFY(std::equal(expected.begin(), expected.end(),
                       reinterpret_cast<const std::uint8_t*>(written.constData())));
}

void Form2SoundTest::exportCancelledWritesNothing()
{
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"···/"_s);
    QTemporaryDir dir;
    SaveDialogResponder dialog{QString()};
    PromptResponder responder({});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    QVERIFY(dialog.shown);
    QVERIFY(responder.shown().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

// A clip longer than a WAV file can hold (12.6 hours of "0" at 5 字/分) is
// refused with a message before the save dialog, and nothing is written.
void Form2SoundTest::exportTooLongIsRefusedBeforeAnything()
{
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"—————/"_s.repeated(7300));
    c.speed->setValue(5);
    QVERIFY(!tinkvell::sound::fitsInWav(c.strip->currentClip().layout.totalSamples));
    QTemporaryDir dir;
    SaveDialogResponder dialog(dir.filePath(u"长.wav"_s));
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    QCOMPARE(
        responder.texts(),
        QStringList{
            u"声音太长，超过了 WAV 文件 4 GB 的上限，无法导出！请减少电码或调高字速后再试。"_s});
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QVERIFY(!dialog.shown);
    QVERIFY(QDir(dir.path()).isEmpty());
}

// Cancelling the progress of a long export leaves no file, not even a cut one
// or a temporary one, and says nothing more.
void Form2SoundTest::exportCancelledMidwayLeavesNothing()
{
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"——— ——— ———/"_s.repeated(20)); // about a minute at 5 字/分
    c.speed->setValue(5);
    c.strip->setExportProgressDelay(std::chrono::milliseconds(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"取消.wav"_s);
    SaveDialogResponder dialog(path);
    bool cancelled = false;
    int progressShown = 0;
    QTimer cancel;
    cancel.setInterval(5);
    connect(&cancel, &QTimer::timeout, this, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr || cancelled) {
            return;
        }
        ++progressShown;
        QVERIFY(!progress->accessibleName().isEmpty());
        auto* button = progress->findChild<QPushButton*>(u"soundExportCancel"_s);
        QVERIFY(button != nullptr && !button->accessibleName().isEmpty());
        QCOMPARE(button->text(), u"取消"_s);
        cancelled = true;
        QTest::mouseClick(button, Qt::LeftButton);
    });
    cancel.start();
    PromptResponder responder({});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    cancel.stop();
    QVERIFY(dialog.shown);
    QVERIFY(cancelled);
    QCOMPARE(progressShown, 1);
    QVERIFY(responder.shown().isEmpty());
    QVERIFY2(
        QDir(dir.path()).isEmpty(),
        qPrintable(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u", "_s)));
}

// Neither a cancelled nor an accepted save dialog leaves Qt's dialog state
// (QtProject.conf, with the last folder visited) in the user's settings. Run
// as form2_sound_dialog_state_test with HOME and XDG_CONFIG_HOME in the build
// tree, emptied first; otherwise it checks that the file is left as it was.
void Form2SoundTest::exportDialogSavesNoState()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(!config.isEmpty());
    if (qEnvironmentVariableIsSet("TINKVELL_FRESH_CONFIG")) {
        QDir(config).removeRecursively();
        QVERIFY(QDir().mkpath(config));
    }
    const auto snapshot = [&] {
        QStringList files;
        QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            QFile file(name);
            files << name + u" "_s +
                         (file.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(file.readAll().toBase64())
                              : u"?"_s);
        }
        files.sort();
        return files;
    };
    const QStringList before = snapshot();

    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"···/"_s);
    QTemporaryDir dir;
    for (const QString& path : {QString(), dir.filePath(u"sos.wav"_s)}) {
        SaveDialogResponder dialog(path);
        PromptResponder responder({});
        QTest::mouseClick(c.exportButton, Qt::LeftButton);
        QVERIFY(dialog.shown);
        QVERIFY(responder.shown().isEmpty());
        QCOMPARE(QFileInfo::exists(dir.filePath(u"sos.wav"_s)), !path.isEmpty());
    }
    QCOMPARE(snapshot(), before);
    if (qEnvironmentVariableIsSet("TINKVELL_FRESH_CONFIG")) {
        QVERIFY(before.isEmpty());
        QVERIFY(!QFileInfo::exists(QDir::home().filePath(u".config/QtProject.conf"_s)));
    }
}

void Form2SoundTest::playbackReachesTheSinkWhole_data()
{
    QTest::addColumn<QString>("morse");
    QTest::addColumn<int>("wpm");

    // Ends in a dot: the last element is the shortest one to lose.
    QTest::newRow("PARIS at 40") << u"·——· ·— ·—· ·· ···/"_s << 40;
    QTest::newRow("no closing separator, 60") << u"— · ··· —"_s << 60;
    QTest::newRow("error mark skipped, 30") << u"H(错误) · ·—·· ·—·· ———/"_s << 30;
    // The box holds this in pieces: the codes stand after hidden breaks.
    QTest::newRow("after 4000 error marks, 60")
        << u"(错误)/"_s.repeated(4000) + u"··· ——— ···/"_s << 60;
}

// Every sample of the clip reaches the sink, in order and unchanged, and the
// code being heard is highlighted in T1, each code once and in order.
void Form2SoundTest::playbackReachesTheSinkWhole()
{
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    QFETCH(QString, morse);
    QFETCH(int, wpm);
    const Controls c = open();
    QVERIFY(c.complete());
    auto* box = qobject_cast<TextBox*>(c.T1);
    QVERIFY(box != nullptr);
    box->setText(morse);
    box->finishFilling();
    c.speed->setValue(wpm);
    const SoundStrip::Clip clip = c.strip->currentClip();
    const std::vector<std::int16_t> rendered =
        tinkvell::sound::render(clip.timeline, clip.layout, clip.voice);
    // How often a loaded machine lets the stream run dry is a figure of
    // bench/ui/sound_load_bench, not a pass or fail here: the gaps are allowed.
    int gaps = 0;
    playAndCompare(c, clip, rendered, gaps);
}

void Form2SoundTest::playAndCompare(const Controls& c, const SoundStrip::Clip& clip,
                                    const std::vector<std::int16_t>& rendered, int& gaps)
{
    auto* box = qobject_cast<TextBox*>(c.T1);
    QVERIFY(box != nullptr);
    const QString sinkFile = tinkvell::test::sinkPath(m_serverDir);
    const std::size_t before = quietSinkLength(sinkFile);

    PromptResponder responder({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u' ')));
    QCOMPARE(c.play->text(), u"停止"_s);
    QVERIFY(c.strip->playing());

    std::vector<std::pair<int, int>> highlighted;
    while (c.strip->playing()) {
        const QList<QTextEdit::ExtraSelection> selections = c.T1->extraSelections();
        if (!selections.isEmpty()) {
            const QTextCursor& cursor = selections.front().cursor;
            // In offsets of the text, which the box may hold in pieces.
            const std::pair<int, int> range{
                static_cast<int>(box->textOffset(cursor.selectionStart())),
                static_cast<int>(box->textOffset(cursor.selectionEnd()))};
            if (highlighted.empty() || highlighted.back() != range) {
                highlighted.push_back(range);
            }
        }
        QTest::qWait(2);
        QVERIFY2(highlighted.size() < 1000, "the sound does not end");
    }
    QCOMPARE(c.play->text(), u"播放"_s);
    QVERIFY(c.T1->extraSelections().isEmpty());

    std::vector<std::pair<int, int>> codes;
    for (const tinkvell::sound::SoundedElement& e : clip.timeline.elements) {
        const std::pair<int, int> range{static_cast<int>(e.codeStart),
                                        static_cast<int>(e.codeStart + e.codeLength)};
        if (codes.empty() || codes.back() != range) {
            codes.push_back(range);
        }
    }
    QVERIFY2(highlighted == codes,
             qPrintable(u"highlighted "_s + QString::number(highlighted.size()) + u" codes of "_s +
                        QString::number(codes.size())));

    // The sink file lags behind by the pipe's buffer; wait for the clip's end.
    const std::size_t renderedStart = firstSound(rendered, 0);
    const std::size_t renderedEnd = lastSound(rendered);
    std::vector<std::int16_t> sink;
    std::size_t start = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (sink = sinkSamples(sinkFile), start = firstSound(sink, before),
         start < sink.size() && sink.size() - start > renderedEnd - renderedStart + 4800),
        5000);
    // Every sample arrives, in order and unchanged. The one thing allowed
    // between them is silence the server itself put in when a busy machine let
    // the stream run dry for a moment (an underrun, not a fault of the clip).
    std::size_t at = start - renderedStart;
    for (std::size_t n = 0; n < rendered.size(); ++n) {
        if (at < sink.size() && sink[at] != rendered[n] && sink[at] == 0 && rendered[n] != 0) {
            while (at < sink.size() && sink[at] == 0) {
                ++at;
            }
            ++gaps;
        }
        if (at >= sink.size() || sink[at] != rendered[n]) {
            QFAIL(qPrintable(u"sample "_s + QString::number(n) + u" of "_s +
                             QString::number(rendered.size()) + u": sink "_s +
                             (at < sink.size() ? QString::number(sink[at]) : u"(ended)"_s) +
                             u", rendered "_s + QString::number(rendered[n])));
        }
        ++at;
    }
    // Nothing sounded after the clip.
    QCOMPARE(firstSound(sink, at), sink.size());
}

void Form2SoundTest::stopFadesOutAtOnce_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("stop button") << u"button"_s;
    QTest::newRow("typing into T1") << u"edit"_s;
    QTest::newRow("hiding the window") << u"hide"_s;
    QTest::newRow("closing the window") << u"close"_s;
}

// Stopping in the middle of a long dash: the sound ends with a fade, never a
// jump from full amplitude to silence, and long before the clip would have.
void Form2SoundTest::stopFadesOutAtOnce()
{
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    QFETCH(QString, how);
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"———— ————/"_s);
    c.speed->setValue(5); // each dash 0.72 s, the whole clip over 10 s
    const SoundStrip::Clip clip = c.strip->currentClip();
    const double amplitude = clip.voice.volume * 32767;
    const QString sinkFile = tinkvell::test::sinkPath(m_serverDir);
    const std::size_t before = quietSinkLength(sinkFile);

    PromptResponder responder({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(c.strip->playing());
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 48000 / 4, 5000);

    const std::size_t heardAtStop = SoundStrip::player()->heardSamples();
    if (how == u"button") {
        QTest::mouseClick(c.play, Qt::LeftButton);
    } else if (how == u"edit") {
        c.T1->setFocus();
        QTest::keyClick(c.T1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(c.T1, u"·"_s);
    } else if (how == u"hide") {
        c.window->hide();
    } else {
        c.window->close();
    }
    if (c.window != nullptr && how != u"close") {
        QVERIFY(!c.strip->playing());
        QCOMPARE(c.play->text(), u"播放"_s);
        QVERIFY(c.T1->extraSelections().isEmpty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!SoundStrip::player()->playing(), 5000);
    QVERIFY(responder.shown().isEmpty());

    // The sound's end has reached the file once a little silence follows it.
    std::vector<std::int16_t> sink;
    QTRY_VERIFY_WITH_TIMEOUT(
        (sink = sinkSamples(sinkFile), lastSound(sink) < sink.size() && lastSound(sink) > before &&
                                           sink.size() - lastSound(sink) > 4800),
        5000);
    const std::size_t start = firstSound(sink, before);
    const std::size_t end = lastSound(sink) + 1;
    QVERIFY(start < end);
    QVERIFY2(end - start < clip.layout.totalSamples / 2,
             qPrintable(u"sounded "_s + QString::number(end - start) + u" samples"_s));
    // The last 0.5 ms before silence is quiet: a fade, not a cut.
    for (std::size_t n = end - 24; n < end; ++n) {
        QVERIFY2(std::abs(sink[n]) < 0.2 * amplitude,
                 qPrintable(u"sample "_s + QString::number(n - start) + u" after the start: "_s +
                            QString::number(sink[n])));
    }
    // And the fade was short: a loud sample lies within 30 ms of the end.
    const auto loud = std::find_if(sink.begin() + static_cast<std::ptrdiff_t>(end - 1440),
                                   sink.begin() + static_cast<std::ptrdiff_t>(end),
                                   [&](std::int16_t s) { return std::abs(s) > 0.5 * amplitude; });
    QVERIFY(loud != sink.begin() + static_cast<std::ptrdiff_t>(end));
    // Every sample up to the fade is the clip's, and from there on the clip's
    // under the fade, in place (no sample skipped, none played twice), from
    // after the sample heard at the stop; at most 2 ms of the fade were lost
    // to the server reading on (a step in the gain, heard as a click).
    const std::vector<std::int16_t> rendered =
        tinkvell::sound::render(clip.timeline, clip.layout, clip.voice);
    const Comparison compared = compareWithSink(rendered, sink, start);
    QVERIFY(!compared.failure.isEmpty());
    const std::optional<std::size_t> from =
        fadeStart(rendered, sink, compared.changed, compared.changedInSink, end);
    QVERIFY2(from.has_value(),
             qPrintable(u"not the clip under the fade from "_s + compared.failure));
    QVERIFY(*from >= heardAtStop);
    QVERIFY2(compared.changed - *from <= kFadeSamples / 5,
             qPrintable(u"the first "_s + QString::number(compared.changed - *from) +
                        u" samples of the fade were lost"_s));
}

// A long result still going into T1 when 播放 is pressed keeps playing when
// the rest has gone in: that is no edit. An edit afterwards stops it.
void Form2SoundTest::playbackOutlastsTheFill()
{
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    const Controls c = open();
    QVERIFY(c.complete());
    auto* box = qobject_cast<TextBox*>(c.T1);
    QVERIFY(box != nullptr);
    box->setText(u"··· ——— ···/"_s.repeated(30000));
    QVERIFY(box->isFilling());

    PromptResponder responder({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(c.strip->playing());
    QTRY_VERIFY_WITH_TIMEOUT(!box->isFilling(), 10000);
    QVERIFY(c.strip->playing());
    QCOMPARE(c.play->text(), u"停止"_s);

    box->setFocus();
    QTest::keyClicks(box, u"·"_s);
    QVERIFY(!c.strip->playing());
    QCOMPARE(c.play->text(), u"播放"_s);
    QVERIFY(responder.shown().isEmpty());
}

// Without a sound server: the warning, nothing else changes, export still works.
void Form2SoundTest::noServerWarnsAndExportStillWorks()
{
    if (!m_noServerRun) {
        QSKIP("runs only as form2_sound_no_server_test (TINKVELL_SOUND_NO_SERVER=1)");
    }
    const Controls c = open();
    QVERIFY(c.complete());
    const QString morse = u"··· ——— ···/"_s;
    c.T1->setPlainText(morse);
    {
        // Why it cannot play is logged.
        expectLogged(QRegularExpression(u"the translation window cannot play: .+"_s));
        PromptResponder responder({QMessageBox::Ok});
        QTest::mouseClick(c.play, Qt::LeftButton);
        // The click returns at once; the answer that there is no server follows.
        QTRY_COMPARE_WITH_TIMEOUT(responder.texts(), QStringList{kNoOutput}, 5000);
        QCOMPARE(responder.shown().front().title, u"提示"_s);
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    }
    QCOMPARE(c.play->text(), u"播放"_s);
    QVERIFY(!c.strip->playing());
    QCOMPARE(c.T1->toPlainText(), morse);
    QVERIFY(c.T1->extraSelections().isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"sos.wav"_s);
    SaveDialogResponder dialog(path);
    PromptResponder responder({});
    QTest::mouseClick(c.exportButton, Qt::LeftButton);
    QVERIFY(dialog.shown);
    QVERIFY(!dialog.gaveUp);
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(QFileInfo(path).size(),
             static_cast<qint64>(44 + 2 * c.strip->currentClip().layout.totalSamples));
}

void Form2SoundTest::busyWindowDoesNotTearTheSound_data()
{
    QTest::addColumn<int>("busyMilliseconds");

    QTest::newRow("300 ms") << 300;
    QTest::newRow("1 s") << 1000;
}

// The GUI thread is blocked in the middle of a clip (a long conversion, a
// side panel opening): the sink keeps getting the clip's samples. Silence the
// server itself puts in where a loaded machine starved the audio thread
// (underruns, short and scattered) is allowed; a sound that depends on the
// GUI thread breaks once, for most of the blocked time.
void Form2SoundTest::busyWindowDoesNotTearTheSound()
{
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    QFETCH(int, busyMilliseconds);
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"———— ———— ————/"_s);
    c.speed->setValue(20);

    std::size_t longest = 0;
    QStringList gaps;
    playWhileBusy(c, busyMilliseconds, longest, gaps);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY2(longest < static_cast<std::size_t>(busyMilliseconds) * 48 / 3,
             qPrintable(u"silences of "_s + gaps.join(u", "_s) + u" ms"_s));
}

void Form2SoundTest::playWhileBusy(const Controls& c, int busyMilliseconds, std::size_t& longest,
                                   QStringList& gaps)
{
    const SoundStrip::Clip clip = c.strip->currentClip();
    const std::vector<std::int16_t> rendered =
        tinkvell::sound::render(clip.timeline, clip.layout, clip.voice);
    const QString sinkFile = tinkvell::test::sinkPath(m_serverDir);
    const std::size_t before = quietSinkLength(sinkFile);

    PromptResponder responder({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(c.strip->playing());
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 48000 / 2, 5000);
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < busyMilliseconds) {
    }
    QTRY_VERIFY_WITH_TIMEOUT(!c.strip->playing(), 20000);
    QVERIFY(responder.shown().isEmpty());

    std::vector<std::int16_t> sink;
    Comparison compared;
    QTRY_VERIFY_WITH_TIMEOUT((sink = sinkSamples(sinkFile),
                              compared = compareWithSink(rendered, sink, firstSound(sink, before)),
                              compared.failure.isEmpty()),
                             5000);
    for (const std::size_t gap : compared.gaps) {
        longest = std::max(longest, gap);
        gaps.append(QString::number(gap / 48.0, 'f', 1));
    }
}

// Minimising the window goes on playing; hiding it afterwards stops.
void Form2SoundTest::minimisingKeepsPlaying()
{
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"———— ————/"_s);
    c.speed->setValue(5);
    PromptResponder responder({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(c.strip->playing());
    c.window->showMinimized();
    QTRY_VERIFY(c.window->isMinimized());
    const std::size_t heard = SoundStrip::player()->heardSamples();
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > heard + 48000 / 4, 5000);
    QVERIFY(c.strip->playing());
    QCOMPARE(c.play->text(), u"停止"_s);
    c.window->hide();
    QVERIFY(!c.strip->playing());
    QVERIFY(responder.shown().isEmpty());
}

// The sound server goes away in the middle of a clip: the window says that
// playing broke off and is ready to play again. While the server is away,
// 播放 says that there is no sound output; once it is back (after longer than
// any retry of a sound library's own), 播放 plays again, without a restart.
void Form2SoundTest::serverAwayWarnsAndBackPlays()
{
    if (!m_breakRun) {
        QSKIP("runs only as form2_sound_break_test (TINKVELL_SOUND_BREAK=1, a server of its own)");
    }
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"———— ————/"_s);
    c.speed->setValue(5);
    {
        PromptResponder responder({});
        QTest::mouseClick(c.play, Qt::LeftButton);
        QVERIFY(responder.shown().isEmpty());
    }
    QVERIFY(c.strip->playing());
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 48000 / 4, 5000);

    {
        expectLogged(QRegularExpression(u"playing broke off: .+"_s));
        PromptResponder responder({QMessageBox::Ok});
        QVERIFY(tinkvell::test::runServerScript(u"stop"_s, m_serverDir));
        QTRY_VERIFY_WITH_TIMEOUT(!responder.shown().isEmpty(), 10000);
        QCOMPARE(responder.texts(), QStringList{u"播放中断了：声音输出设备或声音服务出了问题。"_s});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
        QVERIFY(!c.strip->playing());
        QCOMPARE(c.play->text(), u"播放"_s);
        QVERIFY(c.T1->extraSelections().isEmpty());
    }

    QTest::qWait(6000);
    {
        expectLogged(QRegularExpression(u"the translation window cannot play: .+"_s));
        PromptResponder away({QMessageBox::Ok});
        QTest::mouseClick(c.play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(away.texts(), QStringList{kNoOutput}, 5000);
        QVERIFY(!c.strip->playing());
    }

    QVERIFY(tinkvell::test::runServerScript(u"start"_s, m_serverDir));
    PromptResponder back({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(back.shown().isEmpty());
    QVERIFY(c.strip->playing());
    QCOMPARE(c.play->text(), u"停止"_s);
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 48000 / 4, 5000);
    const QString sinkFile = tinkvell::test::sinkPath(m_serverDir);
    QTRY_VERIFY_WITH_TIMEOUT(tinkvell::test::burstsOf(sinkSamples(sinkFile), 0, 480).size() >= 1,
                             5000);
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(!c.strip->playing());
    QVERIFY(back.shown().isEmpty());
}

// The sound server hangs (paused with SIGSTOP: its socket takes the
// connection, but nothing ever answers). The click on 播放 returns before
// the server has answered, the window goes on handling events while the
// player waits, and the usual warning follows; once the server goes on,
// playing works again.
void Form2SoundTest::stalledServerWarnsWithoutFreezing()
{
    if (!m_breakRun) {
        QSKIP("runs only as form2_sound_break_test (TINKVELL_SOUND_BREAK=1, a server of its own)");
    }
    if (!serverRuns()) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"———— ————/"_s);
    c.speed->setValue(5);
    {
        // Connected while the server still answers.
        PromptResponder responder({});
        QTest::mouseClick(c.play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 0, 5000);
        QTest::mouseClick(c.play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SoundStrip::player()->playing(), 5000);
        QVERIFY(responder.shown().isEmpty());
    }

    QVERIFY(tinkvell::test::runServerScript(u"pause"_s, m_serverDir));
    auto resume =
        qScopeGuard([this] { (void)tinkvell::test::runServerScript(u"resume"_s, m_serverDir); });
    {
        expectLogged(QRegularExpression(u"the translation window cannot play: .+"_s));
        PromptResponder responder({QMessageBox::Ok});
        QTest::mouseClick(c.play, Qt::LeftButton);
        QVERIFY2(responder.shown().isEmpty(), "the click waited for the server");
        bool handledBeforeTheWarning = false;
        QMetaObject::invokeMethod(
            c.window, [&] { handledBeforeTheWarning = responder.shown().isEmpty(); },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(!responder.shown().isEmpty(), 10000);
        QVERIFY(handledBeforeTheWarning);
        QCOMPARE(responder.texts(), QStringList{kNoOutput});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
        QVERIFY(!c.strip->playing());
        QCOMPARE(c.play->text(), u"播放"_s);
    }

    resume.dismiss();
    QVERIFY(tinkvell::test::runServerScript(u"resume"_s, m_serverDir));
    PromptResponder back({});
    QTest::mouseClick(c.play, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(SoundStrip::player()->heardSamples() > 48000 / 4, 5000);
    QVERIFY(c.strip->playing());
    QTest::mouseClick(c.play, Qt::LeftButton);
    QVERIFY(back.shown().isEmpty());
}

QTEST_MAIN(Form2SoundTest)
#include "form2_sound_test.moc"
