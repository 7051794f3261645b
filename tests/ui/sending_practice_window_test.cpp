// The sending-practice window on a clock of the test's own and a stand-in
// sidetone: keying with Space, the paddles in both keyer modes, key repeats of
// the operating system, the analysis, the echo drill, sending the text to the
// translation window, a sidetone that cannot sound, hide and title-bar close;
// the key type 麦克风 on a stand-in microphone and on a WAV file of generated
// keying; and, run as sending_practice_sound_test, the program's sidetone and
// microphone through the private sound server.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest/QTest>

#include "keyer/keying.h"
#include "record/learner_record.h"
#include "tests/decoder/air_signal.h"
#include "tests/keyer/timeline_maker.h"
#include "tests/sound/wav_files.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/sink_capture.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/practice/sending_clock.h"
#include "ui/widgets/length_histogram.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form2.h"
#include "ui/windows/sending_practice_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::keyer::test::TimelineMaker;

namespace {

// Time moves only when the test says so; a wake-up falls due on the way.
class TestClock final : public SendingClock {
public:
    [[nodiscard]] double nowMs() const override { return m_now; }

    void wakeAt(double atMs, std::function<void()> wake) override
    {
        m_wakeAt = atMs;
        m_wake = std::move(wake);
    }

    void cancelWake() override { m_wake = nullptr; }

    // Moves the clock to `ms`, waking the window at each time it asked for on the way.
    void advanceTo(double ms)
    {
        while (m_wake && m_wakeAt <= ms) {
            m_now = std::max(m_now, m_wakeAt);
            const std::function<void()> wake = std::move(m_wake);
            m_wake = nullptr;
            wake();
        }
        m_now = std::max(m_now, ms);
    }

private:
    double m_now = 1000;
    double m_wakeAt = 0;
    std::function<void()> m_wake;
};

// Records what the window asks of its sidetone, with the time on the test clock.
struct SidetoneLog final {
    int opens = 0;
    double toneHz = 0;
    double volume = 0;
    std::vector<std::pair<double, bool>> keyed;
    int closes = 0;
    QString problem;         // what open() answers
    Sidetone::Failed failed; // what open() was told to call should it fail later
};

class FakeSidetone final : public Sidetone {
public:
    FakeSidetone(SidetoneLog& log, const TestClock& clock) : m_log(log), m_clock(clock) {}

    QString open(double toneHz, double volume, Failed failed) override
    {
        ++m_log.opens;
        m_log.toneHz = toneHz;
        m_log.volume = volume;
        m_log.failed = std::move(failed);
        return m_log.problem;
    }
    void setKeyDown(bool down) override { m_log.keyed.emplace_back(m_clock.nowMs(), down); }
    void close() override { ++m_log.closes; }

private:
    SidetoneLog& m_log;
    const TestClock& m_clock;
};

// Hands the window's callback to the test, which feeds it.
class FakeMicrophone final : public Microphone {
public:
    explicit FakeMicrophone(Samples* slot) : m_slot(slot) {}
    QString start(Samples onSamples, Lost /*onLost*/) override
    {
        *m_slot = std::move(onSamples);
        return {};
    }
    void stop() override { *m_slot = nullptr; }

private:
    Samples* m_slot;
};

// Keying of `text` at 20 字/分 off the air, clean, with three seconds after it.
tinkvell::test::air::Recipe keyingOf(const std::string& text, double wpm = 20)
{
    tinkvell::test::air::Recipe recipe;
    tinkvell::test::air::Station station;
    station.text = text;
    station.wpm = wpm;
    recipe.stations.push_back(station);
    recipe.snrDb = 30;
    recipe.tailSeconds = 3;
    return recipe;
}

// The native codes of X11 for the two Ctrl keys (evdev key codes and key syms).
constexpr quint32 kLeftControlCode = 37;
constexpr quint32 kRightControlCode = 105;
constexpr quint32 kLeftControlSym = 0xffe3;
constexpr quint32 kRightControlSym = 0xffe4;

// How long the window waits to see whether a key let go comes down again at once.
constexpr double kRepeatGap = SendingPracticeWindow::kKeyRepeatGapMs;

using tinkvell::test::Burst;

// '.' and '-' for the marks of a timeline, at a unit.
std::string elementsOf(const tinkvell::keyer::KeyTimeline& edges, double unit)
{
    std::string elements;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        elements.push_back(edges[i + 1].at - edges[i].at < 2 * unit ? '.' : '-');
    }
    return elements;
}

} // namespace

class SendingPracticeWindowTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void keyAreaHasTheFocusAndControlsDoNotOverlap();
    void parisWithSpaceReadsAndAnalyses_data();
    void parisWithSpaceReadsAndAnalyses();
    void mouseButtonKeysToo();
    void paddlesInBothKeyerModes_data();
    void paddlesInBothKeyerModes();
    void keyRepeatsOfTheSystemMakeNoElements();
    void unmarkedKeyRepeatsMakeNoElements_data();
    void unmarkedKeyRepeatsMakeNoElements();
    void quickPressesAgainAreElements_data();
    void quickPressesAgainAreElements();
    void readingChangesOnlyWhatIsNew();
    void echoDrillMarksAndScores();
    void aLongHoldIsNoWordOfTheEchoDrill();
    void patternsReadAsTheDecoderReadsThem();
    void analysisAndDrillAreReportedForTheRecord();
    void sendToTranslationFillsThePlainTextBox();
    void sidetoneThatCannotSoundIsNotedOnce_data();
    void sidetoneThatCannotSoundIsNotedOnce();
    void sidetoneTakesTheTranslationWindowsToneAndVolume();
    void hideKeepsTheRunCloseDiscardsIt();
    void keyedThroughTheServer();
    void firstElementSoundsWhole();
    void microphoneKeyReadsAndAnalyses();
    void microphoneKeyEchoDrill();
    void soundFileOfOnesSendingIsTheRun();
    void keyedIntoTheMicrophoneThroughTheServer();

