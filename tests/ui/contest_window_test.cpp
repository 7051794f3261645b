// 模拟比赛 driven from the keyboard on a test clock, with an air that records
// what would sound: a QSO from CQ to the log, the keys' messages, the log
// checked at the end, and the run ending by itself; a QSO keyed by hand on
// the key area with a stand-in sidetone, the paddles, and where keys go.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "keyer/keying.h"
#include "record/learner_record.h"
#include "tests/keyer/timeline_maker.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/sink_capture.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/practice/sending_clock.h"
#include "ui/widgets/result_chart.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/contest_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::contest::Transmission;
using tinkvell::keyer::test::TimelineMaker;

namespace {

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

    void advanceBy(double ms) { advanceTo(m_now + ms); }

    // Moves the clock on without waking the window, as a timer woken late would.
    void jumpBy(double ms) { m_now += ms; }

private:
    double m_now = 1000;
    double m_wakeAt = 0;
    std::function<void()> m_wake;
};

// What the window asked of its air.
struct AirLog final {
    std::vector<Transmission> transmissions;
    std::vector<double> operatorStops;
    int starts = 0;
    int stops = 0;
    AirConditions conditions;
};

// What the window asked of its sidetone, with the time on the test clock.
struct SidetoneLog final {
    int opens = 0;
    double toneHz = 0;
    double volume = 0;
    std::vector<std::pair<double, bool>> keyed;
};

class FakeSidetone final : public Sidetone {
public:
    FakeSidetone(SidetoneLog& log, const TestClock& clock) : m_log(log), m_clock(clock) {}

    QString open(double toneHz, double volume, Failed /*failed*/) override
    {
        ++m_log.opens;
        m_log.toneHz = toneHz;
        m_log.volume = volume;
        return {};
    }
    void setKeyDown(bool down) override { m_log.keyed.emplace_back(m_clock.nowMs(), down); }
    void close() override {}

private:
    SidetoneLog& m_log;
    const TestClock& m_clock;
};

// The native codes of X11 for the two Ctrl keys (evdev key codes and key syms).
constexpr quint32 kLeftControlCode = 37;
constexpr quint32 kRightControlCode = 105;
constexpr quint32 kLeftControlSym = 0xffe3;
constexpr quint32 kRightControlSym = 0xffe4;

class RecordingAir final : public ContestAir {
public:
    explicit RecordingAir(AirLog& log) : m_log(log) {}

    QString start(const AirConditions& conditions, double /*nowMs*/, Failed /*failed*/) override
    {
        ++m_log.starts;
        m_log.conditions = conditions;
        return {};
    }
    void transmit(const Transmission& transmission) override
    {
        m_log.transmissions.push_back(transmission);
    }
    void stopOperator(double atMs) override { m_log.operatorStops.push_back(atMs); }
    void stop() override { ++m_log.stops; }

private:
    AirLog& m_log;
};

} // namespace

class ContestWindowTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void keyboardAloneWorksAQso();
    void logIsCheckedForWrongCallsAndNumbers();
    void keysSendTheirMessages_data();
    void keysSendTheirMessages();
    void runEndsAfterItsLength();
    void keyAfterTheEndOnlyEndsTheRun();
    void myCallMustBeACallsign();
    void conditionsGoToTheAir();
    void tenMinutesFromTheKeyboard_data();
    void tenMinutesFromTheKeyboard();
    void workedThroughTheServer();
    void keysGoToTheKeyAreaOnlyWhenItHasTheFocus();
    void qsoKeyedByHandWithTheStraightKey();
    void paddlesKeyAtTheRunsSpeed_data();
    void paddlesKeyAtTheRunsSpeed();
    void keyedByHandThroughTheServer();

protected:
    void registerTestWindows(WindowManager& manager) override;

private:
    ContestWindow* show();
    // Makes the window with the program's air, clock and sidetone on the private server; its
    // folder, or nothing when there is none.
    [[nodiscard]] QString useTheServer();
    // Types the call in "我的呼号" and starts with Enter.
    void startWith(ContestWindow* window, const QString& myCall);
    // The operator's transmissions (station 0) so far.
    [[nodiscard]] std::vector<Transmission> operatorSent() const;
    // The first caller transmission starting at or after `fromMs`, waiting for it up to 15 s.
    [[nodiscard]] std::optional<Transmission> nextCallerTransmission(double fromMs);
    // Keys `text` (lower case) with Space on the key area at 20 字/分 from 100 ms on; the time of
    // the last key-up.
    double keyByHand(ContestWindow* window, std::u32string_view text);
    void sendKey(ContestWindow* window, QEvent::Type type, Qt::Key which, quint32 code = 0,
                 quint32 sym = 0);
    template <typename T>
    T* control(ContestWindow* window, const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    TestClock* m_clock = nullptr;
    AirLog m_air;
    SidetoneLog m_sidetone;
};

