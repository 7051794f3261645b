#include "ui/windows/contest_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>

#include "codec/morse_timing.h"
#include "record/learner_record.h"
#include "ui/framework/practice_log.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/result_chart.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kDefaultWpm = 25;
// The run lengths of "时长", in minutes; 0 runs until "停止".
constexpr std::array kRunMinutes = {5, 10, 30, 60, 0};
constexpr int kDefaultRunLength = 1; // 10 minutes
// How often the time left is brought up to date.
constexpr double kStatusTickMs = 1000;
constexpr double kMinuteMs = 60'000;

QComboBox* addComboBox(QWidget* parent, const char* name, TwipsRect rect, const QStringList& items,
                       const QString& accessibleName)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(rect));
    box->setFont(makeFont({}));
    box->addItems(items);
    box->setAccessibleName(accessibleName);
    return box;
}

QSpinBox* addSpinBox(QWidget* parent, const char* name, TwipsRect rect, int low, int high,
                     int value, const QString& suffix, const QString& accessibleName)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(rect));
    box->setFont(makeFont({}));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setAccessibleName(accessibleName);
    return box;
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, TwipsRect rect, const QString& caption,
                       const QString& accessibleName, const QString& toolTip)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(rect));
    box->setFont(makeFont({}));
    box->setAccessibleName(accessibleName);
    box->setToolTip(toolTip);
    return box;
}

QString fromLatin(const std::string& text) { return QString::fromStdString(text); }

std::string upperLatin(const QString& text) { return contest::normalised(text.toStdString()); }

QString clockText(double ms)
{
    const auto seconds = static_cast<long long>(std::max(0.0, ms) / 1000);
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString checkText(contest::QsoCheck check)
{
    switch (check) {
    case contest::QsoCheck::Right:
        return u"正确"_s;
    case contest::QsoCheck::WrongCall:
        return u"呼号错"_s;
    case contest::QsoCheck::WrongNumber:
        return u"号码错"_s;
    case contest::QsoCheck::NotInLog:
        return u"对方无记录"_s;
    }
    return {};
}

} // namespace