private:
    void registerTestWindows(WindowManager& manager) override;
    // Makes SendingPracticeWindow with the program's sidetone on the private server; false when
    // there is none.
    [[nodiscard]] bool useTheServer(QString& serverDir);
    // Waits until the sidetone's stream is at the server, then as long as a
    // user would; false when the stream never came.
    [[nodiscard]] bool waitAsAUser();

    SendingPracticeWindow* show();
    QWidget* key(SendingPracticeWindow* window) const;
    [[nodiscard]] QString read(SendingPracticeWindow* window) const;
    void sendKey(SendingPracticeWindow* window, QEvent::Type type, Qt::Key key, bool repeat = false,
                 quint32 code = 0, quint32 sym = 0);
    // Keys `text` with Space at a speed, starting now, and waits `waitUnits` after it.
    void keyWithSpace(SendingPracticeWindow* window, std::u32string_view text, double wpm,
                      double spread = 0, double waitUnits = 10);
    // Keys the maker's timeline with Space, starting now.
    void keyTimeline(SendingPracticeWindow* window, const TimelineMaker& maker);

    // Feeds the sound to the stand-in microphone 20 ms at a time, the clock going with it.
    void hear(const std::vector<float>& sound, int rate);
    // The figure of speed in the analysis (0 when none is shown).
    [[nodiscard]] static double analysedWpm(SendingPracticeWindow* window);

    TestClock* m_clock = nullptr;
    SidetoneLog m_sidetone;
    Microphone::Samples m_heard;
};

void SendingPracticeWindowTest::registerTestWindows(WindowManager& manager)
{
    WindowTest::registerTestWindows(manager);
    m_sidetone = {};
    manager.registerWindow(WindowId::SendingPractice, [this](WindowManager& m) {
        auto clock = std::make_unique<TestClock>();
        m_clock = clock.get();
        return new SendingPracticeWindow(
            m, [this] { return std::make_unique<FakeSidetone>(m_sidetone, *m_clock); },
            std::move(clock), 42, [this] { return std::make_unique<FakeMicrophone>(&m_heard); });
    });
}

void SendingPracticeWindowTest::hear(const std::vector<float>& sound, int rate)
{
    const auto block = static_cast<std::size_t>(rate / 50);
    for (std::size_t i = 0; i < sound.size() && m_heard; i += block) {
        m_clock->advanceTo(m_clock->nowMs() + 20);
        m_heard(std::span<const float>(sound).subspan(i, std::min(block, sound.size() - i)), rate);
    }
}

double SendingPracticeWindowTest::analysedWpm(SendingPracticeWindow* window)
{
    const QRegularExpression figure(u"速度：([0-9.]+) 字/分"_s);
    return figure.match(window->findChild<TextBox*>(u"T2"_s)->text()).captured(1).toDouble();
}

SendingPracticeWindow* SendingPracticeWindowTest::show()
{
    auto* window = qobject_cast<SendingPracticeWindow*>(m_manager->show(WindowId::SendingPractice));
    if (window != nullptr) {
        window->activateWindow();
        QApplication::processEvents();
    }
    return window;
}

QWidget* SendingPracticeWindowTest::key(SendingPracticeWindow* window) const
{
    return window->findChild<QWidget*>(u"Key1"_s);
}

QString SendingPracticeWindowTest::read(SendingPracticeWindow* window) const
{
    return window->findChild<TextBox*>(u"T1"_s)->text();
}

void SendingPracticeWindowTest::sendKey(SendingPracticeWindow* window, QEvent::Type type,
                                        Qt::Key which, bool repeat, quint32 code, quint32 sym)
{
    QKeyEvent event(type, which, Qt::NoModifier, code, sym, 0, QString(), repeat);
    QApplication::sendEvent(key(window), &event);
}

void SendingPracticeWindowTest::keyWithSpace(SendingPracticeWindow* window,
                                             std::u32string_view text, double wpm, double spread,
                                             double waitUnits)
{
    TimelineMaker maker(spread, 7);
    maker.key(text, wpm).wait(waitUnits);
    keyTimeline(window, maker);
}

void SendingPracticeWindowTest::keyTimeline(SendingPracticeWindow* window,
                                            const TimelineMaker& maker)
{
    const double start = m_clock->nowMs() + 100;
    for (const auto& edge : maker.edges()) {
        m_clock->advanceTo(start + edge.at);
        sendKey(window, edge.down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space);
    }
    m_clock->advanceTo(start + maker.now());
}

void SendingPracticeWindowTest::keyAreaHasTheFocusAndControlsDoNotOverlap()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(key(window)->accessibleName(), u"电键"_s);
    QCOMPARE(QApplication::focusWidget(), key(window));
    QCOMPARE(window->findChild<QWidget*>(u"T1"_s)->accessibleName(), u"译出"_s);
    QCOMPARE(window->findChild<QWidget*>(u"T2"_s)->accessibleName(), u"手法分析"_s);

    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
        QVERIFY2(window->rect().contains(a->geometry()), qPrintable(a->objectName()));
        QVERIFY2(!a->accessibleName().isEmpty() || qobject_cast<QLabel*>(a) != nullptr,
                 qPrintable(a->objectName()));
        for (QWidget* b : controls) {
            if (a != b) {
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + u" and "_s + b->objectName()));
            }
        }
    }
}

void SendingPracticeWindowTest::parisWithSpaceReadsAndAnalyses_data()
{
    QTest::addColumn<double>("spread");
    QTest::newRow("even timing") << 0.0;
    QTest::newRow("timing uneven by a tenth") << 0.1;
}