void ContestWindowTest::registerTestWindows(WindowManager& manager)
{
    WindowTest::registerTestWindows(manager);
    m_air = {};
    m_sidetone = {};
    manager.registerWindow(WindowId::Contest, [this](WindowManager& windows) {
        auto clock = std::make_unique<TestClock>();
        m_clock = clock.get();
        return new ContestWindow(
            windows, [this] { return std::make_unique<RecordingAir>(m_air); }, std::move(clock), 7,
            [this] { return std::make_unique<FakeSidetone>(m_sidetone, *m_clock); });
    });
}

ContestWindow* ContestWindowTest::show()
{
    auto* window = qobject_cast<ContestWindow*>(m_manager->show(WindowId::Contest));
    if (window != nullptr) {
        window->activateWindow();
    }
    return window;
}

QString ContestWindowTest::useTheServer()
{
    const QString dir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    if (!tinkvell::test::privateServerRuns(dir)) {
        return {};
    }
    qputenv("PULSE_SERVER", (u"unix:"_s + dir + u"/native"_s).toLocal8Bit());
    m_manager->registerWindow(WindowId::Contest, [](WindowManager& windows) {
        return new ContestWindow(windows, makeProgramAir, makeProgramClock(), 11,
                                 makeProgramSidetone);
    });
    return dir;
}

void ContestWindowTest::startWith(ContestWindow* window, const QString& myCall)
{
    auto* myCallBox = control<QLineEdit>(window, "T1");
    myCallBox->setFocus();
    QTest::keyClicks(myCallBox, myCall);
    QTest::keyClick(myCallBox, Qt::Key_Return);
}

std::vector<Transmission> ContestWindowTest::operatorSent() const
{
    std::vector<Transmission> sent;
    std::copy_if(m_air.transmissions.begin(), m_air.transmissions.end(), std::back_inserter(sent),
                 [](const Transmission& transmission) { return transmission.station == 0; });
    return sent;
}

std::optional<Transmission> ContestWindowTest::nextCallerTransmission(double fromMs)
{
    for (int step = 0; step < 150; ++step) {
        for (const Transmission& transmission : m_air.transmissions) {
            if (transmission.station != 0 && transmission.startMs >= fromMs) {
                m_clock->advanceTo(transmission.endMs + 200);
                return transmission;
            }
        }
        m_clock->advanceBy(100);
    }
    return std::nullopt;
}

// F1 sends CQ with my call; a caller answers within 3 s at another pitch;
// its call and Enter send it with the exchange; its exchange and Enter send
// TU and log it; the run's end checks the log.
void ContestWindowTest::keyboardAloneWorksAQso()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"bg1abc"_s);
    QVERIFY(window->running());
    auto* call = control<QLineEdit>(window, "T2");
    auto* exchange = control<QLineEdit>(window, "T3");
    QCOMPARE(window->focusWidget(), call);
    QCOMPARE(control<QLineEdit>(window, "T1")->text(), u"BG1ABC"_s);

    QTest::keyClick(call, Qt::Key_F1);
    QCOMPARE(operatorSent().size(), 1U);
    const Transmission cq = operatorSent().back();
    QCOMPARE(cq.text, std::string("CQ TEST BG1ABC"));
    QCOMPARE(cq.voice.pitchHz, 600.0);

    const std::optional<Transmission> answer = nextCallerTransmission(cq.endMs);
    QVERIFY(answer.has_value());
    QVERIFY2(answer->startMs - cq.endMs <= 3000, qPrintable(QString::number(answer->startMs)));
    QVERIFY(std::abs(answer->voice.pitchHz - 600) >= 40);
    QVERIFY(std::abs(answer->voice.pitchHz - 600) <= 300);
    const QString heard = QString::fromStdString(answer->text);

    QTest::keyClicks(call, heard.toLower());
    QTest::keyClick(call, Qt::Key_Return);
    const Transmission reply = operatorSent().back();
    QCOMPARE(reply.text, answer->text + " 5NN 001");
    QCOMPARE(window->focusWidget(), exchange);

    const std::optional<Transmission> theirs = nextCallerTransmission(reply.endMs);
    QVERIFY(theirs.has_value());
    QCOMPARE(theirs->station, answer->station);
    QVERIFY(theirs->text.starts_with("5NN "));
    QTest::keyClicks(exchange, QString::fromStdString(theirs->text));
    QTest::keyClick(exchange, Qt::Key_Return);
    QCOMPARE(operatorSent().back().text, std::string("TU BG1ABC"));
    QCOMPARE(window->focusWidget(), call);
    QVERIFY(call->text().isEmpty());
    QVERIFY(exchange->text().isEmpty());
    auto* table = control<QTableWidget>(window, "Table1");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), heard);
    QCOMPARE(table->item(0, 2)->text(), u"5NN 001"_s);
    QCOMPARE(table->item(0, 3)->text(), QString::fromStdString(theirs->text));

    m_clock->advanceBy(2000);
    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton);
    QVERIFY(!window->running());
    QCOMPARE(m_air.stops, 1);
    QCOMPARE(window->checkedLog().size(), 1U);
    QVERIFY(window->checkedLog().front().check == tinkvell::contest::QsoCheck::Right);
    QCOMPARE(window->score().points, 1);
    QCOMPARE(table->item(0, 4)->text(), u"正确"_s);
    QVERIFY2(control<TextBox>(window, "T4")->toPlainText().contains(u"得分：1 分"_s),
             qPrintable(control<TextBox>(window, "T4")->toPlainText()));
    const std::vector<tinkvell::record::Practice>& practices = practiceLog(*m_manager).unrecorded();
    QCOMPARE(practices.size(), 1U);
    QVERIFY(practices.front().mode == tinkvell::record::Mode::Contest);
    QCOMPARE(practices.front().right, 1);
    QCOMPARE(practices.front().total, 1);
    QCOMPARE(practices.front().characterWpm, 25);
}

