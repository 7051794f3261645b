#include "ui/windows/form10.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

#include "codec/morse_timing.h"
#include "practice/drawing.h"
#include "practice/koch.h"
#include "practice/score_report.h"
#include "practice/scoring.h"
#include "record/practice_results.h"
#include "sound/band_conditions.h"
#include "ui/framework/text_view.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/callsign_mode.h"
#include "ui/windows/code_group_mode.h"
#include "ui/windows/recognition_mode.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kDefaultCharacterWpm = 20;
constexpr int kDefaultEffectiveWpm = 10;
constexpr int kToneStepHz = 10;
// The chart's height inside the score box, in twips.
constexpr int kChartTwips = 1140;

PracticeClock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, TwipsRect rect, const QString& caption,
                       const QString& toolTip)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(rect));
    box->setFont(makeFont({}));
    box->setAccessibleName(caption);
    box->setToolTip(toolTip);
    return box;
}

// The characters with a space between each two, so that "." and "," stand out.
QString spaced(std::u32string_view characters)
{
    QStringList parts;
    for (const char32_t c : characters) {
        parts.append(fromUtf32(std::u32string_view(&c, 1)));
    }
    return parts.join(u' ');
}

QSpinBox* addSpinBox(QWidget* parent, const char* name, TwipsRect rect, int minimum, int maximum,
                     int value, const QString& suffix, const QString& accessibleName,
                     const QString& toolTip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(rect));
    box->setFont(makeFont({}));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setAccessibleName(accessibleName);
    box->setToolTip(toolTip);
    return box;
}

} // namespace