ContestWindow::ContestWindow(WindowManager& manager, ContestAirFactory air,
                             std::unique_ptr<SendingClock> clock, std::uint64_t seed)
    : ManagedWindow(manager, WindowId::Contest), m_airFactory(std::move(air)),
      m_clock(std::move(clock)), m_seed(seed)
{
    setUpFrame(u"模拟比赛"_s, 9600, 7980);

    m_Label1 = addLabel(this, "Label1", {240, 270, 1080, 300}, u"我的呼号："_s);
    m_T1 = addLineBox(this, "T1", {1320, 210, 1500, 360}, {}, {}, u"我的呼号"_s);
    m_T1->setToolTip(u"你的呼号，例如 BG1ABC；填好后按回车开始"_s);
    m_Label2 = addLabel(this, "Label2", {3000, 270, 720, 300}, u"速度："_s);
    m_Spin1 = addSpinBox(this, "Spin1", {3720, 210, 1320, 360}, codec::kMinimumWpm,
                         codec::kMaximumWpm, kDefaultWpm, u" 字/分"_s, u"速度"_s);
    m_Spin1->setToolTip(u"你发报的速度；呼叫的电台比你快或慢两成以内。比赛中按 PgUp/PgDn 调整"_s);
    m_Label3 = addLabel(this, "Label3", {5220, 270, 720, 300}, u"音调："_s);
    m_Spin2 = addSpinBox(this, "Spin2", {5940, 210, 1320, 360}, codec::kMinimumToneHz,
                         codec::kMaximumToneHz, codec::kDefaultToneHz, u" Hz"_s, u"音调"_s);
    m_Spin2->setToolTip(u"你的音调；呼叫的电台在它上下 300 Hz 以内"_s);
    m_Command3 = addPushButton(this, "Command3", {8100, 180, 1260, 420}, u"返回"_s);

    m_Label4 = addLabel(this, "Label4", {240, 720, 720, 300}, u"模式："_s);
    m_Combo1 =
        addComboBox(this, "Combo1", {960, 660, 1560, 360}, {u"单台呼叫"_s, u"堆叫"_s}, u"模式"_s);
    m_Combo1->setToolTip(u"单台呼叫：每次一个电台呼叫你；堆叫：几个电台同时呼叫，"
                         u"你呼得越勤，呼叫的电台越多"_s);
    m_Label5 = addLabel(this, "Label5", {2700, 720, 720, 300}, u"时长："_s);
    m_Combo2 = addComboBox(this, "Combo2", {3420, 660, 1620, 360},
                           {u"5 分钟"_s, u"10 分钟"_s, u"30 分钟"_s, u"60 分钟"_s, u"直到停止"_s},
                           u"时长"_s);
    m_Combo2->setCurrentIndex(kDefaultRunLength);
    m_Command1 = addPushButton(this, "Command1", {5220, 630, 1260, 420}, u"开始"_s);
    m_Command2 = addPushButton(this, "Command2", {6600, 630, 1260, 420}, u"停止"_s);
    m_Command2->setEnabled(false);

    m_Label6 = addLabel(this, "Label6", {240, 1170, 720, 300}, u"条件："_s);
    m_Check1 = addCheckBox(this, "Check1", {960, 1140, 900, 300}, u"QRM"_s, u"串扰（QRM）"_s,
                           u"附近频率上有别的电台在发报"_s);
    m_Check2 = addCheckBox(this, "Check2", {1920, 1140, 900, 300}, u"QRN"_s, u"天电噪声（QRN）"_s,
                           u"噪声和天电的咔嚓声"_s);
    m_Check3 = addCheckBox(this, "Check3", {2880, 1140, 900, 300}, u"QSB"_s, u"衰落（QSB）"_s,
                           u"呼叫电台的信号时强时弱"_s);
    m_Check4 = addCheckBox(this, "Check4", {3840, 1140, 900, 300}, u"颤动"_s, u"颤动"_s,
                           u"信号快速颤抖，像极光传播时那样"_s);
    m_Check5 = addCheckBox(this, "Check5", {4800, 1140, 1320, 300}, u"劣质手法"_s, u"劣质手法"_s,
                           u"约四分之一的呼叫电台手法不好：点划长短不匀"_s);

    m_Label7 = addLabel(this, "Label7", {240, 1680, 720, 300}, u"呼号："_s);
    m_T2 = addLineBox(this, "T2", {960, 1590, 2400, 420}, {}, {.points = 14.25}, u"呼号"_s);
    m_T2->setToolTip(u"抄到的对方呼号"_s);
    m_Label8 = addLabel(this, "Label8", {3540, 1680, 720, 300}, u"交换："_s);
    m_T3 = addLineBox(this, "T3", {4260, 1590, 2400, 420}, {}, {.points = 14.25}, u"交换"_s);
    m_T3->setToolTip(u"抄到的 RST 和序号，例如 5NN 012 或只填 12"_s);
    m_Label9 = addLabel(this, "Label9", {6840, 1590, 2520, 480}, {});
    m_Label10 = addLabel(this, "Label10", {240, 2100, 9120, 300},
                         u"F1 CQ　F2 交换　F3 TU　F4 我的呼号　F5 对方呼号　F6 QSO B4　F7 ?　"
                         u"F8 AGN　回车 下一步　Insert 呼号和交换　+ TU 并记录　Esc 停发　"
                         u"PgUp/PgDn 调速"_s);

    m_Label11 = addLabel(this, "Label11", {240, 2460, 900, 300}, u"日志："_s);
    m_Table1 = new QTableWidget(0, 5, this);
    m_Table1->setObjectName(u"Table1"_s);
    m_Table1->setGeometry(toPixels({240, 2760, 9120, 2160}));
    m_Table1->setFont(makeFont({}));
    m_Table1->setHorizontalHeaderLabels({u"时间"_s, u"呼号"_s, u"发出"_s, u"收到"_s, u"核对"_s});
    m_Table1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_Table1->verticalHeader()->setVisible(false);
    m_Table1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table1->setAccessibleName(u"日志"_s);

    m_Label12 = addLabel(this, "Label12", {240, 5040, 900, 300}, u"成绩："_s);
    m_T4 = addTextBox(this, "T4", {240, 5340, 5520, 2400}, {}, {}, u"成绩"_s, Editing::ReadOnly);
    m_Chart1 = new ResultChart(this);
    m_Chart1->setObjectName(u"Chart1"_s);
    m_Chart1->setGeometry(toPixels({5880, 5340, 3480, 2400}));

    m_Label1->setBuddy(m_T1);
    m_Label2->setBuddy(m_Spin1);
    m_Label3->setBuddy(m_Spin2);
    m_Label4->setBuddy(m_Combo1);
    m_Label5->setBuddy(m_Combo2);
    m_Label7->setBuddy(m_T2);
    m_Label8->setBuddy(m_T3);
    m_Label11->setBuddy(m_Table1);
    m_Label12->setBuddy(m_T4);

    m_T1->installEventFilter(this);
    m_T2->installEventFilter(this);
    m_T3->installEventFilter(this);
    connect(m_Command1, &QPushButton::clicked, this, [this] { startRun(); });
    connect(m_Command2, &QPushButton::clicked, this, &ContestWindow::stopRun);
    connect(m_Spin1, &QSpinBox::valueChanged, this, [this](int wpm) {
        if (m_pileup) {
            m_pileup->setOperatorWpm(wpm);
        }
    });
    hideOnClick(m_Command3);

    showStatus();
    centreOnScreen();
}