// A call logged wrong after the caller corrected it, and a number copied wrong, are marked.
void ContestWindowTest::logIsCheckedForWrongCallsAndNumbers()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    auto* exchange = control<QLineEdit>(window, "T3");

    QTest::keyClick(call, Qt::Key_Return); // an empty call field: CQ
    QCOMPARE(operatorSent().back().text, std::string("CQ TEST BG1ABC"));
    std::optional<Transmission> first = nextCallerTransmission(operatorSent().back().endMs);
    QVERIFY(first.has_value());
    QString busted = QString::fromStdString(first->text);
    busted.back() = busted.back() == u'X' ? u'Y' : u'X';
    QTest::keyClicks(call, busted);
    QTest::keyClick(call, Qt::Key_Insert);
    const std::optional<Transmission> correction =
        nextCallerTransmission(operatorSent().back().endMs);
    QVERIFY(correction.has_value());
    QCOMPARE(correction->text, first->text + ' ' + first->text);
    // The correction ignored: a number typed and the QSO logged with "+".
    QTest::keyClicks(exchange, u"5nn 12"_s);
    QTest::keyClick(exchange, Qt::Key_Plus);
    QCOMPARE(operatorSent().back().text, std::string("TU BG1ABC"));
    QVERIFY(!exchange->text().contains(u'+'));

    const std::optional<Transmission> second = nextCallerTransmission(operatorSent().back().endMs);
    QVERIFY(second.has_value());
    QVERIFY(second->station != first->station);
    QTest::keyClicks(call, QString::fromStdString(second->text));
    QTest::keyClick(call, Qt::Key_Return);
    QCOMPARE(operatorSent().back().text, second->text + " 5NN 002");
    const std::optional<Transmission> number = nextCallerTransmission(operatorSent().back().endMs);
    QVERIFY(number.has_value());
    const int sentNumber = std::stoi(number->text.substr(4));
    QTest::keyClicks(exchange, QString::number(sentNumber + 1));
    QTest::keyClick(exchange, Qt::Key_Return);
    m_clock->advanceBy(1000);
    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton);

    const auto& checked = window->checkedLog();
    QCOMPARE(checked.size(), 2U);
    QVERIFY(checked[0].check == tinkvell::contest::QsoCheck::WrongCall);
    QCOMPARE(QString::fromStdString(checked[0].trueCall), QString::fromStdString(first->text));
    QVERIFY(checked[1].check == tinkvell::contest::QsoCheck::WrongNumber);
    QCOMPARE(window->score().points, 0);
    auto* table = control<QTableWidget>(window, "Table1");
    QCOMPARE(table->item(0, 4)->text(), u"呼号错（%1）"_s.arg(QString::fromStdString(first->text)));
    QVERIFY(table->item(1, 4)->text().startsWith(u"号码错"_s));
}

void ContestWindowTest::keysSendTheirMessages_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("sent");
    QTest::newRow("F1") << int(Qt::Key_F1) << QString() << u"CQ TEST BG1ABC"_s;
    QTest::newRow("F2") << int(Qt::Key_F2) << QString() << u"5NN 001"_s;
    QTest::newRow("F3") << int(Qt::Key_F3) << QString() << u"TU BG1ABC"_s;
    QTest::newRow("F4") << int(Qt::Key_F4) << QString() << u"BG1ABC"_s;
    QTest::newRow("F5") << int(Qt::Key_F5) << u"ja1xyz"_s << u"JA1XYZ"_s;
    QTest::newRow("F6") << int(Qt::Key_F6) << QString() << u"QSO B4"_s;
    QTest::newRow("F7") << int(Qt::Key_F7) << QString() << u"?"_s;
    QTest::newRow("F8") << int(Qt::Key_F8) << QString() << u"AGN"_s;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << u"JA1XYZ"_s << u"JA1XYZ 5NN 001"_s;
    QTest::newRow("Enter with a call") << int(Qt::Key_Enter) << u"JA1XYZ"_s << u"JA1XYZ 5NN 001"_s;
}

