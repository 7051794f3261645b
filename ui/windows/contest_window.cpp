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
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>

#include "codec/morse_timing.h"
#include "contest/air_mix.h"
#include "record/learner_record.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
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
// How often "已发" is brought up to date while a letter may be ending.
constexpr double kKeyedRefreshMs = 40;

const QString kKeyPadText = u"电键（空格 / Ctrl）"_s;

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
                             std::unique_ptr<SendingClock> clock, std::uint64_t seed,
                             SidetoneFactory sidetones)
    : ManagedWindow(manager, WindowId::Contest), m_airFactory(std::move(air)),
      m_clock(std::move(clock)), m_seed(seed), m_sidetones(std::move(sidetones)),
      m_hand(*m_clock, {.edge = [this](const keyer::KeyEdge& edge) { keyEdge(edge); },
                        .sounding = [this](bool down) { setSounding(down); }})
{
    setUpFrame(u"模拟比赛"_s, 9600, 7980);

    m_myCallLabel = addLabel(this, "Label1", {240, 270, 1080, 300}, u"我的呼号："_s);
    m_myCallBox = addLineBox(this, "T1", {1320, 210, 1500, 360}, {}, {}, u"我的呼号"_s);
    m_myCallBox->setToolTip(u"你的呼号，例如 BG1ABC；填好后按回车开始"_s);
    m_speedLabel = addLabel(this, "Label2", {3000, 270, 720, 300}, u"速度："_s);
    m_speedBox = addSpinBox(this, "Spin1", {3720, 210, 1320, 360}, codec::kMinimumWpm,
                            codec::kMaximumWpm, kDefaultWpm, u" 字/分"_s, u"速度"_s);
    m_speedBox->setToolTip(
        u"你发报的速度；呼叫的电台比你快或慢两成以内。比赛中按 PgUp/PgDn 调整"_s);
    m_toneLabel = addLabel(this, "Label3", {5220, 270, 720, 300}, u"音调："_s);
    m_toneBox = addSpinBox(this, "Spin2", {5940, 210, 1320, 360}, codec::kMinimumToneHz,
                           codec::kMaximumToneHz, codec::kDefaultToneHz, u" Hz"_s, u"音调"_s);
    m_toneBox->setToolTip(u"你的音调；呼叫的电台在它上下 300 Hz 以内"_s);
    m_backButton = addPushButton(this, "Command3", {8100, 180, 1260, 420}, u"返回"_s);

    m_modeLabel = addLabel(this, "Label4", {240, 720, 720, 300}, u"模式："_s);
    m_modeBox =
        addComboBox(this, "Combo1", {960, 660, 1560, 360}, {u"单台呼叫"_s, u"堆叫"_s}, u"模式"_s);
    m_modeBox->setToolTip(u"单台呼叫：每次一个电台呼叫你；堆叫：几个电台同时呼叫，"
                          u"你呼得越勤，呼叫的电台越多"_s);
    m_lengthLabel = addLabel(this, "Label5", {2700, 720, 720, 300}, u"时长："_s);
    m_lengthBox = addComboBox(
        this, "Combo2", {3420, 660, 1620, 360},
        {u"5 分钟"_s, u"10 分钟"_s, u"30 分钟"_s, u"60 分钟"_s, u"直到停止"_s}, u"时长"_s);
    m_lengthBox->setCurrentIndex(kDefaultRunLength);
    m_startButton = addPushButton(this, "Command1", {5220, 630, 1260, 420}, u"开始"_s);
    m_stopButton = addPushButton(this, "Command2", {6600, 630, 1260, 420}, u"停止"_s);
    m_stopButton->setEnabled(false);

    m_conditionsLabel = addLabel(this, "Label6", {240, 1170, 720, 300}, u"条件："_s);
    m_qrmCheck = addCheckBox(this, "Check1", {960, 1140, 900, 300}, u"QRM"_s, u"串扰（QRM）"_s,
                             u"附近频率上有别的电台在发报"_s);
    m_qrnCheck = addCheckBox(this, "Check2", {1920, 1140, 900, 300}, u"QRN"_s, u"天电噪声（QRN）"_s,
                             u"噪声和天电的咔嚓声"_s);
    m_qsbCheck = addCheckBox(this, "Check3", {2880, 1140, 900, 300}, u"QSB"_s, u"衰落（QSB）"_s,
                             u"呼叫电台的信号时强时弱"_s);
    m_flutterCheck = addCheckBox(this, "Check4", {3840, 1140, 900, 300}, u"颤动"_s, u"颤动"_s,
                                 u"信号快速颤抖，像极光传播时那样"_s);
    m_lidsCheck = addCheckBox(this, "Check5", {4800, 1140, 1320, 300}, u"劣质手法"_s, u"劣质手法"_s,
                              u"约四分之一的呼叫电台手法不好：点划长短不匀"_s);

    m_callLabel = addLabel(this, "Label7", {240, 1680, 720, 300}, u"呼号："_s);
    m_callBox = addLineBox(this, "T2", {960, 1590, 2400, 420}, {}, {.points = 14.25}, u"呼号"_s);
    m_callBox->setToolTip(u"抄到的对方呼号"_s);
    m_exchangeLabel = addLabel(this, "Label8", {3540, 1680, 720, 300}, u"交换："_s);
    m_exchangeBox =
        addLineBox(this, "T3", {4260, 1590, 2400, 420}, {}, {.points = 14.25}, u"交换"_s);
    m_exchangeBox->setToolTip(u"抄到的 RST 和序号，例如 5NN 012 或只填 12"_s);
    m_statusLabel = addLabel(this, "Label9", {6840, 1590, 2520, 480}, {});
    m_keysLabel = addLabel(this, "Label10", {240, 2100, 9120, 300},
                           u"F1 CQ　F2 交换　F3 TU　F4 我的呼号　F5 对方呼号　F6 QSO B4　F7 ?　"
                           u"F8 AGN　回车 下一步　Insert 呼号和交换　+ TU 并记录　Esc 停发　"
                           u"PgUp/PgDn 调速"_s);

    m_logLabel = addLabel(this, "Label11", {240, 2460, 900, 300}, u"日志："_s);
    m_logTable = new QTableWidget(0, 5, this);
    m_logTable->setObjectName(u"Table1"_s);
    m_logTable->setGeometry(toPixels({240, 2760, 9120, 2160}));
    m_logTable->setFont(makeFont({}));
    m_logTable->setHorizontalHeaderLabels({u"时间"_s, u"呼号"_s, u"发出"_s, u"收到"_s, u"核对"_s});
    m_logTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_logTable->verticalHeader()->setVisible(false);
    m_logTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logTable->setAccessibleName(u"日志"_s);

    m_resultLabel = addLabel(this, "Label12", {240, 5040, 900, 300}, u"成绩："_s);
    m_resultBox =
        addTextBox(this, "T4", {240, 5340, 5520, 2400}, {}, {}, u"成绩"_s, Editing::ReadOnly);
    m_rateChart = new ResultChart(this);
    m_rateChart->setObjectName(u"Chart1"_s);
    m_rateChart->setGeometry(toPixels({5880, 5340, 3480, 2400}));

    m_keyTypeBox = addComboBox(this, "Combo3", {7980, 660, 1380, 360},
                               {u"手键"_s, u"自动键 A"_s, u"自动键 B"_s}, u"手键/自动键"_s);
    m_keyTypeBox->setToolTip(u"在“电键”上手动发报用的键型：手键用空格键或鼠标左键；"
                             u"自动键用左 Ctrl 或 [ 发点，右 Ctrl 或 ] 发划，速度同“速度”"_s);
    m_keyPad = addLabel(this, "Key1", {6240, 1110, 3120, 420}, kKeyPadText);
    setUpKeyArea(m_keyPad);
    m_keyPad->setAccessibleDescription(
        u"点一下电键（或用 Tab 键移到这里）后手动发报：手键按住空格键或鼠标左键；"
        u"自动键左 Ctrl 或 [ 为点，右 Ctrl 或 ] 为划（也可用鼠标左、右键）。"
        u"功能键在这里照常使用；发完停一下，呼叫的电台就会回答"_s);
    m_keyPad->setToolTip(m_keyPad->accessibleDescription());
    m_sentLabel = addLabel(this, "Label13", {3000, 2460, 720, 300}, u"已发："_s);
    m_sentBox = addLineBox(this, "T5", {3720, 2430, 5640, 300}, {}, {}, u"已发"_s);
    m_sentBox->setReadOnly(true);
    m_sentBox->setFocusPolicy(Qt::ClickFocus);
    m_sentBox->setToolTip(u"在“电键”上发出的电码译成的文字"_s);
    m_sentLabel->setBuddy(m_sentBox);

    m_myCallLabel->setBuddy(m_myCallBox);
    m_speedLabel->setBuddy(m_speedBox);
    m_toneLabel->setBuddy(m_toneBox);
    m_modeLabel->setBuddy(m_modeBox);
    m_lengthLabel->setBuddy(m_lengthBox);
    m_callLabel->setBuddy(m_callBox);
    m_exchangeLabel->setBuddy(m_exchangeBox);
    m_logLabel->setBuddy(m_logTable);
    m_resultLabel->setBuddy(m_resultBox);

    m_myCallBox->installEventFilter(this);
    m_callBox->installEventFilter(this);
    m_exchangeBox->installEventFilter(this);
    m_keyPad->installEventFilter(this);
    m_hand.setWpm(m_speedBox->value());
    connect(m_keyTypeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_hand.setKind(index == 1   ? HandKey::Kind::IambicA
                       : index == 2 ? HandKey::Kind::IambicB
                                    : HandKey::Kind::Straight);
        readKeyed();
        scheduleWake();
        m_keyPad->setFocus();
    });
    connect(m_toneBox, &QSpinBox::valueChanged, this, [this] {
        if (m_sidetone) {
            openSidetone();
        }
    });
    connect(m_startButton, &QPushButton::clicked, this, [this] { startRun(); });
    connect(m_stopButton, &QPushButton::clicked, this, &ContestWindow::stopRun);
    connect(m_speedBox, &QSpinBox::valueChanged, this, [this](int wpm) {
        m_hand.setWpm(wpm);
        if (m_pileup) {
            m_pileup->setOperatorWpm(wpm);
        }
    });
    hideOnClick(m_backButton);

    showStatus();
    centreOnScreen();
}