ContestWindow::~ContestWindow()
{
    m_clock->cancelWake();
    if (m_air) {
        m_air->stop();
    }
}

void ContestWindow::hideEvent(QHideEvent* event)
{
    if (m_running) {
        stopRun();
    }
    ManagedWindow::hideEvent(event);
}

double ContestWindow::runLengthMs() const
{
    const int minutes = kRunMinutes.at(static_cast<std::size_t>(m_Combo2->currentIndex()));
    return minutes > 0 ? minutes * kMinuteMs : std::numeric_limits<double>::infinity();
}

bool ContestWindow::startRun()
{
    if (m_running) {
        return true;
    }
    const std::string myCall = upperLatin(m_T1->text());
    if (!contest::isCallsign(myCall)) {
        m_Label9->setText(u"请在“我的呼号”中填写你的呼号（如 BG1ABC）"_s);
        m_T1->setFocus();
        return false;
    }
    m_myCall = myCall;
    m_T1->setText(fromLatin(myCall));
    ++m_runs;
    const std::uint64_t seed = m_seed + m_runs;
    m_pileup = std::make_unique<contest::Pileup>(contest::PileupSettings{
        .mode = m_Combo1->currentIndex() == 1 ? contest::RunMode::Pileup : contest::RunMode::Single,
        .myCall = myCall,
        .wpm = static_cast<double>(m_Spin1->value()),
        .toneHz = static_cast<double>(m_Spin2->value()),
        .fading = m_Check3->isChecked(),
        .lids = m_Check5->isChecked(),
        .seed = seed,
    });
    m_running = true;
    m_serial = 1;
    m_sentCall.clear();
    m_log.clear();
    m_checked.clear();
    m_score = {};
    m_Table1->setRowCount(0);
    m_T4->setPlainText({});
    m_Chart1->setBars({}, {});
    m_T2->clear();
    m_T3->clear();
    m_startMs = m_clock->nowMs();
    m_operatorEndMs = m_startMs;
    m_endMs = m_startMs + runLengthMs();

    for (QWidget* setting :
         std::initializer_list<QWidget*>{m_T1, m_Spin2, m_Combo1, m_Combo2, m_Check1, m_Check2,
                                         m_Check3, m_Check4, m_Check5, m_Command1}) {
        setting->setEnabled(false);
    }
    m_Command2->setEnabled(true);
    m_T2->setFocus();

    if (!m_air && m_airFactory) {
        m_air = m_airFactory();
    }
    if (m_air) {
        const AirConditions conditions{.toneHz = static_cast<double>(m_Spin2->value()),
                                       .qrm = m_Check1->isChecked(),
                                       .qrn = m_Check2->isChecked(),
                                       .qsb = m_Check3->isChecked(),
                                       .flutter = m_Check4->isChecked(),
                                       .seed = seed};
        const QString problem = m_air->start(conditions, m_startMs, [this](const QString& why) {
            if (m_running) {
                m_Label9->setText(why);
            }
        });
        if (!problem.isEmpty()) {
            m_Label9->setText(problem);
        }
    }
    showStatus();
    scheduleWake();
    return true;
}

void ContestWindow::stopRun()
{
    if (m_running) {
        finishRun();
    }
}

bool ContestWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return ManagedWindow::eventFilter(watched, event);
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (watched == m_T1) {
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            startRun();
            return true;
        }
        return ManagedWindow::eventFilter(watched, event);
    }
    if (watched != m_T2 && watched != m_T3) {
        return ManagedWindow::eventFilter(watched, event);
    }
    const std::optional<contest::Key> key = contestKey(keyEvent->key());
    if (!key) {
        return ManagedWindow::eventFilter(watched, event);
    }
    if (m_running) {
        press(*key);
    }
    return true;
}

std::optional<contest::Key> ContestWindow::contestKey(int key) const
{
    using contest::Key;
    switch (key) {
    case Qt::Key_F1:
        return Key::F1;
    case Qt::Key_F2:
        return Key::F2;
    case Qt::Key_F3:
        return Key::F3;
    case Qt::Key_F4:
        return Key::F4;
    case Qt::Key_F5:
        return Key::F5;
    case Qt::Key_F6:
        return Key::F6;
    case Qt::Key_F7:
        return Key::F7;
    case Qt::Key_F8:
        return Key::F8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Insert:
        return Key::Insert;
    case Qt::Key_Plus:
        return Key::Plus;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    default:
        return std::nullopt;
    }
}