void ContestWindowTest::keysSendTheirMessages()
{
    QFETCH(int, key);
    QFETCH(QString, call);
    QFETCH(QString, sent);
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"BG1ABC"_s);
    auto* callBox = control<QLineEdit>(window, "T2");
    QTest::keyClicks(callBox, call);
    QTest::keyClick(callBox, static_cast<Qt::Key>(key));
    QCOMPARE(operatorSent().size(), 1U);
    QCOMPARE(QString::fromStdString(operatorSent().back().text), sent);
    QCOMPARE(operatorSent().back().voice.wpm, 25.0);

    // Esc cuts it; Page Up and Page Down change the speed of what follows.
    m_clock->advanceBy(100);
    QTest::keyClick(callBox, Qt::Key_Escape);
    QCOMPARE(m_air.operatorStops.size(), 1U);
    QCOMPARE(m_air.operatorStops.back(), m_clock->nowMs());
    auto* speed = control<QSpinBox>(window, "Spin1");
    QTest::keyClick(callBox, Qt::Key_PageUp);
    QCOMPARE(speed->value(), 27);
    QTest::keyClick(callBox, Qt::Key_PageDown);
    QTest::keyClick(callBox, Qt::Key_PageDown);
    QCOMPARE(speed->value(), 23);
    QTest::keyClick(callBox, Qt::Key_F4);
    QCOMPARE(operatorSent().back().voice.wpm, 23.0);
    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton);
}

void ContestWindowTest::runEndsAfterItsLength()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    control<QComboBox>(window, "Combo2")->setCurrentIndex(0); // 5 minutes
    control<QComboBox>(window, "Combo1")->setCurrentIndex(1); // 堆叫
    startWith(window, u"BG1ABC"_s);
    QVERIFY(!control<QPushButton>(window, "Command1")->isEnabled());
    QVERIFY(control<QPushButton>(window, "Command2")->isEnabled());
    for (int cq = 0; cq < 10; ++cq) {
        QTest::keyClick(control<QLineEdit>(window, "T2"), Qt::Key_F1);
        m_clock->advanceBy(10'000);
    }
    QVERIFY(window->running());
    QVERIFY(window->pileup()->callers().size() > 1);
    m_clock->advanceBy(5 * 60'000);
    QVERIFY(!window->running());
    QVERIFY(control<QPushButton>(window, "Command1")->isEnabled());
    QVERIFY(!control<QPushButton>(window, "Command2")->isEnabled());
    QCOMPARE(window->score().rateSteps.size(), 1U);
    QCOMPARE(practiceLog(*m_manager).unrecorded().size(), 1U);
    // Keys do nothing once the run is over.
    const std::size_t sent = m_air.transmissions.size();
    QTest::keyClick(control<QLineEdit>(window, "T2"), Qt::Key_F1);
    QCOMPARE(m_air.transmissions.size(), sent);
}

// A key pressed when the run's time is up, before its timer came, ends the
// run and neither sends nor logs.
void ContestWindowTest::keyAfterTheEndOnlyEndsTheRun()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    control<QComboBox>(window, "Combo2")->setCurrentIndex(0); // 5 minutes
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    auto* exchange = control<QLineEdit>(window, "T3");
    QTest::keyClicks(call, u"JA1XYZ"_s);
    QTest::keyClick(call, Qt::Key_Return);
    QTest::keyClicks(exchange, u"5NN 12"_s);
    const std::size_t sent = m_air.transmissions.size();
    m_clock->jumpBy(5 * 60'000.0);
    QTest::keyClick(exchange, Qt::Key_Return);
    QVERIFY(!window->running());
    QCOMPARE(m_air.transmissions.size(), sent);
    QCOMPARE(control<QTableWidget>(window, "Table1")->rowCount(), 0);
    QCOMPARE(window->score().qsos, 0);
}

void ContestWindowTest::myCallMustBeACallsign()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"abc"_s);
    QVERIFY(!window->running());
    QCOMPARE(m_air.starts, 0);
    QVERIFY(control<QLabel>(window, "Label9")->text().contains(u"我的呼号"_s));
    QCOMPARE(window->focusWidget(), control<QLineEdit>(window, "T1"));
    QVERIFY(!window->startRun());
}