void SendingPracticeWindowTest::parisWithSpaceReadsAndAnalyses()
{
    QFETCH(double, spread);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"paris", 20, spread, 0);
    const double lastUp = m_clock->nowMs();

    // The letters appear while keying; the analysis waits for a pause of two seconds.
    m_clock->advanceTo(lastUp + 1000);
    QCOMPARE(read(window), u"paris "_s);
    auto* analysis = window->findChild<TextBox*>(u"T2"_s);
    QVERIFY(analysis->text().isEmpty());
    m_clock->advanceTo(lastUp + 2000);
    const QString report = analysis->text();
    const QRegularExpression figures(u"速度：([0-9.]+) 字/分.*\n划点比：([0-9.]+)"_s);
    const QRegularExpressionMatch match = figures.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    const double wpm = match.captured(1).toDouble();
    const double ratio = match.captured(2).toDouble();
    QVERIFY2(wpm > 18 && wpm < 22, qPrintable(report));
    QVERIFY2(ratio > 2.7 && ratio < 3.3, qPrintable(report));
    if (spread == 0) {
        QVERIFY(report.startsWith(u"速度：20.0 字/分（点长 60 ms）\n划点比：3.00（理想 3）"_s));
    }

    // The picture shows the same run; its description says it in words.
    auto* picture = window->findChild<LengthHistogram*>(u"Histogram1"_s);
    QVERIFY(picture != nullptr);
    int marks = 0;
    for (const int count : picture->histogram().marks) {
        marks += count;
    }
    QCOMPARE(marks, 14);
    QCOMPARE(picture->accessibleDescription(), describeHistogram(picture->histogram()));

    // Each element sounded while it was held, to the moment a key let go is known not to be
    // the system's key repeat.
    QCOMPARE(m_sidetone.opens, 1);
    QCOMPARE(m_sidetone.toneHz, 600.0);
    QCOMPARE(m_sidetone.volume, 0.8);
    const auto& edges = window->edges();
    QCOMPARE(m_sidetone.keyed.size(), edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QCOMPARE(m_sidetone.keyed[i].first, edges[i].at + (edges[i].down ? 0 : kRepeatGap));
        QCOMPARE(m_sidetone.keyed[i].second, edges[i].down);
    }

    // After a second stretch the analysis shows both.
    keyWithSpace(window, U"paris", 20, spread, 0);
    m_clock->advanceTo(m_clock->nowMs() + 2000);
    QCOMPARE(read(window), u"paris paris "_s);
    QVERIFY(analysis->text().startsWith(u"这一段：\n速度："_s));
    QVERIFY(analysis->text().contains(u"\n\n全部：\n速度："_s));
}

void SendingPracticeWindowTest::mouseButtonKeysToo()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TimelineMaker maker;
    maker.key(U"k", 12).wait(10);
    const double start = m_clock->nowMs();
    for (const auto& edge : maker.edges()) {
        m_clock->advanceTo(start + edge.at);
        if (edge.down) {
            QTest::mousePress(key(window), Qt::LeftButton);
        } else {
            QTest::mouseRelease(key(window), Qt::LeftButton);
        }
    }
    m_clock->advanceTo(start + maker.now());
    QCOMPARE(read(window), u"k "_s);
}

void SendingPracticeWindowTest::paddlesInBothKeyerModes_data()
{
    QTest::addColumn<int>("keyType");
    QTest::addColumn<bool>("brackets");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QString>("text");
    // Dit paddle then dah paddle pressed together, both released in the dah's mark.
    QTest::newRow("A, Ctrl keys") << 1 << false << false << u".-"_s << u"a"_s;
    QTest::newRow("B, Ctrl keys") << 2 << false << false << u".-."_s << u"r"_s;
    QTest::newRow("A, brackets") << 1 << true << false << u".-"_s << u"a"_s;
    QTest::newRow("B, brackets") << 2 << true << false << u".-."_s << u"r"_s;
    // Swapped, the dah comes first and the release falls in it.
    QTest::newRow("A, swapped") << 1 << false << true << u"-"_s << u"t"_s;
    QTest::newRow("B, brackets swapped") << 2 << true << true << u"-."_s << u"n"_s;
}

void SendingPracticeWindowTest::paddlesInBothKeyerModes()
{
    QFETCH(int, keyType);
    QFETCH(bool, brackets);
    QFETCH(bool, swapped);
    QFETCH(QString, elements);
    QFETCH(QString, text);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(keyType);
    auto* speed = window->findChild<QSpinBox*>(u"Spin1"_s);
    QVERIFY(speed->isEnabled());
    speed->setValue(20); // 60 ms a unit
    window->findChild<QCheckBox*>(u"Check1"_s)->setChecked(swapped);
    QCOMPARE(QApplication::focusWidget(), key(window));

    const auto paddles = [&](QEvent::Type type) {
        if (brackets) {
            sendKey(window, type, Qt::Key_BracketLeft);
            sendKey(window, type, Qt::Key_BracketRight);
        } else {
            sendKey(window, type, Qt::Key_Control, false, kLeftControlCode, kLeftControlSym);
            sendKey(window, type, Qt::Key_Control, false, kRightControlCode, kRightControlSym);
        }
    };
    const double start = m_clock->nowMs();
    paddles(QEvent::KeyPress);
    m_clock->advanceTo(start + 2.5 * 60);
    paddles(QEvent::KeyRelease);
    m_clock->advanceTo(start + 3000);

    QCOMPARE(QString::fromStdString(elementsOf(window->edges(), 60)), elements);
    QCOMPARE(window->edges().front().at, start);
    QCOMPARE(read(window), text + u' ');
    QCOMPARE(m_sidetone.keyed.size(), window->edges().size());
}

