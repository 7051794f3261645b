// The sending-practice window on a clock of the test's own and a stand-in
// sidetone: keying with Space, the paddles in both keyer modes, key repeats of
// the operating system, the analysis, the echo drill, sending the text to the
// translation window, a sidetone that cannot sound, hide and title-bar close;
// and, run as form11_sound_test, the program's sidetone through the private
// sound server.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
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
#include <QtTest/QTest>

#include "keyer/keying.h"
#include "tests/keyer/timeline_maker.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/sink_capture.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/length_histogram.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form11.h"
#include "ui/windows/form2.h"
#include "ui/windows/sending_clock.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::keyer::test::TimelineMaker;

namespace {

// Time moves only when the test says so; a wake-up falls due on the way.
class TestClock final : public SendingClock {
public:
    // The time the window reads; it starts at 1000 and moves only through advanceTo, never
    // backwards.
    [[nodiscard]] double nowMs() const override { return m_now; }

    // Only one wake-up is kept: a later call replaces both the time and the callback of an earlier
    // one that has not fired yet.
    void wakeAt(double atMs, std::function<void()> wake) override
    {
        m_wakeAt = atMs;
        m_wake = std::move(wake);
    }

    // Only the callback is dropped; the stale m_wakeAt is harmless because advanceTo checks m_wake
    // before the time.
    void cancelWake() override { m_wake = nullptr; }

    // Moves the clock to `ms`, waking the window at each time it asked for on the way.
    void advanceTo(double ms)
    {
        // Loops because a woken window may ask again at once; e.g. wake due at 1060,
        // advanceTo(1200): now becomes 1060 and the callback runs, and if it asks for 1120 the
        // loop runs again at 1120, then stops once no wake is due by 1200.
        while (m_wake && m_wakeAt <= ms) {
            // A wake asked for in the past fires at the current time rather than moving the clock
            // back.
            m_now = std::max(m_now, m_wakeAt);
            // The callback is moved out and cleared before it runs, so a wakeAt made inside it
            // survives instead of being wiped by a clear afterwards.
            const std::function<void()> wake = std::move(m_wake);
            m_wake = nullptr;
            wake();
        }
        // Reached with no wake due by `ms`; the clock then settles exactly on `ms`.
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
    // One entry for each setKeyDown call: the test-clock time and whether the key went down, so
    // tests can match it edge for edge against the window's own timeline.
    std::vector<std::pair<double, bool>> keyed;
    int closes = 0;
    // Returned unchanged by open(); a test sets it before showing the window to make the sidetone
    // report that it cannot sound.
    QString problem; // what open() answers
};

class FakeSidetone final : public Sidetone {
public:
    // Holds references only, so the log and the clock must outlive the sidetone; the log is a
    // member of the test, and the clock is the one handed to the same window.
    FakeSidetone(SidetoneLog& log, const TestClock& clock) : m_log(log), m_clock(clock) {}

    QString open(double toneHz, double volume) override
    {
        ++m_log.opens;
        m_log.toneHz = toneHz;
        m_log.volume = volume;
        return m_log.problem;
    }
    // Stamps each key change with the test clock, so a tone switched on late or early would show
    // as a time differing from the window's edge.
    void setKeyDown(bool down) override { m_log.keyed.emplace_back(m_clock.nowMs(), down); }
    void close() override { ++m_log.closes; }

private:
    SidetoneLog& m_log;
    const TestClock& m_clock;
};

// The native codes of X11 for the two Ctrl keys (evdev key codes and key syms).
constexpr quint32 kLeftControlCode = 37;
constexpr quint32 kRightControlCode = 105;
constexpr quint32 kLeftControlSym = 0xffe3;
constexpr quint32 kRightControlSym = 0xffe4;

using tinkvell::test::Burst;

// '.' and '-' for the marks of a timeline, at a unit.
std::string elementsOf(const tinkvell::keyer::Timeline& edges, double unit)
{
    // Edges come in down/up pairs starting at index 0; a trailing unpaired down is ignored.
    std::string elements;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        // A mark shorter than two units reads as a dit, anything longer as a dah; at a 60 ms unit
        // a 60 ms mark gives '.', a 180 ms mark '-'.
        elements.push_back(edges[i + 1].at - edges[i].at < 2 * unit ? '.' : '-');
    }
    return elements;
}

} // namespace