void ContestWindowTest::conditionsGoToTheAir()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    for (const char* name : {"Check1", "Check2", "Check3", "Check4", "Check5"}) {
        auto* box = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(box != nullptr && !box->isChecked(), name);
        QVERIFY2(!box->toolTip().isEmpty(), name);
    }
    window->findChild<QAbstractButton*>(u"Check2"_s)->setChecked(true);
    window->findChild<QAbstractButton*>(u"Check3"_s)->setChecked(true);
    control<QSpinBox>(window, "Spin2")->setValue(700);
    startWith(window, u"BG1ABC"_s);
    QCOMPARE(m_air.starts, 1);
    QVERIFY(!m_air.conditions.qrm);
    QVERIFY(m_air.conditions.qrn);
    QVERIFY(m_air.conditions.qsb);
    QVERIFY(!m_air.conditions.flutter);
    QCOMPARE(m_air.conditions.toneHz, 700.0);
    QTest::keyClick(control<QLineEdit>(window, "T2"), Qt::Key_F1);
    const std::optional<Transmission> answer = nextCallerTransmission(0);
    QVERIFY(answer.has_value());
    QVERIFY(answer->voice.fadingDepth > 0);
    QVERIFY(std::abs(answer->voice.pitchHz - 700) <= 300);
    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton);
}

void ContestWindowTest::tenMinutesFromTheKeyboard_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("单台呼叫") << 0;
    QTest::newRow("堆叫") << 1;
}