Form10::Form10(WindowManager& manager, std::unique_ptr<PracticePlayer> player, std::uint64_t seed,
               PracticeClock clock)
    : ManagedWindow(manager, WindowId::Form10), m_player(std::move(player)), m_random(seed),
      m_clock(clock ? std::move(clock) : steadyClock())
{
    setUpFrame(u"听音练习"_s, 9600, 7200);

    m_Label1 = addLabel(this, "Label1", {240, 270, 900, 300}, u"课程："_s);
    m_Combo1 = new QComboBox(this);
    m_Combo1->setObjectName(u"Combo1"_s);
    m_Combo1->setGeometry(toPixels({1200, 210, 3000, 360}));
    m_Combo1->setFont(makeFont({}));
    for (int lesson = practice::kFirstLesson; lesson <= practice::kLessonCount; ++lesson) {
        const char32_t newest = practice::newestCharacter(lesson);
        m_Combo1->addItem(
            u"第 %1 课（新字符 %2）"_s.arg(lesson).arg(fromUtf32(std::u32string_view(&newest, 1))));
    }
    m_Combo1->setAccessibleName(u"课程"_s);
    m_Combo1->setToolTip(u"第 n 课练习 Koch 顺序的前 n + 1 个字符"_s);
    m_Label2 = addLabel(this, "Label2", {4440, 210, 4920, 720}, {});

    const QString speedTip = u"字/分：每分钟发送的字数，一个字按“PARIS ”的长度计"_s;
    m_Label3 = addLabel(this, "Label3", {240, 1170, 1080, 300}, u"字符速度："_s);
    m_Spin1 =
        addSpinBox(this, "Spin1", {1320, 1110, 1260, 360}, codec::kMinimumWpm, codec::kMaximumWpm,
                   kDefaultCharacterWpm, u" 字/分"_s, u"字符速度"_s, speedTip);
    m_Label4 = addLabel(this, "Label4", {2760, 1170, 1080, 300}, u"有效速度："_s);
    m_Spin2 = addSpinBox(this, "Spin2", {3840, 1110, 1260, 360}, codec::kMinimumWpm,
                         kDefaultCharacterWpm, kDefaultEffectiveWpm, u" 字/分"_s, u"有效速度"_s,
                         u"Farnsworth 方式：字符按字符速度发，字符和组之间的间隔拉长到有效速度"_s);
    m_Label5 = addLabel(this, "Label5", {5280, 1170, 720, 300}, u"音调："_s);
    m_Spin3 = addSpinBox(this, "Spin3", {6000, 1110, 1260, 360}, codec::kMinimumToneHz,
                         codec::kMaximumToneHz, codec::kDefaultToneHz, u" 赫兹"_s, u"音调"_s,
                         u"音调的频率，单位赫兹"_s);
    m_Spin3->setSingleStep(kToneStepHz);
    m_Label6 = addLabel(this, "Label6", {7440, 1170, 720, 300}, u"时长："_s);
    m_Spin4 = addSpinBox(this, "Spin4", {8160, 1110, 1200, 360}, practice::kMinimumMinutes,
                         practice::kMaximumMinutes, practice::kMinimumMinutes, u" 分钟"_s,
                         u"时长"_s, u"一次练习的长度"_s);

    m_Command1 = addPushButton(this, "Command1", {240, 1710, 1260, 420}, u"开始"_s);
    m_Label7 =
        addLabel(this, "Label7", {1680, 1770, 7680, 600}, u"选好课程和速度，按“开始”听写。"_s);
    m_Label8 = addLabel(this, "Label8", {240, 2460, 9120, 300},
                        u"抄收（边听边输入，组与组之间空一格，按回车键结束）："_s);
    m_T1 = addTextBox(this, "T1", {240, 2760, 9120, 1200}, {}, {}, u"抄收"_s, Editing::ReadOnly);
    m_T1->setPlaceholderText(u"按“开始”后在这里输入听到的字符"_s);
    m_Label9 = addLabel(this, "Label9", {240, 4080, 9120, 300}, u"成绩："_s);
    m_T2 = addTextBox(this, "T2", {240, 4380, 9120, 2160}, {}, {}, u"成绩"_s, Editing::ReadOnly);
    m_T2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_Command2 = addPushButton(this, "Command2", {8100, 6660, 1260, 420}, u"返回"_s);

    // The ways of practising, in the free bottom row; Koch lessons stay the default.
    m_Label10 = addLabel(this, "Label10", {240, 6720, 1020, 300}, u"练习方式："_s);
    m_Combo2 = new QComboBox(this);
    m_Combo2->setObjectName(u"Combo2"_s);
    m_Combo2->setGeometry(toPixels({1260, 6660, 1620, 360}));
    m_Combo2->setFont(makeFont({}));
    m_Combo2->addItems({u"科赫练习"_s, u"单字符速认"_s, u"呼号练习"_s, u"数字码组"_s});
    m_Combo2->setAccessibleName(u"练习方式"_s);
    m_Combo2->setToolTip(u"科赫练习：按课听写五字符组；单字符速认：听一个字符立即输入；"
                         u"呼号练习：抄收呼号，抄对加速；数字码组：抄收四位数字码组"_s);
    m_Combo3 = new QComboBox(this);
    m_Combo3->setObjectName(u"Combo3"_s);
    m_Combo3->setGeometry(toPixels({3000, 6660, 1800, 360}));
    m_Combo3->setFont(makeFont({}));
    m_Combo3->addItems({u"随机码组"_s, u"常用汉字电码"_s});
    m_Combo3->setAccessibleName(u"码组内容"_s);
    m_Combo3->setToolTip(u"随机的四位数字，或常用汉字的中文电码（练完后显示对应的汉字）"_s);
    m_Check2 = addCheckBox(this, "Check2", {4920, 6690, 900, 300}, u"短码"_s,
                           u"数字用短码发送：1 ·—  2 ··—  3 ···—  4 ····—  5 ·····  "
                           u"6 —····  7 —···  8 —··  9 —·  0 —"_s);
    m_Check1 = addCheckBox(this, "Check1", {3000, 6690, 1320, 300}, u"固定速度"_s,
                           u"速度不随抄收对错而变化"_s);
    m_Command3 = addPushButton(this, "Command3", {4440, 6660, 1020, 420}, u"重听"_s);
    m_Command3->setToolTip(u"把当前呼号再播放一次（每个呼号一次）"_s);
    m_Check3 = addCheckBox(this, "Check3", {5940, 6690, 900, 300}, u"噪声"_s,
                           u"模拟电台干扰：在信号周围加上噪声（信噪比 10 dB，500 Hz 带宽）"_s);
    m_Check4 = addCheckBox(this, "Check4", {6900, 6690, 900, 300}, u"衰落"_s,
                           u"模拟电台干扰：信号强弱缓慢起伏（深度 50 %，周期约 10 秒）"_s);
    m_Chart1 = new ResultChart(m_T2);
    m_Chart1->setObjectName(u"Chart1"_s);
    m_Chart1->setFont(makeFont({}));
    m_Chart1->hide();
    m_Label10->setBuddy(m_Combo2);

    PracticeControls controls{this,
                              m_Label7,
                              m_T1,
                              m_T2,
                              m_Command3,
                              [this](const QString& title, std::vector<ChartBar> bars) {
                                  showChart(title, std::move(bars));
                              },
                              [this](record::Practice practice) {
                                  this->manager().practiceLog().report(std::move(practice));
                              }};
    m_recognition = std::make_unique<RecognitionMode>(*m_player, controls, m_random, m_clock);
    m_callsigns = std::make_unique<CallsignMode>(*m_player, controls, m_random, m_clock);
    m_codeGroups = std::make_unique<CodeGroupMode>(*m_player, controls, m_random, m_clock);
    for (PracticeMode* runner : {m_recognition.get(), m_callsigns.get(), m_codeGroups.get()}) {
        connect(runner, &PracticeMode::runEnded, this, &Form10::modeRunEnded);
    }
    connect(m_Combo2, &QComboBox::currentIndexChanged, this, &Form10::modeChanged);
    connect(m_Command3, &QPushButton::clicked, this, [this] {
        if (m_running != nullptr) {
            m_running->replay();
            m_T1->setFocus();
        }
    });
    modeChanged();

    // Screen readers name each choice by the label in front of it.
    m_Label1->setBuddy(m_Combo1);
    m_Label3->setBuddy(m_Spin1);
    m_Label4->setBuddy(m_Spin2);
    m_Label5->setBuddy(m_Spin3);
    m_Label6->setBuddy(m_Spin4);

    m_T1->installEventFilter(this);
    showLessonCharacters();

    connect(m_Combo1, &QComboBox::currentIndexChanged, this, &Form10::showLessonCharacters);
    connect(m_Spin1, &QSpinBox::valueChanged, m_Spin2, &QSpinBox::setMaximum);
    connect(m_Command1, &QPushButton::clicked, this, &Form10::startOrEnd);
    hideOnClick(m_Command2);
    connect(m_player.get(), &PracticePlayer::started, this, &Form10::soundStarted);
    connect(m_player.get(), &PracticePlayer::failed, this, &Form10::soundFailed);
    connect(m_player.get(), &PracticePlayer::finished, this, &Form10::soundFinished);
    connect(m_player.get(), &PracticePlayer::interrupted, this, &Form10::soundInterrupted);
    connect(&manager.practiceLog(), &PracticeLog::courseChanged, this, &Form10::followCourse);
    followCourse();

    centreOnScreen();
}