ContestWindow::~ContestWindow()
{
    m_clock->cancelWake();
    if (m_air) {
        m_air->stop();
    }
    if (m_sidetone) {
        m_sidetone->close();
    }
}

void ContestWindow::showEvent(QShowEvent* event)
{
    ManagedWindow::showEvent(event);
    // Open while the window shows, so that the first element keyed sounds whole.
    if (!m_sidetone && !event->spontaneous()) {
        openSidetone();
    }
}

void ContestWindow::hideEvent(QHideEvent* event)
{
    if (m_running) {
        stopRun();
    }
    if (!event->spontaneous()) {
        m_hand.releaseKeys();
        m_hand.stopKeyer();
        m_keyedOpen = false;
        closeSidetone();
        scheduleWake();
    }
    ManagedWindow::hideEvent(event);
}

void ContestWindow::openSidetone()
{
    closeSidetone();
    m_keyPad->setText(kKeyPadText);
    m_keyPad->setToolTip(m_keyPad->accessibleDescription());
    m_sidetone = m_sidetones ? m_sidetones() : nullptr;
    Sidetone* opened = m_sidetone.get();
    const auto cannotSound = [this](const QString& problem) {
        m_keyPad->setText(u"电键（侧音无法播放）"_s);
        m_keyPad->setToolTip(u"侧音无法播放："_s + problem + u" 电键和“已发”照常可用。"_s);
    };
    // As loud as the learner's own sending from the function keys.
    const QString problem =
        m_sidetone ? m_sidetone->open(m_toneBox->value(), contest::kStationAmplitude,
                                      [this, opened, cannotSound](const QString& message) {
                                          cannotSound(message);
                                          // Let go once its call has returned.
                                          QMetaObject::invokeMethod(
                                              this,
                                              [this, opened] {
                                                  if (m_sidetone.get() == opened) {
                                                      m_sidetone.reset();
                                                  }
                                              },
                                              Qt::QueuedConnection);
                                      })
                   : QString();
    if (!problem.isEmpty()) {
        m_sidetone.reset();
        cannotSound(problem);
    }
    if (m_sidetone && m_sounding) {
        m_sidetone->setKeyDown(true);
    }
}