class Form11Test final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void keyAreaHasTheFocusAndControlsDoNotOverlap();
    void parisWithSpaceReadsAndAnalyses_data();
    void parisWithSpaceReadsAndAnalyses();
    void mouseButtonKeysToo();
    void paddlesInBothKeyerModes_data();
    void paddlesInBothKeyerModes();
    void keyRepeatsOfTheSystemMakeNoElements();
    void echoDrillMarksAndScores();
    void sendToTranslationFillsThePlainTextBox();
    void sidetoneThatCannotSoundIsNotedOnce();
    void sidetoneTakesTheTranslationWindowsToneAndVolume();
    void hideKeepsTheRunCloseDiscardsIt();
    void keyedThroughTheServer();

private:
    void registerTestWindows(WindowManager& manager) override;

    Form11* show();
    QWidget* key(Form11* window) const;
    [[nodiscard]] QString read(Form11* window) const;
    void sendKey(Form11* window, QEvent::Type type, Qt::Key key, bool repeat = false,
                 quint32 code = 0, quint32 sym = 0);
    // Keys `text` with Space at a speed, starting now, and waits `waitUnits` after it.
    void keyWithSpace(Form11* window, std::u32string_view text, double wpm, double spread = 0,
                      double waitUnits = 10);

    TestClock* m_clock = nullptr;
    SidetoneLog m_sidetone;
};

void Form11Test::registerTestWindows(WindowManager& manager)
{
    WindowTest::registerTestWindows(manager);
    // Clears whatever an earlier test recorded in the sidetone log before the window is registered
    // again.
    m_sidetone = {};
    // Every new Form11 gets a fresh TestClock, and m_clock is repointed at it, so after a close
    // and re-show the test drives the new window's clock.
    manager.registerWindow(WindowId::Form11, [this](WindowManager& m) {
        auto clock = std::make_unique<TestClock>();
        m_clock = clock.get();
        // The sidetone factory reads m_clock when the window calls it, not when the lambda is
        // made, so it binds to the clock of the window being built.
        return new Form11(
            m, [this] { return std::make_unique<FakeSidetone>(m_sidetone, *m_clock); },
            std::move(clock), 42);
    });
}

Form11* Form11Test::show()
{
    // The cast yields nullptr if the manager hands back something other than a Form11, which each
    // test checks with QVERIFY.
    auto* window = qobject_cast<Form11*>(m_manager->show(WindowId::Form11));
    if (window != nullptr) {
        // Activating and then processing events lets focus settle, so checks of
        // QApplication::focusWidget see the window's own choice.
        window->activateWindow();
        QApplication::processEvents();
    }
    return window;
}

// The key area is looked up by object name; every key and mouse event of the tests goes to it.
QWidget* Form11Test::key(Form11* window) const { return window->findChild<QWidget*>(u"Key1"_s); }

QString Form11Test::read(Form11* window) const
{
    // T1 is the box of decoded text; the analysis is in T2.
    return window->findChild<TextBox*>(u"T1"_s)->text();
}

void Form11Test::sendKey(Form11* window, QEvent::Type type, Qt::Key which, bool repeat,
                         quint32 code, quint32 sym)
{
    // The native scan code and virtual key are passed through so the window can tell the left Ctrl
    // from the right one, which share Qt::Key_Control; `repeat` marks events as the system's
    // auto-repeat.
    QKeyEvent event(type, which, Qt::NoModifier, code, sym, 0, QString(), repeat);
    // Sent straight to the key widget, synchronously, so the window handles the event before the
    // clock is moved again.
    QApplication::sendEvent(key(window), &event);
}

void Form11Test::keyWithSpace(Form11* window, std::u32string_view text, double wpm, double spread,
                              double waitUnits)
{
    TimelineMaker maker(spread, 7);
    maker.key(text, wpm).wait(waitUnits);
    // Keying starts 100 ms after the current time, and each edge time from the maker is taken
    // relative to that start.
    const double start = m_clock->nowMs() + 100;
    for (const auto& edge : maker.edges()) {
        // The clock is moved to an edge before the event is sent, so any wake-up the window asked
        // for before that edge fires first, and the edge is stamped at exactly its planned time.
        m_clock->advanceTo(start + edge.at);
        sendKey(window, edge.down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space);
    }
    // Also covers the trailing wait of `waitUnits`, during which letter and word gaps are timed.
    m_clock->advanceTo(start + maker.now());
}