Form10::~Form10() = default;

int Form10::lesson() const { return m_Combo1->currentIndex() + practice::kFirstLesson; }

Form10::Mode Form10::mode() const { return static_cast<Mode>(m_Combo2->currentIndex()); }

PracticeMode* Form10::modeRunner() const
{
    switch (mode()) {
    case Mode::Recognition:
        return m_recognition.get();
    case Mode::Callsigns:
        return m_callsigns.get();
    case Mode::CodeGroups:
        return m_codeGroups.get();
    case Mode::Koch:
        break;
    }
    return nullptr;
}

bool Form10::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_T1 && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (m_running != nullptr) {
            return m_running->keyPressed(*keyEvent) || ManagedWindow::eventFilter(watched, event);
        }
        const int key = keyEvent->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_phase != Phase::Idle) {
                end();
            }
            return true;
        }
    }
    return ManagedWindow::eventFilter(watched, event);
}

void Form10::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_running != nullptr) {
        m_running->abandon();
        m_running = nullptr;
        setPhase(Phase::Idle);
        m_Label7->setText(u"练习已中止（窗口已隐藏），不评分。"_s);
    } else if (!event->spontaneous() && m_phase != Phase::Idle) {
        abandon();
    }
    ManagedWindow::hideEvent(event);
}