void SendingPracticeWindowTest::keyRepeatsOfTheSystemMakeNoElements()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);

    // Space held for a dah, repeated by the system every 30 ms.
    double t = m_clock->nowMs();
    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    for (int i = 1; i <= 5; ++i) {
        m_clock->advanceTo(t + i * 30);
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(window, QEvent::KeyPress, Qt::Key_Space, true);
    }
    m_clock->advanceTo(t + 180);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
    m_clock->advanceTo(t + 180 + kRepeatGap);
    QCOMPARE(window->edges().size(), 2U);

    // The dit paddle held through repeats sends dits at the keyer's pace, as without them.
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(1);
    window->findChild<QSpinBox*>(u"Spin1"_s)->setValue(20);
    t = m_clock->nowMs() + 3000;
    m_clock->advanceTo(t);
    sendKey(window, QEvent::KeyPress, Qt::Key_BracketLeft);
    for (int i = 1; i <= 9; ++i) {
        m_clock->advanceTo(t + i * 30);
        sendKey(window, QEvent::KeyRelease, Qt::Key_BracketLeft, true);
        sendKey(window, QEvent::KeyPress, Qt::Key_BracketLeft, true);
    }
    m_clock->advanceTo(t + 290); // in the third dit's mark
    sendKey(window, QEvent::KeyRelease, Qt::Key_BracketLeft);
    m_clock->advanceTo(t + 3000);
    QCOMPARE(window->edges().size(), 2U + 6U);
    QCOMPARE(read(window), u"t s "_s);
}

void SendingPracticeWindowTest::unmarkedKeyRepeatsMakeNoElements_data()
{
    QTest::addColumn<int>("keyType");
    QTest::addColumn<int>("which");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("sym");
    QTest::addColumn<double>("lag"); // ms from each repeated release to its press
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edges");
    QTest::newRow("Space, press at the same time")
        << 0 << int{Qt::Key_Space} << 0U << 0U << 0.0 << u"t"_s << 2;
    QTest::newRow("Space, press 3 ms later")
        << 0 << int{Qt::Key_Space} << 0U << 0U << 3.0 << u"t"_s << 2;
    QTest::newRow("[ as the straight key")
        << 0 << int{Qt::Key_BracketLeft} << 0U << 0U << 0.0 << u"t"_s << 2;
    QTest::newRow("Right Ctrl as the straight key")
        << 0 << int{Qt::Key_Control} << kRightControlCode << kRightControlSym << 2.0 << u"t"_s << 2;
    // Held into the third dit's mark (60 ms a unit): three dits, as without repeats.
    QTest::newRow("dit paddle, keyer A")
        << 1 << int{Qt::Key_BracketLeft} << 0U << 0U << 0.0 << u"s"_s << 6;
    QTest::newRow("dah paddle, keyer B, press 3 ms later")
        << 2 << int{Qt::Key_Control} << kRightControlCode << kRightControlSym << 3.0 << u"m"_s << 4;
    QTest::newRow("Left Ctrl dit paddle, keyer A, press 9 ms later")
        << 1 << int{Qt::Key_Control} << kLeftControlCode << kLeftControlSym << 9.0 << u"s"_s << 6;
}

// The system's key repeat as a release and a press that are not marked as
// a repeat (the press reaching the window with the release's time or a few
// milliseconds after it): the key stays down, the sidetone on, and the mark
// ends when the key is let go.
void SendingPracticeWindowTest::unmarkedKeyRepeatsMakeNoElements()
{
    QFETCH(int, keyType);
    QFETCH(int, which);
    QFETCH(quint32, code);
    QFETCH(quint32, sym);
    QFETCH(double, lag);
    QFETCH(QString, text);
    QFETCH(int, edges);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(keyType);
    window->findChild<QSpinBox*>(u"Spin1"_s)->setValue(20);
    const auto send = [&](QEvent::Type type) {
        sendKey(window, type, static_cast<Qt::Key>(which), false, code, sym);
    };

    const double t = m_clock->nowMs();
    send(QEvent::KeyPress);
    for (int i = 1; i <= 9; ++i) {
        m_clock->advanceTo(t + i * 30);
        send(QEvent::KeyRelease);
        m_clock->advanceTo(t + i * 30 + lag);
        send(QEvent::KeyPress);
    }
    m_clock->advanceTo(t + 290);
    send(QEvent::KeyRelease);
    m_clock->advanceTo(t + 3000);

    QCOMPARE(read(window), text + u' ');
    QCOMPARE(window->edges().size(), std::size_t(edges));
    QCOMPARE(window->edges().front().at, t);
    QCOMPARE(m_sidetone.keyed.size(), window->edges().size());
    if (keyType == 0) {
        QCOMPARE(window->edges().back().at, t + 290); // when the key was let go
        QCOMPARE(m_sidetone.keyed.back().first, t + 290 + kRepeatGap);
    }
}

void SendingPracticeWindowTest::quickPressesAgainAreElements_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("apart"); // ms between the release and the next press
    QTest::newRow("Space, 20 ms apart") << int{Qt::Key_Space} << 20.0;
    QTest::newRow("Space, 60 ms apart") << int{Qt::Key_Space} << 60.0;
    QTest::newRow("], 20 ms apart") << int{Qt::Key_BracketRight} << 20.0;
}

// A key let go and pressed again soon, but not at once, keys two marks.
void SendingPracticeWindowTest::quickPressesAgainAreElements()
{
    QFETCH(int, which);
    QFETCH(double, apart);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    const auto send = [&](QEvent::Type type) {
        sendKey(window, type, static_cast<Qt::Key>(which));
    };
    const double t = m_clock->nowMs();
    send(QEvent::KeyPress);
    m_clock->advanceTo(t + 80);
    send(QEvent::KeyRelease);
    m_clock->advanceTo(t + 80 + apart);
    send(QEvent::KeyPress);
    m_clock->advanceTo(t + 160 + apart);
    send(QEvent::KeyRelease);
    m_clock->advanceTo(t + 3000);

    const std::vector<tinkvell::keyer::KeyEdge> expected = {
        {t, true}, {t + 80, false}, {t + 80 + apart, true}, {t + 160 + apart, false}};
    QCOMPARE(window->edges().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(window->edges()[i].at, expected[i].at);
        QCOMPARE(window->edges()[i].down, expected[i].down);
        QCOMPARE(m_sidetone.keyed[i].first, expected[i].at + (expected[i].down ? 0 : kRepeatGap));
    }
}