// An operator who copies every caller right works ten minutes with the keys
// alone, answering the first caller heard: CQ when nobody calls, the call and
// Enter, the exchange and Enter, AGN when the exchange does not come. Every QSO
// logged checks right, and the run ends by itself with its score and chart.
void ContestWindowTest::tenMinutesFromTheKeyboard()
{
    QFETCH(int, mode);
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    control<QComboBox>(window, "Combo1")->setCurrentIndex(mode);
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    auto* exchange = control<QLineEdit>(window, "T3");

    std::size_t heardUpTo = 0; // transmissions whose end the operator has heard
    int answering = 0;         // the caller whose exchange is awaited, 0 for none
    double lastSoundMs = m_clock->nowMs();
    double answeredAtMs = 0;
    int asked = 0;
    int mostCallers = 0;
    while (window->running()) {
        m_clock->advanceBy(100);
        const double now = m_clock->nowMs();
        mostCallers = std::max(mostCallers, window->pileup()->activeCallers());
        while (heardUpTo < m_air.transmissions.size() &&
               m_air.transmissions[heardUpTo].endMs <= now) {
            const Transmission heard = m_air.transmissions[heardUpTo++];
            lastSoundMs = std::max(lastSoundMs, heard.endMs);
            if (heard.station == 0) {
                continue;
            }
            const QString text = QString::fromStdString(heard.text);
            if (answering == 0 && tinkvell::contest::isCallsign(heard.text)) {
                QTest::keyClicks(call, text);
                QTest::keyClick(call, Qt::Key_Return);
                answering = heard.station;
                answeredAtMs = now;
                asked = 0;
            } else if (heard.station == answering && text.startsWith(u"5NN "_s)) {
                QTest::keyClicks(exchange, text);
                QTest::keyClick(exchange, Qt::Key_Return);
                answering = 0;
            }
        }
        if (!operatorSent().empty()) {
            // The operator waits for the end of its own sending too.
            lastSoundMs = std::max(lastSoundMs, operatorSent().back().endMs);
        }
        if (answering == 0 && now - lastSoundMs > 4000 && call->text().isEmpty()) {
            QTest::keyClick(call, Qt::Key_F1);
        } else if (answering != 0 && now - answeredAtMs > 12'000 && asked < 2) {
            QTest::keyClick(exchange, Qt::Key_F8);
            answeredAtMs = now;
            ++asked;
        } else if (answering != 0 && now - answeredAtMs > 12'000) {
            // Gone: the next one.
            call->clear();
            exchange->clear();
            call->setFocus();
            answering = 0;
        }
        QVERIFY(now < 11 * 60'000);
    }
    const tinkvell::contest::Score& score = window->score();
    QVERIFY2(score.qsos >= 15, qPrintable(QString::number(score.qsos)));
    QCOMPARE(score.right, score.qsos);
    QCOMPARE(score.points, score.qsos);
    QCOMPARE(score.rateSteps.size(), 1U);
    QCOMPARE(score.rateSteps.front(), score.qsosPerHour);
    QCOMPARE(control<QTableWidget>(window, "Table1")->rowCount(), score.qsos);
    QCOMPARE(window->findChild<ResultChart*>(u"Chart1"_s)->bars().size(), 1U);
    if (mode == 1) {
        QVERIFY2(mostCallers > 2, qPrintable(QString::number(mostCallers)));
    } else {
        QCOMPARE(mostCallers, 1);
    }
}

namespace {

// A stretch of one station's sending at the sink: bursts of tone joined across the gaps inside
// a transmission, and its tone.
struct Sending final {
    tinkvell::test::Burst span;
    double toneHz = 0;
};

// The transmissions heard at the sink from `from` on: bursts closer than half a second are one.
std::vector<Sending> sendingsAtTheSink(const QString& serverDir, std::size_t from)
{
    const std::vector<std::int16_t> samples =
        tinkvell::test::sinkSamples(tinkvell::test::sinkPath(serverDir));
    std::vector<Sending> sendings;
    for (const tinkvell::test::Burst& burst :
         tinkvell::test::burstsOf(samples, from, tinkvell::test::kSinkRate / 2)) {
        sendings.push_back({burst, tinkvell::test::toneFrequency(samples, burst, 250, 1500)});
    }
    return sendings;
}

std::size_t sinkLength(const QString& serverDir)
{
    return tinkvell::test::sinkSamples(tinkvell::test::sinkPath(serverDir)).size();
}

} // namespace

// Through the program's sound and the private server, on the program's clock:
// F1 sends CQ with my call at my tone; a caller answers within 3 s at another
// pitch; its call typed and Enter send it with the exchange, at my tone again.
void ContestWindowTest::workedThroughTheServer()
{
    const QString dir = useTheServer();
    if (dir.isEmpty()) {
        QSKIP("needs the private sound server (run as contest_window_sound_test)");
    }
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    control<QSpinBox>(window, "Spin1")->setValue(40);
    const std::size_t from = sinkLength(dir);
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    QTest::keyClick(call, Qt::Key_F1);

    // The CQ, then the caller's call after it, each whole (silence after it).
    constexpr double kSecond = tinkvell::test::kSinkRate;
    std::vector<Sending> heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard = sendingsAtTheSink(dir, from)).size() >= 2 &&
                                 static_cast<double>(sinkLength(dir) - heard[1].span.end) >
                                     0.6 * kSecond,
                             30'000);
    QVERIFY2(std::abs(heard[0].toneHz - 600) < 10, qPrintable(QString::number(heard[0].toneHz)));
    const double cqSeconds = static_cast<double>(heard[0].span.end - heard[0].span.start) / kSecond;
    QVERIFY2(std::abs(cqSeconds - tinkvell::contest::keyingMs("CQ TEST BG1ABC", 40) / 1000) < 0.1,
             qPrintable(QString::number(cqSeconds)));
    const double answerAfter =
        static_cast<double>(heard[1].span.start - heard[0].span.end) / kSecond;
    QVERIFY2(answerAfter <= 3, qPrintable(QString::number(answerAfter)));
    QVERIFY2(std::abs(heard[1].toneHz - 600) >= 30, qPrintable(QString::number(heard[1].toneHz)));
    const tinkvell::contest::Caller& caller = window->pileup()->callers().front();
    QVERIFY2(std::abs(heard[1].toneHz - caller.voice.pitchHz) < 10,
             qPrintable(QString::number(heard[1].toneHz)));

    QTest::keyClicks(call, QString::fromStdString(caller.call));
    QTest::keyClick(call, Qt::Key_Return);
    const std::string reply = caller.call + " 5NN 001";
    QTRY_VERIFY_WITH_TIMEOUT((heard = sendingsAtTheSink(dir, from)).size() >= 3 &&
                                 std::abs(heard[2].toneHz - 600) < 10 &&
                                 static_cast<double>(heard[2].span.end - heard[2].span.start) /
                                         kSecond >
                                     tinkvell::contest::keyingMs(reply, 40) / 1000 - 0.1,
                             30'000);
    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton);
}