void Form11Test::keyAreaHasTheFocusAndControlsDoNotOverlap()
{
    Form11* window = show();
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(key(window)->accessibleName(), u"电键"_s);
    QCOMPARE(QApplication::focusWidget(), key(window));
    QCOMPARE(window->findChild<QWidget*>(u"T1"_s)->accessibleName(), u"译出"_s);
    QCOMPARE(window->findChild<QWidget*>(u"T2"_s)->accessibleName(), u"手法分析"_s);

    // Only direct children are checked, so controls nested inside group widgets are not compared
    // with each other.
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
        // Each control must lie wholly inside the window and, unless it is a label, carry an
        // accessible name.
        QVERIFY2(window->rect().contains(a->geometry()), qPrintable(a->objectName()));
        QVERIFY2(!a->accessibleName().isEmpty() || qobject_cast<QLabel*>(a) != nullptr,
                 qPrintable(a->objectName()));
        // Every ordered pair is compared, so each overlap is reported under both orders of names.
        for (QWidget* b : controls) {
            if (a != b) {
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + u" and "_s + b->objectName()));
            }
        }
    }
}

void Form11Test::parisWithSpaceReadsAndAnalyses_data()
{
    QTest::addColumn<double>("spread");
    QTest::newRow("even timing") << 0.0;
    QTest::newRow("timing uneven by a tenth") << 0.1;
}

void Form11Test::parisWithSpaceReadsAndAnalyses()
{
    QFETCH(double, spread);
    Form11* window = show();
    QVERIFY(window != nullptr);
    // A wait of 0 leaves the clock on the last release, so lastUp marks the end of the final mark.
    keyWithSpace(window, U"paris", 20, spread, 0);
    const double lastUp = m_clock->nowMs();

    // The letters appear while keying; the analysis waits for a pause of two seconds.
    m_clock->advanceTo(lastUp + 1000);
    // The trailing space shows the word gap was already recognised one second after the last
    // release.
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
    // The loose ranges let the uneven-timing row pass; only the even row is held to the exact
    // figures below.
    QVERIFY2(wpm > 18 && wpm < 22, qPrintable(report));
    QVERIFY2(ratio > 2.7 && ratio < 3.3, qPrintable(report));
    if (spread == 0) {
        // At 20 words a minute a dit lasts 1200 / 20 = 60 ms, which the exact report states.
        QVERIFY(report.startsWith(u"速度：20.0 字/分（点长 60 ms）\n划点比：3.00（理想 3）"_s));
    }

    // The picture shows the same run; its description says it in words.
    auto* picture = window->findChild<LengthHistogram*>(u"Histogram1"_s);
    QVERIFY(picture != nullptr);
    int marks = 0;
    for (const int count : picture->histogram().marks) {
        marks += count;
    }
    // "paris" keyed has 4 + 2 + 3 + 2 + 3 = 14 marks, so the histogram counts each mark once.
    QCOMPARE(marks, 14);
    QCOMPARE(picture->accessibleDescription(), describeHistogram(picture->histogram()));

    // Each element sounded exactly while it was held.
    QCOMPARE(m_sidetone.opens, 1);
    // With nothing changed in the translation window, the sidetone opens at 600 Hz and volume 0.8.
    QCOMPARE(m_sidetone.toneHz, 600.0);
    QCOMPARE(m_sidetone.volume, 0.8);
    const auto& edges = window->edges();
    // Equal sizes plus equal times prove the tone switched on and off at each edge and at no other
    // time.
    QCOMPARE(m_sidetone.keyed.size(), edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QCOMPARE(m_sidetone.keyed[i].first, edges[i].at);
        QCOMPARE(m_sidetone.keyed[i].second, edges[i].down);
    }

    // After a second stretch the analysis shows both.
    keyWithSpace(window, U"paris", 20, spread, 0);
    m_clock->advanceTo(m_clock->nowMs() + 2000);
    QCOMPARE(read(window), u"paris paris "_s);
    // With two stretches the report is split into a section for the latest stretch and one for the
    // whole run, separated by a blank line.
    QVERIFY(analysis->text().startsWith(u"这一段：\n速度："_s));
    QVERIFY(analysis->text().contains(u"\n\n全部：\n速度："_s));
}