// "译出" takes in only what changed (assistive technology announces every
// change of the box): a letter or a space added while keying, and only the
// tail where the reading of the run's first letters changes as the sender's
// speed becomes known.
void SendingPracticeWindowTest::readingChangesOnlyWhatIsNew()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* box = window->findChild<TextBox*>(u"T1"_s);
    struct Change {
        int position;
        int removed;
        int added;
        QString before;
        QString after;
    };
    QList<Change> changes;
    QString shown;
    connect(box->document(), &QTextDocument::contentsChange, box,
            [&](int position, int removed, int added) {
                const QString after = box->document()->toPlainText();
                changes.append({position, removed, added, shown, after});
                shown = after;
            });
    const auto checkChanges = [&] {
        for (const Change& c : changes) {
            const auto same =
                std::mismatch(c.before.cbegin(), c.before.cend(), c.after.cbegin(), c.after.cend());
            const auto kept = static_cast<int>(same.first - c.before.cbegin());
            QVERIFY2(c.position == kept && c.removed == c.before.size() - kept &&
                         c.added == c.after.size() - kept,
                     qPrintable(u"\"%1\" to \"%2\": at %3, %4 out, %5 in"_s.arg(c.before, c.after)
                                    .arg(c.position)
                                    .arg(c.removed)
                                    .arg(c.added)));
        }
    };

    keyWithSpace(window, U"paris", 20);
    QCOMPARE(read(window), u"paris "_s);
    QCOMPARE(changes.size(), 6);
    for (const Change& c : changes) {
        QCOMPARE(c.removed, 0);
    }
    checkChanges();

    // Two dahs, then a dit and a mark whose lengths change the unit: the word space shown
    // after the dit goes again, and the last mark is a letter of its own.
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QVERIFY(read(window).isEmpty());
    changes.clear();
    shown.clear();
    const double start = m_clock->nowMs() + 100;
    const double times[] = {0, 180, 330, 600, 870, 930, 1230, 1320};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        m_clock->advanceTo(start + times[i]);
        sendKey(window, i % 2 == 0 ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space);
    }
    m_clock->advanceTo(start + 3000);
    QCOMPARE(read(window), u"ttee "_s);
    checkChanges();
    QVERIFY(std::any_of(changes.cbegin(), changes.cend(),
                        [](const Change& c) { return c.removed > 0 && c.position > 0; }));
}

void SendingPracticeWindowTest::echoDrillMarksAndScores()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* prompt = window->findChild<QLabel*>(u"Label7"_s);
    auto* marks = window->findChild<QLabel*>(u"Label8"_s);
    auto* button = window->findChild<QPushButton*>(u"Command4"_s);
    window->findChild<QComboBox*>(u"Combo3"_s)->setCurrentIndex(1); // lesson 2: k m u
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), u"结束跟发"_s);
    QCOMPARE(QApplication::focusWidget(), key(window));

    const QRegularExpression asked(u"第 (\\d+)/10 题，请发：([kmu]{5})$"_s);
    for (int item = 1; item <= 10; ++item) {
        const QRegularExpressionMatch match = asked.match(prompt->text());
        QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
        QCOMPARE(match.captured(1).toInt(), item);
        QString keyed = match.captured(2);
        if (item == 1) {
            keyed[4] = keyed[4] == u'k' ? u'm' : u'k'; // one slip
        }
        keyWithSpace(window, keyed.toStdU32String(), 18);
        if (item == 1) {
            QVERIFY2(marks->text().endsWith(u"错"_s), qPrintable(marks->text()));
            QVERIFY2(marks->text().startsWith(u"上一题 %1，发出 %2：%3 对，"_s.arg(
                         match.captured(2), keyed, match.captured(2).left(1))),
                     qPrintable(marks->text()));
        }
    }
    QCOMPARE(prompt->text(), u"跟发已结束。得分：49 / 50 个字符正确（98 %）"_s);
    QCOMPARE(button->text(), u"开始跟发"_s);
}

// Each analysed stretch and each drill ended go to the practice log, with their figures.
void SendingPracticeWindowTest::analysisAndDrillAreReportedForTheRecord()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"paris", 20, 0, 0);
    m_clock->advanceTo(m_clock->nowMs() + 2000);
    const std::vector<tinkvell::record::Practice>& practices = practiceLog(manager()).unrecorded();
    QCOMPARE(practices.size(), 1U);
    QVERIFY(practices[0].mode == tinkvell::record::Mode::FistAnalysis);
    QVERIFY(practices[0].fist.has_value());
    QVERIFY(qFuzzyCompare(practices[0].fist->wpm, 20.0));
    QVERIFY(qFuzzyCompare(practices[0].fist->dahDitRatio, 3.0));

    // A drill ended after its first prompt counts that prompt's characters.
    auto* prompt = window->findChild<QLabel*>(u"Label7"_s);
    auto* button = window->findChild<QPushButton*>(u"Command4"_s);
    window->findChild<QComboBox*>(u"Combo3"_s)->setCurrentIndex(1); // lesson 2: k m u
    QTest::mouseClick(button, Qt::LeftButton);
    const QRegularExpressionMatch match =
        QRegularExpression(u"请发：([kmu]{5})$"_s).match(prompt->text());
    QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
    keyWithSpace(window, match.captured(1).toStdU32String(), 18);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(practices.size(), 2U);
    QVERIFY(practices[1].mode == tinkvell::record::Mode::EchoDrill);
    QCOMPARE(practices[1].total, 5);
    QCOMPARE(practices[1].right, 5);
}