// Through the program's sound and the private server, on the program's
// clock: Space held on the key area during a run sounds at my tone, over the
// band, as long as it was held, and "已发" reads it. The sidetone's stream is
// open before the first key.
void ContestWindowTest::keyedByHandThroughTheServer()
{
    const QString dir = useTheServer();
    if (dir.isEmpty()) {
        QSKIP("needs the private sound server (run as contest_window_sound_test)");
    }
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(tinkvell::test::serverStreams(u"sink-inputs"_s) > 0, 5000);
    startWith(window, u"BG1ABC"_s);
    QVERIFY(window->running());
    auto* key = control<QWidget>(window, "Key1");
    key->setFocus();

    // On a loaded machine the audio thread can wake some tens of milliseconds late at an edge.
    constexpr double kHeldMarginMilliseconds = 60;
    const std::size_t from = sinkLength(dir);
    QElapsedTimer held;
    QTest::keyPress(key, Qt::Key_Space);
    held.start();
    QTest::qWait(300); // the learner holds the key
    const auto heldMs = static_cast<double>(held.elapsed());
    QTest::keyRelease(key, Qt::Key_Space);
    std::vector<Sending> heard;
    QTRY_VERIFY_WITH_TIMEOUT(!(heard = sendingsAtTheSink(dir, from)).empty() &&
                                 static_cast<double>(sinkLength(dir) - heard.front().span.end) >
                                     0.6 * tinkvell::test::kSinkRate,
                             10'000);
    QCOMPARE(heard.size(), 1U);
    QVERIFY2(std::abs(heard.front().toneHz - 600) < 10,
             qPrintable(QString::number(heard.front().toneHz)));
    const double soundedMs =
        static_cast<double>(heard.front().span.end - heard.front().span.start) * 1000 /
        tinkvell::test::kSinkRate;
    QVERIFY2(std::abs(soundedMs - heldMs) < kHeldMarginMilliseconds,
             qPrintable(u"%1 ms for %2 ms held"_s.arg(soundedMs).arg(heldMs)));
    QTRY_VERIFY_WITH_TIMEOUT(!control<QLineEdit>(window, "T5")->text().isEmpty(), 5000);
    window->stopRun();
}

void ContestWindowTest::sendKey(ContestWindow* window, QEvent::Type type, Qt::Key which,
                                quint32 code, quint32 sym)
{
    QKeyEvent event(type, which, Qt::NoModifier, code, sym, 0, QString());
    QApplication::sendEvent(control<QWidget>(window, "Key1"), &event);
}

double ContestWindowTest::keyByHand(ContestWindow* window, std::u32string_view text)
{
    TimelineMaker maker;
    maker.key(text, 20);
    const double start = m_clock->nowMs() + 100;
    for (const auto& edge : maker.edges()) {
        m_clock->advanceTo(start + edge.at);
        sendKey(window, edge.down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space);
    }
    return start + maker.edges().back().at;
}

// Space types in the call field and keys on the key area; the function keys
// work on the key area too, and leave the cursor there.
void ContestWindowTest::keysGoToTheKeyAreaOnlyWhenItHasTheFocus()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    auto* key = control<QLabel>(window, "Key1");
    QCOMPARE(key->accessibleName(), u"电键"_s);
    QCOMPARE(control<QComboBox>(window, "Combo3")->accessibleName(), u"手键/自动键"_s);
    QCOMPARE(control<QLineEdit>(window, "T5")->accessibleName(), u"已发"_s);
    QVERIFY(control<QLineEdit>(window, "T5")->isReadOnly());
    QCOMPARE(m_sidetone.opens, 1);
    QCOMPARE(m_sidetone.toneHz, 600.0);
    QCOMPARE(m_sidetone.volume, tinkvell::contest::kStationAmplitude);

    QTest::keyClicks(call, u"k1 "_s);
    QCOMPARE(call->text(), u"k1 "_s);
    QVERIFY(window->keyedEdges().empty());
    QVERIFY(m_sidetone.keyed.empty());

    key->setFocus();
    QTest::keyPress(key, Qt::Key_Space);
    m_clock->advanceBy(60);
    QTest::keyRelease(key, Qt::Key_Space);
    m_clock->advanceBy(100);
    QCOMPARE(window->keyedEdges().size(), 2U);
    QCOMPARE(m_sidetone.keyed.size(), 2U);
    QCOMPARE(call->text(), u"k1 "_s);

    // Over the transmission being keyed, F1 takes its place; the cursor stays on the key.
    QTest::keyClick(key, Qt::Key_F1);
    QCOMPARE(operatorSent().size(), 1U);
    QCOMPARE(operatorSent().back().text, std::string("CQ TEST BG1ABC"));
    QCOMPARE(window->focusWidget(), key);
    call->setText(u"K1ABC"_s);
    QTest::keyClick(key, Qt::Key_Return);
    QCOMPARE(operatorSent().back().text, std::string("K1ABC 5NN 001"));
    QCOMPARE(window->focusWidget(), key);

    // Other keys go on as usual: Tab leaves the key area.
    QTest::keyClick(key, Qt::Key_Tab);
    QVERIFY(window->focusWidget() != key);
}