void Form11Test::mouseButtonKeysToo()
{
    Form11* window = show();
    QVERIFY(window != nullptr);
    TimelineMaker maker;
    maker.key(U"k", 12).wait(10);
    // Unlike keyWithSpace, the mouse run starts at the current time with no 100 ms lead.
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
    // The left mouse button on the key area keys exactly as Space does.
    QCOMPARE(read(window), u"k "_s);
}

void Form11Test::paddlesInBothKeyerModes_data()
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

void Form11Test::paddlesInBothKeyerModes()
{
    QFETCH(int, keyType);
    QFETCH(bool, brackets);
    QFETCH(bool, swapped);
    QFETCH(QString, elements);
    QFETCH(QString, text);
    Form11* window = show();
    QVERIFY(window != nullptr);
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(keyType);
    auto* speed = window->findChild<QSpinBox*>(u"Spin1"_s);
    // The speed box is only checked for being enabled once a keyer mode other than index 0 is
    // chosen.
    QVERIFY(speed->isEnabled());
    speed->setValue(20); // 60 ms a unit
    window->findChild<QCheckBox*>(u"Check1"_s)->setChecked(swapped);
    // Changing the combo, speed and check box must leave focus on the key, or the paddle events
    // that follow would be meant for another control.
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
    // 2.5 units at 60 ms is 150 ms after both paddles went down.
    m_clock->advanceTo(start + 2.5 * 60);
    paddles(QEvent::KeyRelease);
    m_clock->advanceTo(start + 3000);

    QCOMPARE(QString::fromStdString(elementsOf(window->edges(), 60)), elements);
    // The first element starts at the instant of the press, not at a later wake-up.
    QCOMPARE(window->edges().front().at, start);
    QCOMPARE(read(window), text + u' ');
    // The sidetone follows the keyer's generated edges one for one, not the paddle presses.
    QCOMPARE(m_sidetone.keyed.size(), window->edges().size());
}

void Form11Test::keyRepeatsOfTheSystemMakeNoElements()
{
    Form11* window = show();
    QVERIFY(window != nullptr);

    // Space held for a dah, repeated by the system every 30 ms.
    double t = m_clock->nowMs();
    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    for (int i = 1; i <= 5; ++i) {
        m_clock->advanceTo(t + i * 30);
        // Each repeat arrives as a release then a press marked as auto-repeat; the window must
        // ignore both, leaving one 180 ms mark and so 2 edges.
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(window, QEvent::KeyPress, Qt::Key_Space, true);
    }
    m_clock->advanceTo(t + 180);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(window->edges().size(), 2U);

    // The dit paddle held through repeats sends dits at the keyer's pace, as without them.
    window->findChild<QComboBox*>(u"Combo1"_s)->setCurrentIndex(1);
    window->findChild<QSpinBox*>(u"Spin1"_s)->setValue(20);
    // The 3000 ms wait lets the first letter and word gap be read before the paddle run begins.
    t = m_clock->nowMs() + 3000;
    m_clock->advanceTo(t);
    sendKey(window, QEvent::KeyPress, Qt::Key_BracketLeft);
    for (int i = 1; i <= 9; ++i) {
        m_clock->advanceTo(t + i * 30);
        sendKey(window, QEvent::KeyRelease, Qt::Key_BracketLeft, true);
        sendKey(window, QEvent::KeyPress, Qt::Key_BracketLeft, true);
    }
    // At 20 words a minute dits start at 0, 120 and 240 ms, so a release at 290 ms falls inside
    // the third one.
    m_clock->advanceTo(t + 290); // in the third dit's mark
    sendKey(window, QEvent::KeyRelease, Qt::Key_BracketLeft);
    m_clock->advanceTo(t + 3000);
    // Three dits add 6 edges to the 2 of the Space mark, read as "s" after the earlier "t".
    QCOMPARE(window->edges().size(), 2U + 6U);
    QCOMPARE(read(window), u"t s "_s);
}