// Space held a minute in the middle of the drill (say, to try the sidetone)
// answers nothing, and the words keyed after it are read at the sender's speed.
void SendingPracticeWindowTest::aLongHoldIsNoWordOfTheEchoDrill()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* prompt = window->findChild<QLabel*>(u"Label7"_s);
    auto* marks = window->findChild<QLabel*>(u"Label8"_s);
    window->findChild<QComboBox*>(u"Combo3"_s)->setCurrentIndex(1); // lesson 2: k m u
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
    const QRegularExpression asked(u"第 (\\d+)/10 题，请发：([kmu]{5})$"_s);

    QRegularExpressionMatch match = asked.match(prompt->text());
    QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
    keyWithSpace(window, match.captured(2).toStdU32String(), 15);
    const double down = m_clock->nowMs();
    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    m_clock->advanceTo(down + 60000);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
    m_clock->advanceTo(down + 61000);
    QVERIFY(prompt->text().startsWith(u"第 2/10 题"_s));
    for (int item = 2; item <= 3; ++item) {
        match = asked.match(prompt->text());
        QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
        keyWithSpace(window, match.captured(2).toStdU32String(), 15);
        QVERIFY2(!marks->text().contains(u"错"_s), qPrintable(marks->text()));
    }
    QVERIFY(prompt->text().startsWith(u"第 4/10 题"_s));
}

void SendingPracticeWindowTest::patternsReadAsTheDecoderReadsThem()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TimelineMaker maker;
    maker.keyPattern("...---...", 20).keyPattern("..--", 20).keyPattern("-.-", 20).wait(10);
    keyTimeline(window, maker);
    QCOMPARE(read(window), u"<SOS> (错误) k "_s);

    // In the echo drill, a pattern that is no character is one wrong character.
    auto* prompt = window->findChild<QLabel*>(u"Label7"_s);
    window->findChild<QComboBox*>(u"Combo3"_s)->setCurrentIndex(1); // lesson 2: k m u
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
    const QRegularExpressionMatch match =
        QRegularExpression(u"请发：([kmu]{5})$"_s).match(prompt->text());
    QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
    const std::u32string asked = match.captured(1).toStdU32String();
    TimelineMaker echo;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        echo.keyPattern(i == 1 ? "..--" : tinkvell::practice::morsePattern(asked[i]), 18, i == 0);
    }
    echo.wait(10);
    keyTimeline(window, echo);
    const QString marks = window->findChild<QLabel*>(u"Label8"_s)->text();
    QStringList expected;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        expected.append(QString(QChar(asked[i])) + (i == 1 ? u" 错"_s : u" 对"_s));
    }
    QVERIFY2(marks.endsWith(u"(错误)"_s + QString::fromStdU32String(asked.substr(2)) + u"："_s +
                            expected.join(u"，"_s)),
             qPrintable(marks));
}

void SendingPracticeWindowTest::sendToTranslationFillsThePlainTextBox()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"cq de", 25);
    QCOMPARE(read(window), u"cq de "_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    TINKVELL_FIND_WINDOW(Form2, translation, *m_manager, WindowId::Form2);
    QVERIFY(translation->isVisible());
    QCOMPARE(translation->findChild<TextBox*>(u"T2"_s)->text(), u"cq de"_s);
}

void SendingPracticeWindowTest::sidetoneThatCannotSoundIsNotedOnce_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("later"); // told after open() returned, as a sound server's answer
    QTest::addColumn<QString>("note");
    const QString noOutput = u"找不到声音输出设备（或声音服务没有运行），无法播放！"_s;
    const QString noted = u"侧音无法播放：找不到声音输出设备（或声音服务没有运行），无法播放！"
                          u"电键和译出照常可用。"_s;
    QTest::newRow("at once") << u"没有找到声音输出设备"_s << false
                             << u"侧音无法播放：没有找到声音输出设备。电键和译出照常可用。"_s;
    QTest::newRow("at once, a sentence of its own") << noOutput << false << noted;
    QTest::newRow("later") << noOutput << true << noted;
}

void SendingPracticeWindowTest::sidetoneThatCannotSoundIsNotedOnce()
{
    QFETCH(QString, problem);
    QFETCH(bool, later);
    QFETCH(QString, note);
    if (!later) {
        m_sidetone.problem = problem;
    }
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    QCOMPARE(m_sidetone.opens, 1); // as the window shows, before any key
    if (later) {
        QVERIFY(m_sidetone.failed);
        m_sidetone.failed(problem);
        QCoreApplication::processEvents();
    }
    keyWithSpace(window, U"ee", 20);
    QCOMPARE(m_sidetone.opens, 1);
    QVERIFY(m_sidetone.keyed.empty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(window->findChild<QLabel*>(u"Label3"_s)->text(), note);
    QCOMPARE(read(window), u"ee "_s);
}

void SendingPracticeWindowTest::sidetoneTakesTheTranslationWindowsToneAndVolume()
{
    ManagedWindow* translation = m_manager->show(WindowId::Form2);
    QVERIFY(translation != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, settings, translation, "soundSettingsButton");
    QTest::mouseClick(settings, Qt::LeftButton);
    auto* box = translation->findChild<QWidget*>(u"soundSettings"_s);
    QVERIFY(box != nullptr);
    TINKVELL_FIND_CONTROL(QSpinBox, tone, box, "soundTone");
    TINKVELL_FIND_CONTROL(QSpinBox, volume, box, "soundVolume");
    tone->setValue(750);
    volume->setValue(40);
    box->hide();

    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"e", 20);
    QCOMPARE(m_sidetone.opens, 1);
    QCOMPARE(m_sidetone.toneHz, 750.0);
    QCOMPARE(m_sidetone.volume, 0.4);
}