void Form10::startOrEnd()
{
    if (m_running != nullptr) {
        m_running->end();
    } else if (m_phase != Phase::Idle) {
        end();
    } else if (mode() != Mode::Koch) {
        startMode();
    } else {
        start();
    }
}

PracticeSettings Form10::settings() const
{
    PracticeSettings settings;
    settings.lesson = lesson();
    settings.speeds = practice::normalized(
        {m_Spin1->value(), m_Spin2->value(), mode() == Mode::CodeGroups && m_Check2->isChecked()});
    settings.toneHz = m_Spin3->value();
    settings.minutes = m_Spin4->value();
    settings.fixedSpeed = m_Check1->isChecked();
    settings.codeGroupKind = m_Combo3->currentIndex() == 1
                                 ? practice::CodeGroupKind::CommonCharacters
                                 : practice::CodeGroupKind::Random;
    return settings;
}

sound::BandConditions Form10::bandConditions()
{
    sound::BandConditions band;
    band.noise = m_Check3->isChecked();
    band.fading = m_Check4->isChecked();
    // A new seed only when chosen: with both off, the drawing goes on exactly as without them.
    if (band.noise || band.fading) {
        band.seed = (static_cast<std::uint64_t>(m_random.next()) << 32U) | m_random.next();
    }
    return band;
}

void Form10::startMode()
{
    PracticeMode* runner = modeRunner();
    hideChart();
    m_running = runner;
    setPhase(Phase::Playing);
    PracticeSettings chosen = settings();
    chosen.band = bandConditions();
    if (const record::Course* course = manager().practiceLog().course()) {
        chosen.difficulties =
            record::startingDifficulties(*course, practice::lessonCharacters(chosen.lesson));
    }
    if (!runner->start(chosen)) {
        m_running = nullptr;
        setPhase(Phase::Idle);
        return;
    }
    m_T1->setFocus();
}

void Form10::modeRunEnded()
{
    m_running = nullptr;
    setPhase(Phase::Idle);
    m_Command1->setFocus();
}

void Form10::modeChanged()
{
    const Mode chosen = mode();
    m_Combo3->setVisible(chosen == Mode::CodeGroups);
    m_Check2->setVisible(chosen == Mode::CodeGroups);
    m_Check1->setVisible(chosen == Mode::Callsigns);
    m_Command3->setVisible(chosen == Mode::Callsigns);
    m_Command3->setEnabled(false);
    switch (chosen) {
    case Mode::Koch:
        showLessonCharacters();
        m_Label7->setText(u"选好课程和速度，按“开始”听写。"_s);
        break;
    case Mode::Recognition:
        showLessonCharacters();
        m_Label7->setText(u"单字符速认：先测打字时间，再每次听一个字符，听出后立即输入。"_s);
        break;
    case Mode::Callsigns:
        m_Label2->setText(
            u"每次 %1 个呼号：中国 B 字头呼号（如 BG1ABC、BA7AA）和常见外国呼号"_s.arg(
                practice::kCallsignsPerRun));
        m_Label7->setText(u"呼号练习：从字符速度开始，抄对加快 1 字/分，抄错减慢 1 字/分。"_s);
        break;
    case Mode::CodeGroups:
        m_Label2->setText(u"四位数字一组：0 1 2 3 4 5 6 7 8 9"_s);
        m_Label7->setText(u"数字码组：边听边输入，组与组之间空一格，按回车键评分。"_s);
        break;
    }
    setPhase(m_phase);
}