void ContestWindow::closeSidetone()
{
    if (m_sidetone) {
        m_sidetone->close();
        m_sidetone.reset();
    }
}

double ContestWindow::runLengthMs() const
{
    const int minutes = kRunMinutes.at(static_cast<std::size_t>(m_lengthBox->currentIndex()));
    return minutes > 0 ? minutes * kMinuteMs : std::numeric_limits<double>::infinity();
}

bool ContestWindow::startRun()
{
    if (m_running) {
        return true;
    }
    const std::string myCall = upperLatin(m_myCallBox->text());
    if (!contest::isCallsign(myCall)) {
        m_statusLabel->setText(u"请在“我的呼号”中填写你的呼号（如 BG1ABC）"_s);
        m_myCallBox->setFocus();
        return false;
    }
    m_myCall = myCall;
    m_myCallBox->setText(fromLatin(myCall));
    ++m_runs;
    const std::uint64_t seed = m_seed + m_runs;
    m_pileup = std::make_unique<contest::Pileup>(contest::PileupSettings{
        .mode =
            m_modeBox->currentIndex() == 1 ? contest::RunMode::Pileup : contest::RunMode::Single,
        .myCall = myCall,
        .wpm = static_cast<double>(m_speedBox->value()),
        .toneHz = static_cast<double>(m_toneBox->value()),
        .fading = m_qsbCheck->isChecked(),
        .lids = m_lidsCheck->isChecked(),
        .seed = seed,
    });
    m_running = true;
    m_serial = 1;
    m_sentCall.clear();
    m_log.clear();
    m_checked.clear();
    m_score = {};
    m_logTable->setRowCount(0);
    m_resultBox->setPlainText({});
    m_rateChart->setBars({}, {});
    m_callBox->clear();
    m_exchangeBox->clear();
    m_startMs = m_clock->nowMs();
    m_operatorEndMs = m_startMs;
    m_endMs = m_startMs + runLengthMs();

    for (QWidget* setting : std::initializer_list<QWidget*>{
             m_myCallBox, m_toneBox, m_modeBox, m_lengthBox, m_qrmCheck, m_qrnCheck, m_qsbCheck,
             m_flutterCheck, m_lidsCheck, m_startButton}) {
        setting->setEnabled(false);
    }
    m_stopButton->setEnabled(true);
    m_callBox->setFocus();

    if (!m_air && m_airFactory) {
        m_air = m_airFactory();
    }
    if (m_air) {
        const AirConditions conditions{.toneHz = static_cast<double>(m_toneBox->value()),
                                       .qrm = m_qrmCheck->isChecked(),
                                       .qrn = m_qrnCheck->isChecked(),
                                       .qsb = m_qsbCheck->isChecked(),
                                       .flutter = m_flutterCheck->isChecked(),
                                       .seed = seed};
        const QString problem = m_air->start(conditions, m_startMs, [this](const QString& why) {
            if (m_running) {
                m_statusLabel->setText(why);
            }
        });
        if (!problem.isEmpty()) {
            m_statusLabel->setText(problem);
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
    if (watched == m_keyPad) {
        return keyAreaEvent(event) || ManagedWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return ManagedWindow::eventFilter(watched, event);
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (watched == m_myCallBox) {
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            startRun();
            return true;
        }
        return ManagedWindow::eventFilter(watched, event);
    }
    if (watched != m_callBox && watched != m_exchangeBox) {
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

bool ContestWindow::keyAreaEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (const std::optional<contest::Key> key = contestKey(keyEvent->key())) {
            if (event->type() == QEvent::KeyPress && m_running) {
                press(*key, false);
            }
            return true;
        }
        if (!m_hand.key(*keyEvent)) {
            return false;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (event->type() != QEvent::MouseButtonRelease) {
            m_keyPad->setFocus();
        }
        m_hand.mouse(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::FocusOut:
        // A key released while the area had no focus would never come back up.
        m_hand.releaseKeys();
        break;
    default:
        return false;
    }
    readKeyed();
    scheduleWake();
    return event->type() != QEvent::FocusOut;
}

void ContestWindow::keyEdge(const keyer::KeyEdge& edge)
{
    if (edge.down && !m_keyedOpen) {
        // A new transmission: what the callers sent up to now is on the air, the learner's
        // own message under way from the function keys is cut, and the callers wait.
        woke();
        m_keyed.clear();
        m_keyedOpen = true;
        m_keyedStartMs = edge.at;
        if (m_running) {
            const double now = m_clock->nowMs();
            if (now < m_operatorEndMs) {
                if (m_air) {
                    m_air->stopOperator(now);
                }
                m_operatorEndMs = now;
            }
            m_pileup->operatorKeys(edge.at);
        }
    }
    if (m_keyedOpen) {
        m_keyed.push_back(edge);
    }
}

void ContestWindow::setSounding(bool down)
{
    if (down == m_sounding) {
        return;
    }
    m_sounding = down;
    lightKeyArea(m_keyPad, down);
    if (m_sidetone) {
        m_sidetone->setKeyDown(down);
    }
}

double ContestWindow::keyedEndMs() const
{
    if (!m_keyedOpen || m_keyed.empty() || m_keyed.back().down || m_hand.busy()) {
        return std::numeric_limits<double>::infinity();
    }
    const double unit =
        m_keyedReading.unit > 0 ? m_keyedReading.unit : keyer::unitMillis(m_speedBox->value());
    return m_keyed.back().at + contest::kTransmissionEndUnits * unit;
}

void ContestWindow::readKeyed()
{
    const double now = m_clock->nowMs();
    m_keyedReading =
        keyer::readKeying(m_keyed, m_keyed.empty() ? now : std::max(now, m_keyed.back().at));
    const QString text = QString::fromStdU16String(m_keyedReading.text).trimmed().toUpper();
    if (m_sentBox->text() != text) {
        m_sentBox->setText(text);
    }
    const double endMs = keyedEndMs();
    if (now < endMs) {
        return;
    }
    m_keyedOpen = false;
    // The callers hear the transmission as ended when the silence after it tells them so.
    if (m_running) {
        sentByHand(contest::readSentText(upperLatin(text), m_myCall), m_keyedStartMs, endMs);
    }
}

void ContestWindow::sentByHand(const contest::SentReading& reading, double startMs, double endMs)
{
    m_pileup->operatorSends({.messages = reading.messages,
                             .hisCall = reading.hisCall,
                             .serial = reading.serial.value_or(m_serial)},
                            startMs, endMs);
    // The fields follow as after the keys that send the same: the call sent with the exchange
    // (Insert), a TU logging what is in them ("+").
    const auto has = [&reading](contest::Message message) {
        return std::find(reading.messages.begin(), reading.messages.end(), message) !=
               reading.messages.end();
    };
    const std::string call = upperLatin(m_callBox->text());
    if (has(contest::Message::HisCall) && has(contest::Message::Exchange) &&
        reading.hisCall == call) {
        m_sentCall = call;
    }
    if (has(contest::Message::Tu) && contest::actionFor(contest::Key::Plus, entryState()).log) {
        logQso();
    }
}

void ContestWindow::dropKeyed()
{
    if (!m_keyedOpen) {
        return;
    }
    m_keyedOpen = false;
    if (m_running) {
        m_pileup->operatorStops(m_clock->nowMs());
    }
}

void ContestWindow::wokeAll()
{
    m_hand.advance();
    readKeyed();
    woke();
    scheduleWake();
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

contest::EntryState ContestWindow::entryState() const
{
    const std::string call = upperLatin(m_callBox->text());
    return {
        .callTyped = contest::isCallsign(call),
        .exchangeTyped = contest::readExchange(m_exchangeBox->text().toStdString()).has_value(),
        .exchangeSent = !call.empty() && call == m_sentCall,
    };
}

void ContestWindow::press(contest::Key key, bool moveCursor)
{
    // What the clock has brought so far comes first: the callers heard before the operator
    // starts over them, or the end of the run.
    woke();
    if (!m_running) {
        return;
    }
    const std::string call = upperLatin(m_callBox->text());
    const contest::KeyAction action = contest::actionFor(key, entryState());
    if (action.stopSending) {
        const double now = m_clock->nowMs();
        if (m_keyedOpen) {
            m_hand.stopKeyer();
            dropKeyed();
        }
        if (now < m_operatorEndMs) {
            m_pileup->operatorStops(now);
            if (m_air) {
                m_air->stopOperator(now);
            }
            m_operatorEndMs = now;
        }
    }
    if (action.speedChange != 0) {
        m_speedBox->setValue(m_speedBox->value() + action.speedChange);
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
    if (action.focus && moveCursor) {
        QLineEdit* field = *action.focus == contest::Field::Call ? m_callBox : m_exchangeBox;
        field->setFocus();
        field->selectAll();
    }
    scheduleWake();
}

void ContestWindow::send(const std::vector<contest::Message>& messages)
{
    const double now = m_clock->nowMs();
    // A key's message over a transmission being keyed takes its place.
    m_keyedOpen = false;
    const std::string call = upperLatin(m_callBox->text());
    const contest::OperatorTexts texts{.myCall = m_myCall, .hisCall = call, .serial = m_serial};
    contest::Transmission transmission;
    transmission.station = 0;
    transmission.text = contest::transmissionText(messages, texts);
    transmission.startMs = now;
    transmission.endMs = now + contest::keyingMs(transmission.text, m_speedBox->value());
    transmission.voice.pitchHz = m_toneBox->value();
    transmission.voice.wpm = m_speedBox->value();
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
        contest::readExchange(m_exchangeBox->text().toStdString());
    contest::LoggedQso qso;
    qso.atMs = m_clock->nowMs() - m_startMs;
    qso.call = upperLatin(m_callBox->text());
    qso.serialSent = m_serial;
    if (received) {
        qso.rstReceived = received->rst;
        qso.serialReceived = received->serial;
    }
    m_log.push_back(qso);
    ++m_serial;
    m_sentCall.clear();

    const int row = m_logTable->rowCount();
    m_logTable->insertRow(row);
    const QStringList cells = {
        clockText(qso.atMs),
        fromLatin(qso.call),
        fromLatin(qso.rstSent + ' ' + contest::serialText(qso.serialSent)),
        fromLatin(qso.rstReceived + ' ' + contest::serialText(qso.serialReceived)),
        QString(),
    };
    for (int column = 0; column < cells.size(); ++column) {
        m_logTable->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_logTable->scrollToBottom();
    m_callBox->clear();
    m_exchangeBox->clear();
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
    const double now = m_clock->nowMs();
    double next = std::numeric_limits<double>::infinity();
    if (const std::optional<double> key = m_hand.nextChangeAt()) {
        next = *key;
    }
    if (m_keyedOpen && !m_keyed.empty() && !m_keyed.back().down) {
        next = std::min({next, now + kKeyedRefreshMs, keyedEndMs()});
    }
    if (m_running) {
        next = std::min({next, m_pileup->nextEventMs(), m_endMs, now + kStatusTickMs});
    }
    if (std::isinf(next)) {
        m_clock->cancelWake();
        return;
    }
    m_clock->wakeAt(next, [this] { wokeAll(); });
}

void ContestWindow::showStatus()
{
    if (!m_running) {
        if (m_statusLabel->text().isEmpty() || m_pileup) {
            m_statusLabel->setText(u"填好呼号，按“开始”或回车"_s);
        }
        return;
    }
    const double now = m_clock->nowMs();
    const QString time = std::isinf(m_endMs) ? u"已用 %1"_s.arg(clockText(now - m_startMs))
                                             : u"剩余 %1"_s.arg(clockText(m_endMs - now));
    m_statusLabel->setText(u"第 %1 个 QSO　%2"_s.arg(m_serial).arg(time));
}

void ContestWindow::finishRun()
{
    const double now = m_clock->nowMs();
    // What the operator was still sending (the TU of a QSO logged at the end) reaches the callers.
    (void)m_pileup->advance(std::max(now, m_operatorEndMs));
    m_running = false;
    if (m_air) {
        m_air->stop();
    }
    const double runMs = std::min(now, m_endMs) - m_startMs;
    m_checked = contest::checkLog(m_log, m_pileup->callerLog());
    m_score = contest::scoreOf(m_checked, runMs);

    for (QWidget* setting : std::initializer_list<QWidget*>{
             m_myCallBox, m_toneBox, m_modeBox, m_lengthBox, m_qrmCheck, m_qrnCheck, m_qsbCheck,
             m_flutterCheck, m_lidsCheck, m_startButton}) {
        setting->setEnabled(true);
    }
    m_stopButton->setEnabled(false);
    showResult();

    record::Practice practice;
    practice.mode = record::Mode::Contest;
    practice.characterWpm = m_speedBox->value();
    practice.right = m_score.right;
    practice.total = m_score.qsos;
    practiceLog(manager()).report(std::move(practice));
    m_statusLabel->setText(u"比赛结束"_s);
    m_startButton->setFocus();
    scheduleWake(); // the key's own, if it is still keying
}

void ContestWindow::showResult()
{
    for (int row = 0; row < static_cast<int>(m_checked.size()) && row < m_logTable->rowCount();
         ++row) {
        const contest::CheckedQso& qso = m_checked.at(static_cast<std::size_t>(row));
        QString text = checkText(qso.check);
        if (qso.check == contest::QsoCheck::WrongCall) {
            text += u"（%1）"_s.arg(fromLatin(qso.trueCall));
        } else if (qso.check == contest::QsoCheck::WrongNumber) {
            text += u"（%1）"_s.arg(fromLatin(contest::serialText(qso.trueSerial)));
        }
        m_logTable->setItem(row, 4, new QTableWidgetItem(text));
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
    m_resultBox->setPlainText(text);
    m_rateChart->setBars(u"每 10 分钟的 QSO（实心为核对正确）"_s, std::move(bars));
}

ManagedWindow* makeContestWindow(WindowManager& manager)
{
    return new ContestWindow(manager, makeProgramAir, makeProgramClock(),
                             QRandomGenerator::global()->generate64(), makeProgramSidetone);
}

} // namespace tinkvell::ui