void SendingPracticeWindowTest::hideKeepsTheRunCloseDiscardsIt()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Hidden with the key held: the element ends there and the sidetone closes.
    keyWithSpace(window, U"e", 20);
    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    m_clock->advanceTo(m_clock->nowMs() + 60);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->edges().size(), 4U);
    QCOMPARE(m_sidetone.closes, 1);
    QVERIFY(!m_sidetone.keyed.back().second);

    m_clock->advanceTo(m_clock->nowMs() + 3000);
    QCOMPARE(show(), window);
    QCOMPARE(m_sidetone.opens, 2); // open again as the window shows, before any key
    QCOMPARE(read(window), u"e e "_s);
    QVERIFY(!window->findChild<TextBox*>(u"T2"_s)->text().isEmpty());

    QPointer<SendingPracticeWindow> old = window;
    m_manager->close(WindowId::SendingPractice);
    tinkvell::test::flushDeletes();
    QVERIFY(old.isNull());
    window = show();
    QVERIFY(window != nullptr);
    QVERIFY(read(window).isEmpty());
    QVERIFY(window->edges().empty());
}

// The sidetone's stream is opened as the window shows; a user starts keying
// a moment after the window appeared (a second here), by when the server has
// set its latency for the stream.
bool SendingPracticeWindowTest::waitAsAUser()
{
    if (!QTest::qWaitFor([] { return tinkvell::test::serverStreams(u"sink-inputs"_s) > 0; },
                         5000)) {
        return false;
    }
    QTest::qWait(1000);
    return true;
}

bool SendingPracticeWindowTest::useTheServer(QString& serverDir)
{
    const QString dir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    if (!tinkvell::test::privateServerRuns(dir)) {
        return false;
    }
    qputenv("PULSE_SERVER", (u"unix:"_s + dir + u"/native"_s).toLocal8Bit());
    m_manager->registerWindow(WindowId::SendingPractice, [this](WindowManager& m) {
        auto clock = std::make_unique<TestClock>();
        m_clock = clock.get();
        return new SendingPracticeWindow(m, makeProgramSidetone, std::move(clock), 42,
                                         [] { return makeProgramMicrophone(); });
    });
    serverDir = dir;
    return true;
}

// Space held 300 ms, let go 300 ms, held 150 ms, through the program's sidetone
// and the private server: two bursts of tone at the sink, each as long as the
// key was held, at the default tone.
void SendingPracticeWindowTest::keyedThroughTheServer()
{
    QString dir;
    if (!useTheServer(dir)) {
        QSKIP("needs the private sound server (run as sending_practice_sound_test)");
    }
    // The key is read every couple of milliseconds, but on a loaded machine
    // the audio thread can wake some tens of milliseconds late at an edge or
    // drop out inside a burst; the tone is measured from the burst's
    // spectrum, which a drop-out does not move.
    constexpr double kHeldMarginMilliseconds = 60;
    tinkvell::test::SinkCapture capture(dir);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    QVERIFY2(waitAsAUser(), "no sidetone stream at the server once the window showed");

    QElapsedTimer held;
    const auto hold = [&](int milliseconds) {
        sendKey(window, QEvent::KeyPress, Qt::Key_Space);
        held.start();
        QTest::qWait(milliseconds);
        m_clock->advanceTo(m_clock->nowMs() + milliseconds);
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
        m_clock->advanceTo(m_clock->nowMs() + kRepeatGap); // no repeat: let go
        return held.elapsed();
    };
    qint64 expected[] = {0, 0};
    expected[0] = hold(300);
    QTest::qWait(300);
    m_clock->advanceTo(m_clock->nowMs() + 300);
    expected[1] = hold(150);
    QVERIFY(capture.waitForBursts(2));
    QVERIFY(window->findChild<QLabel*>(u"Label3"_s)->text().isEmpty());
    m_manager->hide(WindowId::SendingPractice); // closes the sidetone

    QCOMPARE(capture.bursts().size(), std::size_t{2});
    for (std::size_t b = 0; b < 2; ++b) {
        const Burst& burst = capture.bursts()[b];
        const double milliseconds = capture.milliseconds(burst);
        QVERIFY2(
            std::abs(milliseconds - static_cast<double>(expected[b])) < kHeldMarginMilliseconds,
            qPrintable(
                u"burst %1: %2 ms for %3 ms held"_s.arg(b).arg(milliseconds).arg(expected[b])));
        const double hz = capture.frequency(burst);
        QVERIFY2(std::abs(hz - 600) < 10, qPrintable(u"burst %1: %2 Hz"_s.arg(b).arg(hz)));
    }
}

// The first element keyed after the window shows sounds, as the next one
// does: the sidetone's stream is open once the window is (the server lists
// it before any key), not opened by the first key-down. How much of each dit
// is heard, set against how long it was held, is a figure of
// sound_play_bench (Sidetone/firstDit).
void SendingPracticeWindowTest::firstElementSoundsWhole()
{
    QString dir;
    if (!useTheServer(dir)) {
        QSKIP("needs the private sound server (run as sending_practice_sound_test)");
    }
    tinkvell::test::SinkCapture capture(dir);
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    QVERIFY2(waitAsAUser(), "no sidetone stream at the server once the window showed");
    const auto dit = [&] {
        sendKey(window, QEvent::KeyPress, Qt::Key_Space);
        QTest::qWait(60);
        m_clock->advanceTo(m_clock->nowMs() + 60);
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
        // A release stands once no key repeat has followed it.
        m_clock->advanceTo(m_clock->nowMs() + kRepeatGap);
    };
    dit();
    QTest::qWait(240);
    m_clock->advanceTo(m_clock->nowMs() + 240);
    dit();
    QVERIFY(capture.waitForBursts(2, 5000, tinkvell::test::kSinkRate / 100));
    m_manager->hide(WindowId::SendingPractice);

    QCOMPARE(capture.bursts().size(), std::size_t{2});
}