void Form10::showChart(const QString& title, std::vector<ChartBar> bars)
{
    const int height = toPixels(TwipsRect{0, 0, 0, kChartTwips}).height();
    m_T2->reserveTopSpace(height);
    const QRect viewport = m_T2->viewport()->geometry();
    m_Chart1->setGeometry(viewport.x(), viewport.y() - height, viewport.width(), height);
    m_Chart1->setBars(title, std::move(bars));
    m_Chart1->show();
}

void Form10::hideChart()
{
    m_Chart1->hide();
    m_Chart1->setBars({}, {});
    m_T2->reserveTopSpace(0);
}

void Form10::start()
{
    const int lesson = this->lesson();
    const practice::Speeds speeds = practice::normalized({m_Spin1->value(), m_Spin2->value()});
    // With a record open, weak characters are those of all its practices.
    const record::Course* course = manager().practiceLog().course();
    std::vector<std::u32string> groups =
        practice::drawSession(m_random, {lesson, speeds, m_Spin4->value()},
                              course != nullptr ? record::courseStatistics(*course) : m_statistics);

    QStringList texts;
    for (const std::u32string& group : groups) {
        texts.append(fromUtf32(group));
    }
    if (!m_player->play({texts.join(u' '), speeds.characterWpm, speeds.effectiveWpm,
                         m_Spin3->value(), false, bandConditions()})) {
        PromptBox::warning(this, noSoundDeviceMessage());
        return;
    }

    m_statusBeforeStart = m_Label7->text();
    m_sent = std::move(groups);
    m_groupsHeard = m_sent.size();
    m_speeds = speeds;
    m_sessionLesson = lesson;
    m_T1->setText({});
    m_T2->setText({});
    hideChart();
    setPhase(Phase::Playing);
    m_Label7->setText(u"第 %1 课：共 %2 组，约 %3 秒。正在播放……"_s.arg(lesson)
                          .arg(m_sent.size())
                          .arg(qRound(practice::sessionSeconds(m_sent, m_speeds))));
    m_T1->setFocus();
}

void Form10::end()
{
    std::size_t begun = m_groupsHeard;
    if (m_phase == Phase::Playing) {
        begun = practice::groupsBegun(m_sent, m_speeds, m_player->position());
        m_player->stop();
    }
    setPhase(Phase::Idle);
    m_Command1->setFocus();
    if (begun == 0) {
        m_Label7->setText(u"练习已结束：还没有发出任何一组，不评分。"_s);
        return;
    }

    const std::u32string_view characters = practice::lessonCharacters(m_sessionLesson);
    const QString answer = m_T1->text();
    const practice::SessionScore score =
        practice::scoreSession(std::span(m_sent).first(begun), u16View(answer), characters);
    m_statistics.add(score);
    manager().practiceLog().report(record::kochPractice(score, m_sessionLesson, m_speeds));
    m_T2->setText(QString::fromStdU16String(
        practice::scoreReport(score, m_statistics.weakAmong(characters))));
    std::vector<ChartBar> bars = countBars(score.characters);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i].weak = m_statistics.isWeak(score.characters[i].character);
    }
    showChart(u"本次各字符抄对次数"_s, std::move(bars));

    if (!practice::reachesPassMark(score.right, score.columns)) {
        m_Label7->setText(u"正确率 %1 %，未达到 90 %：请继续练习第 %2 课。"_s.arg(score.percent())
                              .arg(m_sessionLesson));
    } else if (!score.passed()) {
        m_Label7->setText(
            u"正确率 %1 %，但只听了 %2 组（至少 %3 组才能过关）：请继续练习第 %4 课。"_s
                .arg(score.percent())
                .arg(score.groupsSent)
                .arg(practice::kMinimumGroupsToPass)
                .arg(m_sessionLesson));
    } else if (m_sessionLesson < practice::kLessonCount) {
        const int next = m_sessionLesson + 1;
        m_Combo1->setCurrentIndex(next - practice::kFirstLesson);
        m_Label7->setText(
            u"正确率 %1 %，达到 90 %：第 %2 课已开放，课程已选为第 %2 课。"_s.arg(score.percent())
                .arg(next));
    } else {
        m_Label7->setText(u"正确率 %1 %，达到 90 %：全部 40 课已学完。"_s.arg(score.percent()));
    }
}