// CQ keyed with Space brings a caller; its call and the exchange keyed make it
// send its number; TU keyed logs the QSO typed in the fields, checked right.
void ContestWindowTest::qsoKeyedByHandWithTheStraightKey()
{
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    startWith(window, u"BG1ABC"_s);
    auto* call = control<QLineEdit>(window, "T2");
    auto* exchange = control<QLineEdit>(window, "T3");
    auto* sent = control<QLineEdit>(window, "T5");
    control<QWidget>(window, "Key1")->setFocus();
    const double over = tinkvell::contest::kTransmissionEndUnits * tinkvell::keyer::unitMillis(20);

    double lastUp = keyByHand(window, U"cq");
    QCOMPARE(m_sidetone.keyed.size(), window->keyedEdges().size());
    const std::optional<Transmission> answer = nextCallerTransmission(lastUp);
    QVERIFY(answer.has_value());
    QCOMPARE(sent->text(), u"CQ"_s);
    QVERIFY(operatorSent().empty()); // keyed by hand: heard as the sidetone, not from the air
    // The callers heard the CQ once the key had stayed up for a transmission's end.
    QVERIFY2(answer->startMs >= lastUp + over && answer->startMs - lastUp <= over + 3000,
             qPrintable(QString::number(answer->startMs - lastUp)));

    const QString heard = QString::fromStdString(answer->text);
    QTest::keyClicks(call, heard);
    std::u32string reply;
    for (const QChar character : heard.toLower() + u" 5nn 001"_s) {
        reply.push_back(character.unicode());
    }
    const double keyingFrom = m_clock->nowMs() + 100;
    lastUp = keyByHand(window, reply);
    m_clock->advanceTo(lastUp + over);
    // Nobody started while the learner keyed, nor before the transmission had ended.
    for (const Transmission& transmission : m_air.transmissions) {
        QVERIFY2(transmission.startMs < keyingFrom || transmission.startMs >= lastUp + over,
                 transmission.text.c_str());
    }
    const std::optional<Transmission> theirs = nextCallerTransmission(lastUp);
    QVERIFY(theirs.has_value());
    QCOMPARE(sent->text(), heard + u" 5NN 001"_s);
    QCOMPARE(theirs->station, answer->station);
    QVERIFY2(theirs->text.starts_with("5NN "), theirs->text.c_str());

    QTest::keyClicks(exchange, QString::fromStdString(theirs->text));
    lastUp = keyByHand(window, U"tu");
    m_clock->advanceTo(lastUp + 2 * over);
    QCOMPARE(sent->text(), u"TU"_s);
    auto* table = control<QTableWidget>(window, "Table1");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), heard);
    QVERIFY(call->text().isEmpty());
    QVERIFY(operatorSent().empty());

    m_clock->advanceBy(2000);
    window->stopRun();
    QCOMPARE(window->checkedLog().size(), 1U);
    QVERIFY(window->checkedLog().front().check == tinkvell::contest::QsoCheck::Right);
}

void ContestWindowTest::paddlesKeyAtTheRunsSpeed_data()
{
    QTest::addColumn<int>("keyType");
    QTest::addColumn<bool>("brackets");
    QTest::addColumn<QString>("text");
    // Dit paddle then dah paddle pressed together, both released in the dah's mark.
    QTest::newRow("A, Ctrl keys") << 1 << false << u"A"_s;
    QTest::newRow("B, Ctrl keys") << 2 << false << u"R"_s;
    QTest::newRow("B, brackets") << 2 << true << u"R"_s;
}

void ContestWindowTest::paddlesKeyAtTheRunsSpeed()
{
    QFETCH(int, keyType);
    QFETCH(bool, brackets);
    QFETCH(QString, text);
    ContestWindow* window = show();
    QVERIFY(window != nullptr);
    control<QSpinBox>(window, "Spin1")->setValue(20); // 60 ms a unit
    control<QComboBox>(window, "Combo3")->setCurrentIndex(keyType);
    QCOMPARE(window->focusWidget(), control<QWidget>(window, "Key1"));

    const auto paddles = [&](QEvent::Type type) {
        if (brackets) {
            sendKey(window, type, Qt::Key_BracketLeft);
            sendKey(window, type, Qt::Key_BracketRight);
        } else {
            sendKey(window, type, Qt::Key_Control, kLeftControlCode, kLeftControlSym);
            sendKey(window, type, Qt::Key_Control, kRightControlCode, kRightControlSym);
        }
    };
    const double start = m_clock->nowMs();
    paddles(QEvent::KeyPress);
    m_clock->advanceTo(start + 2.5 * 60);
    paddles(QEvent::KeyRelease);
    m_clock->advanceTo(start + 3000);

    QCOMPARE(control<QLineEdit>(window, "T5")->text(), text);
    const auto& edges = window->keyedEdges();
    QVERIFY(edges.size() >= 4);
    QCOMPARE(edges.front().at, start);
    QCOMPARE(edges[1].at - edges[0].at, 60.0);
    QCOMPARE(edges[3].at - edges[2].at, 180.0);
    QCOMPARE(m_sidetone.keyed.size(), edges.size());
}

QTEST_MAIN(ContestWindowTest)
#include "contest_window_test.moc"