// With 麦克风 the tone the microphone hears is the key: read and analysed
// as the keyboard's key is, the window's own sidetone quiet and the
// keyboard's key left alone.
void SendingPracticeWindowTest::microphoneKeyReadsAndAnalyses()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* keyType = window->findChild<QComboBox*>(u"Combo1"_s);
    QCOMPARE(keyType->count(), 4);
    QCOMPARE(keyType->itemText(0), u"手键"_s);
    QCOMPARE(keyType->itemText(3), u"麦克风"_s);
    QVERIFY(!window->findChild<QPushButton*>(u"Command6"_s)->isEnabled());
    QVERIFY(!window->listening());
    keyType->setCurrentIndex(3);
    QVERIFY(window->listening());
    QVERIFY(window->findChild<QPushButton*>(u"Command6"_s)->isEnabled());
    QVERIFY(!window->findChild<QSpinBox*>(u"Spin1"_s)->isEnabled());
    const std::size_t keyedBefore = m_sidetone.keyed.size();

    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
    QVERIFY(window->edges().empty());

    const auto recipe = keyingOf("paris paris");
    hear(tinkvell::test::air::makeSound(recipe), recipe.sampleRate);
    QCOMPARE(read(window), u"paris paris "_s);
    QCOMPARE(window->edges().size(), std::size_t{56});
    const double wpm = analysedWpm(window);
    QVERIFY2(wpm > 18 && wpm < 22, qPrintable(QString::number(wpm)));
    QCOMPARE(m_sidetone.keyed.size(), keyedBefore);

    keyType->setCurrentIndex(0);
    QVERIFY(!window->listening());
    QVERIFY(!window->edges().back().down);
}

// 跟发 with 麦克风: the prompt keyed into the microphone is marked right.
void SendingPracticeWindowTest::microphoneKeyEchoDrill()
{
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(3);
    QVERIFY(window->listening());
    window->findChild<QPushButton*>(u"Command4"_s)->click();
    const QString prompt = window->findChild<QLabel*>(u"Label7"_s)->text().section(u"请发："_s, 1);
    QVERIFY(!prompt.isEmpty());
    const auto echo = keyingOf(prompt.toStdString() + " ");
    hear(tinkvell::test::air::makeSound(echo), echo.sampleRate);
    const QString result = window->findChild<QLabel*>(u"Label8"_s)->text();
    QVERIFY2(result.startsWith(u"上一题 %1，发出 %1："_s.arg(prompt)), qPrintable(result));
    QVERIFY2(!result.contains(u"错"_s), qPrintable(result));
}

// A WAV file of generated keying, opened with 麦克风, is the run: read and analysed.
void SendingPracticeWindowTest::soundFileOfOnesSendingIsTheRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto recipe = keyingOf("cq de bg1abc", 16);
    std::vector<std::int16_t> pcm;
    for (float x : tinkvell::test::air::makeSound(recipe)) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    const QString path = dir.filePath(u"keyed.wav"_s);
    QVERIFY(tinkvell::sound::test::writeWav(path.toStdString(), pcm, recipe.sampleRate));

    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"e", 20);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(3);
    QVERIFY(window->keyFromFile(path));
    QCOMPARE(read(window), u"cq de bg1abc "_s);
    QVERIFY(window->edges().back().at <= m_clock->nowMs());
    const double wpm = analysedWpm(window);
    QVERIFY2(wpm > 14 && wpm < 18, qPrintable(QString::number(wpm)));

    tinkvell::test::PromptResponder responder({QMessageBox::Ok});
    QVERIFY(!window->keyFromFile(dir.filePath(u"none.wav"_s)));
    QCOMPARE(responder.texts(), QStringList{u"无法打开这个文件！"_s});
    QCOMPARE(read(window), u"cq de bg1abc "_s);
}

// 麦克风 on the program's microphone: keying written into the private
// server's default source is read and analysed.
void SendingPracticeWindowTest::keyedIntoTheMicrophoneThroughTheServer()
{
    QString dir;
    if (!useTheServer(dir)) {
        QSKIP("needs the private sound server (run as sending_practice_sound_test)");
    }
    auto recipe = keyingOf("paris paris k");
    recipe.sampleRate = 48000;
    std::vector<std::int16_t> clip;
    for (float x : tinkvell::test::air::makeSound(recipe)) {
        clip.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    SendingPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(3);
    QVERIFY(window->listening());
    QTRY_VERIFY_WITH_TIMEOUT(tinkvell::test::serverStreams(u"source-outputs"_s) > 0, 5000);
    bool written = false;
    std::thread writer([&] {
        QFile fifo(dir + u"/source.fifo"_s);
        if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const auto bytes = static_cast<qint64>(clip.size() * sizeof(std::int16_t));
            written = fifo.write(reinterpret_cast<const char*>(clip.data()), bytes) == bytes;
        }
    });
    // "paris paris k": 31 marks.
    QTRY_VERIFY_WITH_TIMEOUT(window->edges().size() >= 62, 30000);
    writer.join();
    QVERIFY(written);
    m_clock->advanceTo(std::max(m_clock->nowMs(), window->edges().back().at) + 2500);
    QCOMPARE(read(window), u"paris paris k "_s);
    const double wpm = analysedWpm(window);
    QVERIFY2(wpm > 18 && wpm < 22, qPrintable(QString::number(wpm)));
}

QTEST_MAIN(SendingPracticeWindowTest)
#include "sending_practice_window_test.moc"