void ContestWindow::press(contest::Key key)
{
    const std::string call = upperLatin(m_T2->text());
    const contest::EntryState state{
        .callTyped = contest::isCallsign(call),
        .exchangeTyped = contest::readExchange(m_T3->text().toStdString()).has_value(),
        .exchangeSent = !call.empty() && call == m_sentCall,
    };
    const contest::KeyAction action = contest::actionFor(key, state);
    if (action.stopSending) {
        const double now = m_clock->nowMs();
        if (now < m_operatorEndMs) {
            m_pileup->operatorStops(now);
            if (m_air) {
                m_air->stopOperator(now);
            }
            m_operatorEndMs = now;
        }
    }
    if (action.speedChange != 0) {
        m_Spin1->setValue(m_Spin1->value() + action.speedChange);
    }
    if (!action.send.empty()) {
        send(action.send);
    }
    if (action.exchangeSent) {
        m_sentCall = call;
    }
    if (action.log) {
        logQso();
    }
    if (action.focus) {
        QLineEdit* field = *action.focus == contest::Field::Call ? m_T2 : m_T3;
        field->setFocus();
        field->selectAll();
    }
    scheduleWake();
}

void ContestWindow::send(const std::vector<contest::Message>& messages)
{
    const double now = m_clock->nowMs();
    // The callers the clock has brought so far are heard before the operator starts over them.
    woke();
    const std::string call = upperLatin(m_T2->text());
    const contest::OperatorTexts texts{.myCall = m_myCall, .hisCall = call, .serial = m_serial};
    contest::Transmission transmission;
    transmission.station = 0;
    transmission.text = contest::transmissionText(messages, texts);
    transmission.startMs = now;
    transmission.endMs = now + contest::keyingMs(transmission.text, m_Spin1->value());
    transmission.voice.pitchHz = m_Spin2->value();
    transmission.voice.wpm = m_Spin1->value();
    if (m_air) {
        if (now < m_operatorEndMs) {
            m_air->stopOperator(now);
        }
        m_air->transmit(transmission);
    }
    m_pileup->operatorSends({.messages = messages, .hisCall = call, .serial = m_serial}, now,
                            transmission.endMs);
    m_operatorEndMs = transmission.endMs;
}