void Form10::soundStarted()
{
    if (m_running != nullptr) {
        m_running->soundStarted();
    }
}

// The session's sound could not start after all: back to idle, as when it is refused at once.
void Form10::soundFailed()
{
    if (m_running != nullptr) {
        m_running->soundFailed();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    setPhase(Phase::Idle);
    m_Label7->setText(m_statusBeforeStart);
    m_Command1->setFocus();
    PromptBox::warning(this, noSoundDeviceMessage());
}

void Form10::soundFinished()
{
    if (m_running != nullptr) {
        m_running->soundFinished();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    setPhase(Phase::Heard);
    m_Label7->setText(u"播放完毕。输入完后按回车键评分。"_s);
}

// Only the groups heard before the break are scored.
void Form10::soundInterrupted()
{
    if (m_running != nullptr) {
        m_running->soundInterrupted();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    m_groupsHeard = practice::groupsBegun(m_sent, m_speeds, m_player->position());
    setPhase(Phase::Heard);
    m_Label7->setText(
        u"声音中断了（声音输出设备或声音服务出了问题），只为已听到的 %1 组评分。输入完后按回车键评分。"_s
            .arg(m_groupsHeard));
}

void Form10::abandon()
{
    m_player->stop();
    setPhase(Phase::Idle);
    m_Label7->setText(u"练习已中止（窗口已隐藏），不评分。"_s);
}

void Form10::setPhase(Phase phase)
{
    m_phase = phase;
    const bool idle = phase == Phase::Idle;
    for (QWidget* setting :
         std::initializer_list<QWidget*>{m_Spin1, m_Spin3, m_Spin4, m_Combo2, m_Combo3, m_Check1,
                                         m_Check2, m_Check3, m_Check4}) {
        setting->setEnabled(idle);
    }
    // Callsigns and code groups have no lesson; single characters and callsigns no gaps to
    // stretch.
    const Mode chosen = mode();
    m_Combo1->setEnabled(idle && (chosen == Mode::Koch || chosen == Mode::Recognition));
    m_Spin2->setEnabled(idle && (chosen == Mode::Koch || chosen == Mode::CodeGroups));
    const QString caption = idle ? u"开始"_s : u"结束"_s;
    m_Command1->setText(caption);
    m_Command1->setAccessibleName(caption);
    m_T1->setReadOnly(idle);
}

void Form10::followCourse()
{
    const record::Course* course = manager().practiceLog().course();
    if (course != nullptr && m_phase == Phase::Idle && m_running == nullptr) {
        m_Combo1->setCurrentIndex(
            std::clamp(course->lesson, practice::kFirstLesson, practice::kLessonCount) -
            practice::kFirstLesson);
    }
}

void Form10::showLessonCharacters()
{
    const std::u32string_view characters = practice::lessonCharacters(lesson());
    m_Label2->setText(u"本课 %1 个字符：%2"_s.arg(characters.size()).arg(spaced(characters)));
}

ManagedWindow* makeForm10(WindowManager& manager)
{
    return new Form10(manager, makeProgramPracticePlayer(),
                      QRandomGenerator::global()->generate64());
}

} // namespace tinkvell::ui