void Form11Test::echoDrillMarksAndScores()
{
    Form11* window = show();
    QVERIFY(window != nullptr);
    auto* prompt = window->findChild<QLabel*>(u"Label7"_s);
    auto* marks = window->findChild<QLabel*>(u"Label8"_s);
    auto* button = window->findChild<QPushButton*>(u"Command4"_s);
    // Index 1 picks the lesson drawn from k, m and u, which is why the prompt pattern allows only
    // those letters.
    window->findChild<QComboBox*>(u"Combo3"_s)->setCurrentIndex(1); // lesson 2: k m u
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), u"结束跟发"_s);
    // Clicking the start button must hand focus back to the key so the first answer can be keyed
    // with Space.
    QCOMPARE(QApplication::focusWidget(), key(window));

    const QRegularExpression asked(u"第 (\\d+)/10 题，请发：([kmu]{5})$"_s);
    for (int item = 1; item <= 10; ++item) {
        const QRegularExpressionMatch match = asked.match(prompt->text());
        QVERIFY2(match.hasMatch(), qPrintable(prompt->text()));
        QCOMPARE(match.captured(1).toInt(), item);
        QString keyed = match.captured(2);
        if (item == 1) {
            // The last letter of the first group is changed (k to m, anything else to k), so
            // exactly one of the 50 characters is wrong, giving 49 / 50 and 98 %.
            keyed[4] = keyed[4] == u'k' ? u'm' : u'k'; // one slip
        }
        // Each answer is keyed at 18 words a minute with the default wait of 10 units after it,
        // long enough for the window to mark the answer and pose the next one.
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

void Form11Test::sendToTranslationFillsThePlainTextBox()
{
    Form11* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"cq de", 25);
    QCOMPARE(read(window), u"cq de "_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    TINKVELL_FIND_WINDOW(Form2, translation, *m_manager, WindowId::Form2);
    QVERIFY(translation->isVisible());
    // The translation window's box gets the decoded text without the trailing word-gap space.
    QCOMPARE(translation->findChild<TextBox*>(u"T2"_s)->text(), u"cq de"_s);
}

void Form11Test::sidetoneThatCannotSoundIsNotedOnce()
{
    // Set before show() so the first open() of the sidetone already fails.
    m_sidetone.problem = u"没有找到声音输出设备"_s;
    Form11* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"ee", 20);
    // The window tries to open the sidetone only once even though two elements were keyed, and
    // after the failure it never keys it.
    QCOMPARE(m_sidetone.opens, 1);
    QVERIFY(m_sidetone.keyed.empty());
    // The failure is reported in a label on the window, not in a modal dialog.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(window->findChild<QLabel*>(u"Label3"_s)->text(),
             u"侧音无法播放：没有找到声音输出设备。电键和译出照常可用。"_s);
    // Decoding carries on although the tone cannot sound.
    QCOMPARE(read(window), u"ee "_s);
}

void Form11Test::sidetoneTakesTheTranslationWindowsToneAndVolume()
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
    // The settings are read when the practice window opens its sidetone, so closing the box first
    // does not undo them.
    box->hide();

    Form11* window = show();
    QVERIFY(window != nullptr);
    keyWithSpace(window, U"e", 20);
    QCOMPARE(m_sidetone.opens, 1);
    QCOMPARE(m_sidetone.toneHz, 750.0);
    // A volume of 40 in the translation window's settings reaches the sidetone as 0.4.
    QCOMPARE(m_sidetone.volume, 0.4);
}

void Form11Test::hideKeepsTheRunCloseDiscardsIt()
{
    Form11* window = show();
    QVERIFY(window != nullptr);
    // Hidden with the key held: the element ends there and the sidetone closes.
    keyWithSpace(window, U"e", 20);
    // A second mark is begun and held 60 ms, so the hide button is clicked with the key still
    // down.
    sendKey(window, QEvent::KeyPress, Qt::Key_Space);
    m_clock->advanceTo(m_clock->nowMs() + 60);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // Two edges for the keyed "e", plus the held mark's press and the release the window adds when
    // hidden.
    QCOMPARE(window->edges().size(), 4U);
    QCOMPARE(m_sidetone.closes, 1);
    // The last thing the sidetone heard was key-up, so no tone is left sounding after the close.
    QVERIFY(!m_sidetone.keyed.back().second);

    // The clock runs on while the window is hidden; the held mark, one dit long, is read as a
    // second "e".
    m_clock->advanceTo(m_clock->nowMs() + 3000);
    // Showing again returns the same hidden window, keeping its text and analysis.
    QCOMPARE(show(), window);
    QCOMPARE(read(window), u"e e "_s);
    QVERIFY(!window->findChild<TextBox*>(u"T2"_s)->text().isEmpty());

    QPointer<Form11> old = window;
    m_manager->close(WindowId::Form11);
    // Deferred deletes are processed so the QPointer can show the closed window was actually
    // destroyed.
    tinkvell::test::flushDeletes();
    QVERIFY(old.isNull());
    window = show();
    QVERIFY(window != nullptr);
    // The new window, with a fresh clock and sidetone, begins with no text and no edges.
    QVERIFY(read(window).isEmpty());
    QVERIFY(window->edges().empty());
}