void ContestWindow::logQso()
{
    const std::optional<contest::ReceivedExchange> received =
        contest::readExchange(m_T3->text().toStdString());
    contest::LoggedQso qso;
    qso.atMs = m_clock->nowMs() - m_startMs;
    qso.call = upperLatin(m_T2->text());
    qso.serialSent = m_serial;
    if (received) {
        qso.rstReceived = received->rst;
        qso.serialReceived = received->serial;
    }
    m_log.push_back(qso);
    ++m_serial;
    m_sentCall.clear();

    const int row = m_Table1->rowCount();
    m_Table1->insertRow(row);
    const QStringList cells = {
        clockText(qso.atMs),
        fromLatin(qso.call),
        fromLatin(qso.rstSent + ' ' + contest::serialText(qso.serialSent)),
        fromLatin(qso.rstReceived + ' ' + contest::serialText(qso.serialReceived)),
        QString(),
    };
    for (int column = 0; column < cells.size(); ++column) {
        m_Table1->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_Table1->scrollToBottom();
    m_T2->clear();
    m_T3->clear();
    showStatus();
}

void ContestWindow::woke()
{
    if (!m_running) {
        return;
    }
    const double now = m_clock->nowMs();
    for (const contest::Transmission& transmission : m_pileup->advance(now)) {
        if (m_air) {
            m_air->transmit(transmission);
        }
    }
    if (now >= m_endMs) {
        finishRun();
        return;
    }
    showStatus();
}

void ContestWindow::scheduleWake()
{
    if (!m_running) {
        m_clock->cancelWake();
        return;
    }
    const double now = m_clock->nowMs();
    const double next = std::min({m_pileup->nextEventMs(), m_endMs, now + kStatusTickMs});
    m_clock->wakeAt(next, [this] {
        woke();
        scheduleWake();
    });
}

void ContestWindow::showStatus()
{
    if (!m_running) {
        if (m_Label9->text().isEmpty() || m_pileup) {
            m_Label9->setText(u"填好呼号，按“开始”或回车"_s);
        }
        return;
    }
    const double now = m_clock->nowMs();
    const QString time = std::isinf(m_endMs) ? u"已用 %1"_s.arg(clockText(now - m_startMs))
                                             : u"剩余 %1"_s.arg(clockText(m_endMs - now));
    m_Label9->setText(u"第 %1 个 QSO　%2"_s.arg(m_serial).arg(time));
}

void ContestWindow::finishRun()
{
    const double now = m_clock->nowMs();
    // What the operator was still sending (a TU, say) reaches the callers.
    (void)m_pileup->advance(std::max(now, std::min(m_operatorEndMs, m_endMs)));
    m_running = false;
    m_clock->cancelWake();
    if (m_air) {
        m_air->stop();
    }
    const double runMs = std::min(now, m_endMs) - m_startMs;
    m_checked = contest::checkLog(m_log, m_pileup->callerLog());
    m_score = contest::scoreOf(m_checked, runMs);

    for (QWidget* setting :
         std::initializer_list<QWidget*>{m_T1, m_Spin2, m_Combo1, m_Combo2, m_Check1, m_Check2,
                                         m_Check3, m_Check4, m_Check5, m_Command1}) {
        setting->setEnabled(true);
    }
    m_Command2->setEnabled(false);
    showResult();

    record::Practice practice;
    practice.mode = record::Mode::Contest;
    practice.characterWpm = m_Spin1->value();
    practice.right = m_score.right;
    practice.total = m_score.qsos;
    manager().practiceLog().report(std::move(practice));
    m_Label9->setText(u"比赛结束"_s);
    m_Command1->setFocus();
}

void ContestWindow::showResult()
{
    for (int row = 0; row < static_cast<int>(m_checked.size()) && row < m_Table1->rowCount();
         ++row) {
        const contest::CheckedQso& qso = m_checked.at(static_cast<std::size_t>(row));
        QString text = checkText(qso.check);
        if (qso.check == contest::QsoCheck::WrongCall) {
            text += u"（%1）"_s.arg(fromLatin(qso.trueCall));
        } else if (qso.check == contest::QsoCheck::WrongNumber) {
            text += u"（%1）"_s.arg(fromLatin(contest::serialText(qso.trueSerial)));
        }
        m_Table1->setItem(row, 4, new QTableWidgetItem(text));
    }

    int wrongCalls = 0;
    int wrongNumbers = 0;
    int notInLog = 0;
    for (const contest::CheckedQso& qso : m_checked) {
        wrongCalls += qso.check == contest::QsoCheck::WrongCall ? 1 : 0;
        wrongNumbers += qso.check == contest::QsoCheck::WrongNumber ? 1 : 0;
        notInLog += qso.check == contest::QsoCheck::NotInLog ? 1 : 0;
    }
    QString text =
        u"记录 %1 个 QSO，核对正确 %2 个；呼号错 %3 个，号码错 %4 个，对方无记录 %5 个。\n"
        u"得分：%6 分　平均速率：%7 个 QSO/小时\n"_s.arg(m_score.qsos)
            .arg(m_score.right)
            .arg(wrongCalls)
            .arg(wrongNumbers)
            .arg(notInLog)
            .arg(m_score.points)
            .arg(std::lround(m_score.qsosPerHour));
    text += u"每 10 分钟的速率（QSO/小时）：\n"_s;
    std::vector<ChartBar> bars;
    std::vector<int> logged(m_score.rateSteps.size(), 0);
    std::vector<int> right(m_score.rateSteps.size(), 0);
    for (const contest::CheckedQso& qso : m_checked) {
        const auto step =
            std::min(static_cast<std::size_t>(std::max(0.0, qso.qso.atMs) / contest::kRateStepMs),
                     logged.size() - 1);
        ++logged[step];
        right[step] += qso.check == contest::QsoCheck::Right ? 1 : 0;
    }
    for (std::size_t step = 0; step < m_score.rateSteps.size(); ++step) {
        const auto from = static_cast<int>(step * 10);
        const QString label = u"%1–%2"_s.arg(from).arg(from + 10);
        text += u"  第 %1 分钟：%2\n"_s.arg(label).arg(std::lround(m_score.rateSteps[step]));
        bars.push_back({.label = label,
                        .sent = logged[step],
                        .right = right[step],
                        .seconds = -1,
                        .weak = false});
    }
    m_T4->setPlainText(text);
    m_Chart1->setBars(u"每 10 分钟的 QSO（实心为核对正确）"_s, std::move(bars));
}

ManagedWindow* makeContestWindow(WindowManager& manager)
{
    return new ContestWindow(manager, makeProgramAir, makeProgramClock(),
                             QRandomGenerator::global()->generate64());
}

} // namespace tinkvell::ui