// Space held 300 ms, let go 300 ms, held 150 ms, through the program's sidetone
// and the private server: two bursts of tone at the sink, each as long as the
// key was held, at the default tone.
void Form11Test::keyedThroughTheServer()
{
    const QString dir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    // Skipped unless the server directory is set, has no "absent" marker and offers a "native"
    // socket.
    if (dir.isEmpty() || QFile::exists(dir + u"/absent"_s) || !QFile::exists(dir + u"/native"_s)) {
        QSKIP("needs the private sound server (run as form11_sound_test)");
    }
    // PULSE_SERVER points the PulseAudio client at the private server's socket instead of the
    // user's own.
    qputenv("PULSE_SERVER", (u"unix:"_s + dir + u"/native"_s).toLocal8Bit());
    // Registered again so this window uses the program's real sidetone while still running on a
    // test clock.
    m_manager->registerWindow(WindowId::Form11, [this](WindowManager& m) {
        auto clock = std::make_unique<TestClock>();
        m_clock = clock.get();
        return new Form11(m, makeProgramSidetone, std::move(clock), 42);
    });
    // The key is read every couple of milliseconds, but on a loaded machine
    // the audio thread can wake some tens of milliseconds late at an edge or
    // drop out inside a burst; the tone is measured from the burst's
    // spectrum, which a drop-out does not move.
    constexpr double kHeldMarginMilliseconds = 60;
    // The capture is started before the window opens, so it records from the sidetone's first
    // output.
    tinkvell::test::SinkCapture capture(dir);
    Form11* window = show();
    QVERIFY(window != nullptr);

    QElapsedTimer held;
    const auto hold = [&](int milliseconds) {
        sendKey(window, QEvent::KeyPress, Qt::Key_Space);
        held.start();
        // Real time is waited so the sound server really plays the tone, and the test clock is
        // then advanced by the same amount so the window's timeline agrees.
        QTest::qWait(milliseconds);
        m_clock->advanceTo(m_clock->nowMs() + milliseconds);
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
        // The elapsed time is measured from just after the press to just before the release and
        // becomes the expected burst length.
        return held.elapsed();
    };
    qint64 expected[] = {0, 0};
    expected[0] = hold(300);
    // The 300 ms gap is waited in real time and on the test clock, keeping the two bursts apart at
    // the sink.
    QTest::qWait(300);
    m_clock->advanceTo(m_clock->nowMs() + 300);
    expected[1] = hold(150);
    QVERIFY(capture.waitForBursts(2));
    // An empty Label3 shows the real sidetone opened without reporting a problem.
    QVERIFY(window->findChild<QLabel*>(u"Label3"_s)->text().isEmpty());
    m_manager->hide(WindowId::Form11); // closes the sidetone

    QCOMPARE(capture.bursts().size(), std::size_t{2});
    for (std::size_t b = 0; b < 2; ++b) {
        const Burst& burst = capture.bursts()[b];
        const double milliseconds = capture.milliseconds(burst);
        QVERIFY2(
            std::abs(milliseconds - static_cast<double>(expected[b])) < kHeldMarginMilliseconds,
            qPrintable(
                u"burst %1: %2 ms for %3 ms held"_s.arg(b).arg(milliseconds).arg(expected[b])));
        const double hz = capture.frequency(burst);
        // The tone must be within 10 Hz of the default 600 Hz.
        QVERIFY2(std::abs(hz - 600) < 10, qPrintable(u"burst %1: %2 Hz"_s.arg(b).arg(hz)));
    }
}

QTEST_MAIN(Form11Test)
#include "form11_test.moc"
