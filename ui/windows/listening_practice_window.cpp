#include "ui/windows/listening_practice_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

#include "codec/morse_timing.h"
#include "practice/drawing.h"
#include "practice/koch.h"
#include "practice/prosigns.h"
#include "practice/score_report.h"
#include "practice/scoring.h"
#include "record/practice_results.h"
#include "sound/band_conditions.h"
#include "ui/framework/text_view.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/callsign_mode.h"
#include "ui/practice/code_group_mode.h"
#include "ui/practice/copy_mode.h"
#include "ui/practice/listening_conditions_dialog.h"
#include "ui/practice/practice_log.h"
#include "ui/practice/recognition_mode.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"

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
        parts.append(shownText(std::u32string_view(&c, 1)));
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

ListeningPracticeWindow::ListeningPracticeWindow(WindowManager& manager,
                                                 std::unique_ptr<PracticePlayer> player,
                                                 std::uint64_t seed, PracticeClock clock)
    : ManagedWindow(manager, WindowId::ListeningPractice), m_player(std::move(player)),
      m_random(seed), m_clock(clock ? std::move(clock) : steadyClock())
{
    setUpFrame(u"听音练习"_s, 9600, 7200);

    m_lessonLabel = addLabel(this, "Label1", {240, 270, 900, 300}, u"课程："_s);
    m_lessonBox = new QComboBox(this);
    m_lessonBox->setObjectName(u"Combo1"_s);
    m_lessonBox->setGeometry(toPixels({1200, 210, 3000, 360}));
    m_lessonBox->setFont(makeFont({}));
    fillLessons(practice::kFirstLesson);
    m_lessonBox->setAccessibleName(u"课程"_s);
    m_lessonCharactersLabel = addLabel(this, "Label2", {4440, 210, 4920, 720}, {});

    const QString speedTip = u"字/分：每分钟发送的字数，一个字按“PARIS ”的长度计"_s;
    m_characterSpeedLabel = addLabel(this, "Label3", {240, 1170, 1080, 300}, u"字符速度："_s);
    m_characterSpeedBox =
        addSpinBox(this, "Spin1", {1320, 1110, 1260, 360}, codec::kMinimumWpm, codec::kMaximumWpm,
                   kDefaultCharacterWpm, u" 字/分"_s, u"字符速度"_s, speedTip);
    m_effectiveSpeedLabel = addLabel(this, "Label4", {2760, 1170, 1080, 300}, u"有效速度："_s);
    m_effectiveSpeedBox =
        addSpinBox(this, "Spin2", {3840, 1110, 1260, 360}, codec::kMinimumEffectiveWpm,
                   kDefaultCharacterWpm, kDefaultEffectiveWpm, u" 字/分"_s, u"有效速度"_s,
                   u"Farnsworth 方式：字符按字符速度发，字符和组之间的间隔拉长到有效速度"_s);
    m_toneLabel = addLabel(this, "Label5", {5280, 1170, 720, 300}, u"音调："_s);
    m_toneBox = addSpinBox(this, "Spin3", {6000, 1110, 1260, 360}, codec::kMinimumToneHz,
                           codec::kMaximumToneHz, codec::kDefaultToneHz, u" 赫兹"_s, u"音调"_s,
                           u"音调的频率，单位赫兹"_s);
    m_toneBox->setSingleStep(kToneStepHz);
    m_minutesLabel = addLabel(this, "Label6", {7440, 1170, 720, 300}, u"时长："_s);
    m_minutesBox = addSpinBox(this, "Spin4", {8160, 1110, 1200, 360}, practice::kMinimumMinutes,
                              practice::kMaximumMinutes, practice::kMinimumMinutes, u" 分钟"_s,
                              u"时长"_s, u"一次练习的长度"_s);

    m_startButton = addPushButton(this, "Command1", {240, 1710, 1260, 420}, u"开始"_s);
    m_statusLabel =
        addLabel(this, "Label7", {1680, 1770, 7680, 600}, u"选好课程和速度，按“开始”听写。"_s);
    m_copyLabel = addLabel(this, "Label8", {240, 2460, 9120, 300},
                           u"抄收（边听边输入，组与组之间空一格，按回车键结束）："_s);
    m_copyBox =
        addTextBox(this, "T1", {240, 2760, 9120, 1200}, {}, {}, u"抄收"_s, Editing::ReadOnly);
    m_copyBox->setPlaceholderText(u"按“开始”后在这里输入听到的字符"_s);
    m_scoreLabel = addLabel(this, "Label9", {240, 4080, 9120, 300}, u"成绩："_s);
    m_scoreBox =
        addTextBox(this, "T2", {240, 4380, 9120, 2160}, {}, {}, u"成绩"_s, Editing::ReadOnly);
    m_scoreBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_backButton = addPushButton(this, "Command2", {8100, 6660, 1260, 420}, u"返回"_s);

    // The ways of practising, in the free bottom row; Koch lessons stay the default.
    m_wayLabel = addLabel(this, "Label10", {240, 6720, 1020, 300}, u"练习方式："_s);
    m_wayBox = new QComboBox(this);
    m_wayBox->setObjectName(u"Combo2"_s);
    m_wayBox->setGeometry(toPixels({1260, 6660, 1620, 360}));
    m_wayBox->setFont(makeFont({}));
    m_wayBox->addItems(
        {u"科赫练习"_s, u"单字符速认"_s, u"呼号练习"_s, u"数字码组"_s, u"抄收练习"_s});
    m_wayBox->setAccessibleName(u"练习方式"_s);
    m_wayBox->setToolTip(u"科赫练习：按课听写五字符组；单字符速认：听一个字符立即输入；"
                         u"呼号练习：抄收呼号，抄对加速；数字码组：抄收四位数字码组；"
                         u"抄收练习：抄收常用词、缩语、呼号、通联、中文电码或文本文件"_s);
    m_groupKindBox = new QComboBox(this);
    m_groupKindBox->setObjectName(u"Combo3"_s);
    m_groupKindBox->setGeometry(toPixels({3000, 6660, 1800, 360}));
    m_groupKindBox->setFont(makeFont({}));
    m_groupKindBox->addItems({u"随机码组"_s, u"常用汉字电码"_s});
    m_groupKindBox->setAccessibleName(u"码组内容"_s);
    m_groupKindBox->setToolTip(u"随机的四位数字，或常用汉字的中文电码（练完后显示对应的汉字）"_s);
    m_shortCodesCheck = addCheckBox(this, "Check2", {4920, 6690, 900, 300}, u"短码"_s,
                                    u"数字用短码发送：1 ·—  2 ··—  3 ···—  4 ····—  5 ·····  "
                                    u"6 —····  7 —···  8 —··  9 —·  0 —"_s);
    m_fixedSpeedCheck = addCheckBox(this, "Check1", {3000, 6690, 1320, 300}, u"固定速度"_s,
                                    u"速度不随抄收对错而变化"_s);
    m_replayButton = addPushButton(this, "Command3", {4440, 6660, 1020, 420}, u"重听"_s);
    m_replayButton->setToolTip(u"把当前呼号再播放一次（每个呼号一次）"_s);
    m_noiseCheck = addCheckBox(this, "Check3", {5940, 6690, 900, 300}, u"噪声"_s,
                               u"模拟电台干扰：在信号周围加上噪声（信噪比 10 dB，500 Hz 带宽）"_s);
    m_fadingCheck = addCheckBox(this, "Check4", {6900, 6690, 900, 300}, u"衰落"_s,
                                u"模拟电台干扰：信号强弱缓慢起伏（深度 50 %，周期约 10 秒）"_s);
    // Copying real traffic: its content and way of copying where the other ways keep their
    // options, and the file button in the free space under the lesson.
    m_copyContentBox = new QComboBox(this);
    m_copyContentBox->setObjectName(u"Combo4"_s);
    m_copyContentBox->setGeometry(toPixels({3000, 6660, 1440, 360}));
    m_copyContentBox->setFont(makeFont({}));
    m_copyContentBox->addItems(
        {u"常用词"_s, u"缩语与Q简语"_s, u"呼号"_s, u"通联"_s, u"中文电码句子"_s, u"文本文件"_s});
    m_copyContentBox->setAccessibleName(u"内容"_s);
    m_copyContentBox->setToolTip(
        u"抄收的内容：最常用的英文单词（按使用频率抽取）、CW 缩语与 Q 简语（评分后显示含义）、"
        u"呼号、模拟通联（闲聊和比赛，每个电台有自己的速度）、常用中文句子的四位中文电码"
        u"（评分后显示汉字），或自己选的文本文件"_s);
    m_copyWayBox = new QComboBox(this);
    m_copyWayBox->setObjectName(u"Combo5"_s);
    m_copyWayBox->setGeometry(toPixels({4500, 6660, 1380, 360}));
    m_copyWayBox->setFont(makeFont({}));
    m_copyWayBox->addItems({u"边听边抄"_s, u"心抄"_s});
    m_copyWayBox->setAccessibleName(u"抄收方式"_s);
    m_copyWayBox->setToolTip(u"边听边抄：一边听一边输入，按回车键评分；"
                             u"心抄：每次播放一个词或一句，听完再输入，按回车确认后显示答案"_s);
    m_textFileButton = addPushButton(this, "Command4", {240, 630, 1800, 420}, u"选择文件…"_s);
    m_textFileButton->setAccessibleName(u"选择文本文件"_s);
    m_textFileButton->setToolTip(
        u"选一个 UTF-8 文本文件（最大 16 MiB）来抄收；不能发送的字符会跳过并列出。"
        u"这是听音练习唯一会读取的文件，只读不改"_s);
    m_conditionsButton = addPushButton(this, "Command5", {2160, 630, 1800, 420}, u"收听条件…"_s);
    m_conditionsButton->setAccessibleName(u"收听条件"_s);
    m_conditionsButton->setToolTip(
        u"设置噪声和衰落的程度，以及 QRM、QRN、啁啾、颤动和手键手法等电波条件（默认全部关闭）"_s);
    m_conditions = new ListeningConditionsDialog(this);
    // The course of the lessons, in the bottom row's free space while the lessons are practised.
    m_courseBox = new QComboBox(this);
    m_courseBox->setObjectName(u"Combo6"_s);
    m_courseBox->setGeometry(toPixels({3000, 6660, 1500, 360}));
    m_courseBox->setFont(makeFont({}));
    m_courseBox->addItems({u"Koch（默认）"_s, u"LICW"_s, u"CW Academy"_s, u"自定顺序"_s});
    m_courseBox->setAccessibleName(u"课程顺序"_s);
    m_courseBox->setToolTip(u"各课引入字符的顺序：Koch（默认）、LICW、CW Academy 课程公布的顺序，"
                            u"或在右边输入自己的顺序（自定顺序）"_s);
    m_ownOrderEdit = new QLineEdit(this);
    m_ownOrderEdit->setObjectName(u"T3"_s);
    m_ownOrderEdit->setGeometry(toPixels({4560, 6660, 1320, 360}));
    m_ownOrderEdit->setFont(makeFont({}));
    m_ownOrderEdit->setAccessibleName(u"自定顺序"_s);
    m_ownOrderEdit->setPlaceholderText(u"如 kmrsu<SK>"_s);
    m_ownOrderEdit->setToolTip(
        u"自己的字符顺序，按回车确认：字母、数字、电码能发的标点和 <SK> 这样的特殊符号，"
        u"每个字符只出现一次，至少 2 个；第 n 课练习前 n + 1 个字符"_s);
    m_ownOrderEdit->setEnabled(false);
    // In the bottom row the course comes after the way of practising, as it reads.
    setTabOrder(m_wayBox, m_courseBox);
    setTabOrder(m_courseBox, m_ownOrderEdit);
    m_resultChart = new ResultChart(m_scoreBox);
    m_resultChart->setObjectName(u"Chart1"_s);
    m_resultChart->setFont(makeFont({}));
    m_resultChart->hide();
    m_wayLabel->setBuddy(m_wayBox);

    PracticeControls controls{
        this,
        m_statusLabel,
        m_copyBox,
        m_scoreBox,
        m_replayButton,
        [this](const QString& title, std::vector<ChartBar> bars) {
            showChart(title, std::move(bars));
        },
        [this](record::Practice practice) { reportPractice(std::move(practice)); }};
    m_recognition = std::make_unique<RecognitionMode>(*m_player, controls, m_random, m_clock);
    m_callsigns = std::make_unique<CallsignMode>(*m_player, controls, m_random, m_clock);
    m_codeGroups = std::make_unique<CodeGroupMode>(*m_player, controls, m_random, m_clock);
    m_copying = std::make_unique<CopyMode>(*m_player, controls, m_random, m_clock);
    for (PracticeMode* runner : {m_recognition.get(), m_callsigns.get(), m_codeGroups.get(),
                                 static_cast<PracticeMode*>(m_copying.get())}) {
        connect(runner, &PracticeMode::runEnded, this, &ListeningPracticeWindow::modeRunEnded);
    }
    connect(m_wayBox, &QComboBox::currentIndexChanged, this, &ListeningPracticeWindow::modeChanged);
    connect(m_copyContentBox, &QComboBox::currentIndexChanged, this,
            &ListeningPracticeWindow::modeChanged);
    connect(m_textFileButton, &QPushButton::clicked, this,
            &ListeningPracticeWindow::chooseTextFile);
    connect(m_courseBox, &QComboBox::currentIndexChanged, this,
            &ListeningPracticeWindow::courseChosen);
    connect(m_ownOrderEdit, &QLineEdit::editingFinished, this,
            &ListeningPracticeWindow::ownOrderEdited);
    connect(m_conditionsButton, &QPushButton::clicked, this, [this] {
        m_conditions->show();
        m_conditions->raise();
        m_conditions->activateWindow();
    });
    connect(m_replayButton, &QPushButton::clicked, this, [this] {
        if (m_running != nullptr) {
            m_running->replay();
            m_copyBox->setFocus();
        }
    });
    modeChanged();

    // Screen readers name each choice by the label in front of it.
    m_lessonLabel->setBuddy(m_lessonBox);
    m_characterSpeedLabel->setBuddy(m_characterSpeedBox);
    m_effectiveSpeedLabel->setBuddy(m_effectiveSpeedBox);
    m_toneLabel->setBuddy(m_toneBox);
    m_minutesLabel->setBuddy(m_minutesBox);

    m_copyBox->installEventFilter(this);
    showLessonCharacters();

    connect(m_lessonBox, &QComboBox::currentIndexChanged, this,
            &ListeningPracticeWindow::showLessonCharacters);
    connect(m_characterSpeedBox, &QSpinBox::valueChanged, m_effectiveSpeedBox,
            &QSpinBox::setMaximum);
    connect(m_startButton, &QPushButton::clicked, this, &ListeningPracticeWindow::startOrEnd);
    hideOnClick(m_backButton);
    connect(m_player.get(), &PracticePlayer::started, this, &ListeningPracticeWindow::soundStarted);
    connect(m_player.get(), &PracticePlayer::failed, this, &ListeningPracticeWindow::soundFailed);
    connect(m_player.get(), &PracticePlayer::finished, this,
            &ListeningPracticeWindow::soundFinished);
    connect(m_player.get(), &PracticePlayer::interrupted, this,
            &ListeningPracticeWindow::soundInterrupted);
    connect(&practiceLog(manager), &PracticeLog::courseChanged, this,
            &ListeningPracticeWindow::followCourse);
    followCourse();

    centreOnScreen();
}

ListeningPracticeWindow::~ListeningPracticeWindow() = default;

int ListeningPracticeWindow::lesson() const
{
    return m_lessonBox->currentIndex() + practice::kFirstLesson;
}

ListeningPracticeWindow::Mode ListeningPracticeWindow::mode() const
{
    return static_cast<Mode>(m_wayBox->currentIndex());
}

PracticeMode* ListeningPracticeWindow::modeRunner() const
{
    switch (mode()) {
    case Mode::Recognition:
        return m_recognition.get();
    case Mode::Callsigns:
        return m_callsigns.get();
    case Mode::CodeGroups:
        return m_codeGroups.get();
    case Mode::Copying:
        return m_copying.get();
    case Mode::Koch:
        break;
    }
    return nullptr;
}

bool ListeningPracticeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_copyBox && event->type() == QEvent::KeyPress) {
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

void ListeningPracticeWindow::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        m_conditions->hide();
    }
    if (!event->spontaneous() && m_running != nullptr) {
        m_running->abandon();
        m_running = nullptr;
        setPhase(Phase::Idle);
        m_statusLabel->setText(u"练习已中止（窗口已隐藏），不评分。"_s);
    } else if (!event->spontaneous() && m_phase != Phase::Idle) {
        abandon();
    }
    ManagedWindow::hideEvent(event);
}

void ListeningPracticeWindow::startOrEnd()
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

PracticeSettings ListeningPracticeWindow::settings() const
{
    PracticeSettings settings;
    settings.lesson = lesson();
    settings.speeds =
        practice::normalized({m_characterSpeedBox->value(), m_effectiveSpeedBox->value(),
                              mode() == Mode::CodeGroups && m_shortCodesCheck->isChecked()});
    settings.toneHz = m_toneBox->value();
    settings.minutes = m_minutesBox->value();
    settings.fixedSpeed = m_fixedSpeedCheck->isChecked();
    settings.codeGroupKind = m_groupKindBox->currentIndex() == 1
                                 ? practice::CodeGroupKind::CommonCharacters
                                 : practice::CodeGroupKind::Random;
    settings.copyContent = static_cast<practice::CopyContent>(m_copyContentBox->currentIndex());
    settings.headCopy = m_copyWayBox->currentIndex() == 1;
    return settings;
}

sound::BandConditions ListeningPracticeWindow::bandConditions()
{
    sound::BandConditions band = m_conditions->band();
    band.noise = m_noiseCheck->isChecked();
    band.fading = m_fadingCheck->isChecked();
    // A new seed only when chosen: with every condition off, the drawing goes on exactly as
    // without them.
    if (band.noise || band.fading || m_conditions->onAir().any()) {
        band.seed = (static_cast<std::uint64_t>(m_random.next()) << 32U) | m_random.next();
    }
    return band;
}

void ListeningPracticeWindow::startMode()
{
    PracticeMode* runner = modeRunner();
    hideChart();
    m_running = runner;
    setPhase(Phase::Playing);
    PracticeSettings chosen = settings();
    chosen.band = bandConditions();
    chosen.onAir = m_conditions->onAir();
    chosen.order = m_order;
    if (const record::Course* course = practiceLog(manager()).course()) {
        chosen.difficulties = record::startingDifficulties(
            *course, practice::lessonCharacters(chosen.order, chosen.lesson));
    }
    if (!runner->start(chosen)) {
        m_running = nullptr;
        setPhase(Phase::Idle);
        return;
    }
    m_copyBox->setFocus();
}

void ListeningPracticeWindow::modeRunEnded()
{
    m_running = nullptr;
    setPhase(Phase::Idle);
    m_startButton->setFocus();
}

void ListeningPracticeWindow::modeChanged()
{
    const Mode chosen = mode();
    m_groupKindBox->setVisible(chosen == Mode::CodeGroups);
    m_shortCodesCheck->setVisible(chosen == Mode::CodeGroups);
    m_fixedSpeedCheck->setVisible(chosen == Mode::Callsigns);
    m_replayButton->setVisible(chosen == Mode::Callsigns);
    m_replayButton->setEnabled(false);
    m_copyContentBox->setVisible(chosen == Mode::Copying);
    m_copyWayBox->setVisible(chosen == Mode::Copying);
    m_courseBox->setVisible(chosen == Mode::Koch || chosen == Mode::Recognition);
    m_ownOrderEdit->setVisible(m_courseBox->isVisibleTo(this));
    m_textFileButton->setVisible(chosen == Mode::Copying &&
                                 m_copyContentBox->currentIndex() ==
                                     static_cast<int>(practice::CopyContent::TextFile));
    switch (chosen) {
    case Mode::Koch:
        showLessonCharacters();
        m_statusLabel->setText(u"选好课程和速度，按“开始”听写。"_s);
        break;
    case Mode::Recognition:
        showLessonCharacters();
        m_statusLabel->setText(u"单字符速认：先测打字时间，再每次听一个字符，听出后立即输入。"_s);
        break;
    case Mode::Callsigns:
        m_lessonCharactersLabel->setText(
            u"每次 %1 个呼号：中国 B 字头呼号（如 BG1ABC、BA7AA）和常见外国呼号"_s.arg(
                practice::kCallsignsPerRun));
        m_statusLabel->setText(u"呼号练习：从字符速度开始，抄对加快 1 字/分，抄错减慢 1 字/分。"_s);
        break;
    case Mode::CodeGroups:
        m_lessonCharactersLabel->setText(u"四位数字一组：0 1 2 3 4 5 6 7 8 9"_s);
        m_statusLabel->setText(u"数字码组：边听边输入，组与组之间空一格，按回车键评分。"_s);
        break;
    case Mode::Copying:
        showCopyContent();
        m_statusLabel->setText(
            u"抄收练习：选好内容和抄收方式，按“开始”。词与词之间空一格，按回车键评分。"_s);
        break;
    }
    setPhase(m_phase);
}

void ListeningPracticeWindow::showChart(const QString& title, std::vector<ChartBar> bars)
{
    const int height = toPixels(TwipsRect{0, 0, 0, kChartTwips}).height();
    m_scoreBox->reserveTopSpace(height);
    const QRect viewport = m_scoreBox->viewport()->geometry();
    m_resultChart->setGeometry(viewport.x(), viewport.y() - height, viewport.width(), height);
    m_resultChart->setBars(title, std::move(bars));
    m_resultChart->show();
}

void ListeningPracticeWindow::showCopyContent()
{
    switch (static_cast<practice::CopyContent>(m_copyContentBox->currentIndex())) {
    case practice::CopyContent::CommonWords:
        m_lessonCharactersLabel->setText(
            u"最常用的 %1 个英文单词，常用的出现得多"_s.arg(practice::commonWords().size()));
        break;
    case practice::CopyContent::Abbreviations:
        m_lessonCharactersLabel->setText(
            u"CW 缩语与 Q 简语（如 CQ、TNX、QTH、QRM），评分后显示含义"_s);
        break;
    case practice::CopyContent::Callsigns:
        m_lessonCharactersLabel->setText(u"中国 B 字头呼号和常见外国呼号"_s);
        break;
    case practice::CopyContent::Contacts:
        m_lessonCharactersLabel->setText(
            u"模拟通联：闲聊（CQ、呼号、信号报告、名字、地点、设备、功率、天气、73）和比赛交换，"
            u"每个电台有自己的速度"_s);
        break;
    case practice::CopyContent::TelegraphPhrases:
        m_lessonCharactersLabel->setText(u"常用中文句子，每个汉字发四位中文电码，评分后显示汉字"_s);
        break;
    case practice::CopyContent::TextFile:
        m_lessonCharactersLabel->setText(
            m_textFileNote.isEmpty() ? u"按“选择文件…”选一个 UTF-8 文本文件"_s : m_textFileNote);
        break;
    }
}

void ListeningPracticeWindow::chooseTextFile()
{
    const QString path = openFileName(this, {.title = u"选择文本文件"_s,
                                             .proposed = QString(),
                                             .filter = u"文本文件 (*.txt);;所有文件 (*)"_s,
                                             .defaultSuffix = QString(),
                                             .objectName = u"openTextDialog"_s});
    if (!path.isEmpty()) {
        loadTextFile(path);
    }
}

bool ListeningPracticeWindow::loadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PromptBox::warning(this, u"无法读取这个文件！（%1）"_s.arg(file.errorString()));
        return false;
    }
    if (file.size() > static_cast<qint64>(practice::kMaximumTextFileBytes)) {
        PromptBox::warning(this, u"这个文件太大了：文本文件最大 16 MiB。"_s);
        return false;
    }
    const QByteArray bytes = file.read(static_cast<qint64>(practice::kMaximumTextFileBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        PromptBox::warning(this, u"无法读取这个文件！（%1）"_s.arg(file.errorString()));
        return false;
    }
    practice::CopyText text = practice::readCopyText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    switch (text.problem) {
    case practice::TextFileProblem::None:
        break;
    case practice::TextFileProblem::Empty:
        PromptBox::warning(this, u"这个文件是空的，没有可以抄收的文字。"_s);
        return false;
    case practice::TextFileProblem::TooLarge:
        PromptBox::warning(this, u"这个文件太大了：文本文件最大 16 MiB。"_s);
        return false;
    case practice::TextFileProblem::Binary:
        PromptBox::warning(this, u"这个文件不是文本文件（含有二进制数据）。"_s);
        return false;
    case practice::TextFileProblem::NotUtf8:
        PromptBox::warning(this, u"这个文件不是 UTF-8 编码的文本，请另存为 UTF-8 后再选。"_s);
        return false;
    case practice::TextFileProblem::NothingToSend:
        PromptBox::warning(
            this, u"这个文件里没有可以发送的字符（字母、数字、标点和 <SK> 这样的特殊符号）。"_s);
        return false;
    }
    m_textFileNote =
        u"文本文件“%1”：%2 个词"_s.arg(QFileInfo(path).fileName()).arg(text.words.size());
    if (!text.skipped.empty()) {
        // A file of many scripts would fill the window; the first few tell what was left out.
        constexpr std::size_t kShownSkipped = 40;
        const std::u32string_view skipped = text.skipped;
        m_textFileNote +=
            u"；不能发送、已跳过的字符：%1"_s.arg(spaced(skipped.substr(0, kShownSkipped)));
        if (skipped.size() > kShownSkipped) {
            m_textFileNote += u" 等 %1 个"_s.arg(skipped.size());
        }
    }
    m_copying->setTextWords(std::move(text.words));
    if (mode() == Mode::Copying) {
        showCopyContent();
    }
    return true;
}

void ListeningPracticeWindow::hideChart()
{
    m_resultChart->hide();
    m_resultChart->setBars({}, {});
    m_scoreBox->reserveTopSpace(0);
}

void ListeningPracticeWindow::start()
{
    const int lesson = this->lesson();
    const practice::Speeds speeds =
        practice::normalized({m_characterSpeedBox->value(), m_effectiveSpeedBox->value()});
    // With a record open, weak characters are those of all its practices.
    const record::Course* course = practiceLog(manager()).course();
    std::vector<std::u32string> groups =
        practice::drawSession(m_random, {lesson, speeds, m_minutesBox->value(), m_order},
                              course != nullptr ? record::courseStatistics(*course) : m_statistics);

    QStringList texts;
    for (const std::u32string& group : groups) {
        texts.append(fromUtf32(group));
    }
    PracticeSound sound{
        texts.join(u' '), speeds.characterWpm,  speeds.effectiveWpm, m_toneBox->value(), false,
        bandConditions(), m_conditions->onAir()};
    if (!m_player->play(sound)) {
        PromptBox::warning(this, noSoundDeviceMessage());
        return;
    }
    m_played = std::move(sound);

    m_statusBeforeStart = m_statusLabel->text();
    m_sent = std::move(groups);
    m_groupsHeard = m_sent.size();
    m_speeds = speeds;
    m_sessionLesson = lesson;
    m_copyBox->setText({});
    m_scoreBox->setText({});
    hideChart();
    setPhase(Phase::Playing);
    m_statusLabel->setText(u"第 %1 课：共 %2 组，约 %3 秒。正在播放……"_s.arg(lesson)
                               .arg(m_sent.size())
                               .arg(qRound(practice::sessionSeconds(m_sent, m_speeds))));
    m_copyBox->setFocus();
}

void ListeningPracticeWindow::end()
{
    std::size_t begun = m_groupsHeard;
    if (m_phase == Phase::Playing) {
        begun = groupsBegun(m_played, m_player->position());
        m_player->stop();
    }
    setPhase(Phase::Idle);
    m_startButton->setFocus();
    if (begun == 0) {
        m_statusLabel->setText(u"练习已结束：还没有发出任何一组，不评分。"_s);
        return;
    }

    // The course cannot change while a session goes on: the one in effect is the session's.
    const std::u32string_view characters = practice::lessonCharacters(m_order, m_sessionLesson);
    const QString answer = m_copyBox->text();
    const practice::SessionScore score =
        practice::scoreSession(std::span(m_sent).first(begun), u16View(answer), characters);
    m_statistics.add(score);
    reportPractice(record::kochPractice(score, m_sessionLesson, m_speeds));
    m_scoreBox->setText(QString::fromStdU16String(
        practice::scoreReport(score, m_statistics.weakAmong(characters))));
    std::vector<ChartBar> bars = countBars(score.characters);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i].weak = m_statistics.isWeak(score.characters[i].character);
    }
    showChart(u"本次各字符抄对次数"_s, std::move(bars));

    if (!practice::reachesPassMark(score.right, score.columns)) {
        m_statusLabel->setText(
            u"正确率 %1 %，未达到 90 %：请继续练习第 %2 课。"_s.arg(score.percent())
                .arg(m_sessionLesson));
    } else if (!score.passed()) {
        m_statusLabel->setText(
            u"正确率 %1 %，但只听了 %2 组（至少 %3 组才能过关）：请继续练习第 %4 课。"_s
                .arg(score.percent())
                .arg(score.groupsSent)
                .arg(practice::kMinimumGroupsToPass)
                .arg(m_sessionLesson));
    } else if (m_sessionLesson < practice::lessonCount(m_order)) {
        const int next = m_sessionLesson + 1;
        m_lessonBox->setCurrentIndex(next - practice::kFirstLesson);
        m_statusLabel->setText(
            u"正确率 %1 %，达到 90 %：第 %2 课已开放，课程已选为第 %2 课。"_s.arg(score.percent())
                .arg(next));
    } else {
        m_statusLabel->setText(u"正确率 %1 %，达到 90 %：全部 %2 课已学完。"_s.arg(score.percent())
                                   .arg(practice::lessonCount(m_order)));
    }
}

void ListeningPracticeWindow::soundStarted()
{
    if (m_running != nullptr) {
        m_running->soundStarted();
    }
}

// The session's sound could not start after all: back to idle, as when it is refused at once.
void ListeningPracticeWindow::soundFailed()
{
    if (m_running != nullptr) {
        m_running->soundFailed();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    setPhase(Phase::Idle);
    m_statusLabel->setText(m_statusBeforeStart);
    m_startButton->setFocus();
    PromptBox::warning(this, noSoundDeviceMessage());
}

void ListeningPracticeWindow::soundFinished()
{
    if (m_running != nullptr) {
        m_running->soundFinished();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    setPhase(Phase::Heard);
    m_statusLabel->setText(u"播放完毕。输入完后按回车键评分。"_s);
}

// Only the groups heard before the break are scored.
void ListeningPracticeWindow::soundInterrupted()
{
    if (m_running != nullptr) {
        m_running->soundInterrupted();
        return;
    }
    if (m_phase != Phase::Playing) {
        return;
    }
    m_groupsHeard = groupsBegun(m_played, m_player->position());
    setPhase(Phase::Heard);
    m_statusLabel->setText(
        u"声音中断了（声音输出设备或声音服务出了问题），只为已听到的 %1 组评分。输入完后按回车键评分。"_s
            .arg(m_groupsHeard));
}

void ListeningPracticeWindow::abandon()
{
    m_player->stop();
    setPhase(Phase::Idle);
    m_statusLabel->setText(u"练习已中止（窗口已隐藏），不评分。"_s);
}

void ListeningPracticeWindow::setPhase(Phase phase)
{
    m_phase = phase;
    const bool idle = phase == Phase::Idle;
    for (QWidget* setting : std::initializer_list<QWidget*>{
             m_characterSpeedBox, m_toneBox, m_minutesBox, m_wayBox, m_groupKindBox,
             m_fixedSpeedCheck, m_shortCodesCheck, m_noiseCheck, m_fadingCheck, m_copyContentBox,
             m_copyWayBox, m_textFileButton, m_courseBox}) {
        setting->setEnabled(idle);
    }
    m_ownOrderEdit->setEnabled(idle && m_courseBox->currentIndex() ==
                                           static_cast<int>(practice::Course::Own));
    // Callsigns and code groups have no lesson; single characters and callsigns no gaps to
    // stretch.
    const Mode chosen = mode();
    m_lessonBox->setEnabled(idle && (chosen == Mode::Koch || chosen == Mode::Recognition));
    m_effectiveSpeedBox->setEnabled(
        idle && (chosen == Mode::Koch || chosen == Mode::CodeGroups || chosen == Mode::Copying));
    const QString caption = idle ? u"开始"_s : u"结束"_s;
    m_startButton->setText(caption);
    m_startButton->setAccessibleName(caption);
    m_copyBox->setReadOnly(idle);
}

void ListeningPracticeWindow::followCourse()
{
    const record::Course* course = practiceLog(manager()).course();
    if (course == nullptr || m_phase != Phase::Idle || m_running != nullptr) {
        return;
    }
    // The reader has checked the course's name and order.
    const practice::Course chosen =
        practice::courseNamed(course->name).value_or(practice::Course::Koch);
    std::u32string order = record::courseCharacters(*course);
    if (order.empty()) {
        return;
    }
    if (chosen == practice::Course::Own) {
        m_ownOrderEdit->setText(QString::fromStdString(course->order));
    }
    applyCourse(chosen, std::move(order));
}

void ListeningPracticeWindow::fillLessons(int lesson)
{
    const QSignalBlocker blocker(m_lessonBox);
    m_lessonBox->clear();
    const int count = practice::lessonCount(m_order);
    for (int n = practice::kFirstLesson; n <= count; ++n) {
        const char32_t newest = practice::newestCharacter(m_order, n);
        m_lessonBox->addItem(
            u"第 %1 课（新字符 %2）"_s.arg(n).arg(shownText(std::u32string_view(&newest, 1))));
    }
    m_lessonBox->setCurrentIndex(practice::clampLesson(m_order, lesson) - practice::kFirstLesson);
    m_lessonBox->setToolTip(m_course == practice::Course::Koch
                                ? u"第 n 课练习 Koch 顺序的前 n + 1 个字符"_s
                                : u"第 n 课练习所选课程顺序的前 n + 1 个字符"_s);
}

void ListeningPracticeWindow::applyCourse(practice::Course course, std::u32string order)
{
    m_course = course;
    m_order = std::move(order);
    {
        const QSignalBlocker blocker(m_courseBox);
        m_courseBox->setCurrentIndex(static_cast<int>(course));
    }
    int lesson = practice::kFirstLesson;
    if (const record::Course* reached = practiceLog(manager()).course()) {
        lesson = record::lessonReached(*reached, practice::courseName(course), ownOrderText());
    }
    fillLessons(lesson);
    setPhase(m_phase);
    showLessonCharacters();
}

std::string ListeningPracticeWindow::ownOrderText() const
{
    if (m_course != practice::Course::Own) {
        return {};
    }
    const std::u16string shown = practice::shownText(m_order);
    return {shown.begin(), shown.end()}; // ASCII: letters, digits, marks and "<SK>"
}

void ListeningPracticeWindow::courseChosen()
{
    const auto chosen = static_cast<practice::Course>(m_courseBox->currentIndex());
    if (chosen != practice::Course::Own) {
        applyCourse(chosen, std::u32string(practice::courseOrder(chosen)));
        return;
    }
    // The own order takes effect once typed and checked; until then the lessons stay.
    setPhase(m_phase);
    if (m_ownOrderEdit->text().trimmed().isEmpty()) {
        m_statusLabel->setText(u"在“自定顺序”框里输入自己的字符顺序，按回车确认。"_s);
        m_ownOrderEdit->setFocus();
        return;
    }
    ownOrderEdited();
}

void ListeningPracticeWindow::ownOrderEdited()
{
    if (m_courseBox->currentIndex() != static_cast<int>(practice::Course::Own)) {
        return;
    }
    const QString typed = m_ownOrderEdit->text();
    if (typed.trimmed().isEmpty() && m_course != practice::Course::Own) {
        return; // nothing typed yet
    }
    practice::OwnOrder order = practice::readOwnOrder(u16View(typed));
    if (order.problem != practice::OrderProblem::None) {
        // Nothing changes: the course in effect stays, with its own order if it was one.
        const QString previous = QString::fromStdString(ownOrderText());
        {
            const QSignalBlocker blocker(m_courseBox);
            m_courseBox->setCurrentIndex(static_cast<int>(m_course));
        }
        m_ownOrderEdit->setText(previous);
        setPhase(m_phase);
        PromptBox::warning(this, QString::fromStdU16String(practice::ownOrderMessage(order)));
        return;
    }
    if (m_course == practice::Course::Own && order.characters == m_order) {
        return;
    }
    applyCourse(practice::Course::Own, std::move(order.characters));
    m_ownOrderEdit->setText(QString::fromStdString(ownOrderText()));
    m_statusLabel->setText(u"课程已改为自定顺序，共 %1 课。选好课程和速度，按“开始”听写。"_s.arg(
        m_lessonBox->count()));
}

void ListeningPracticeWindow::reportPractice(record::Practice practice)
{
    if ((practice.mode == record::Mode::Koch || practice.mode == record::Mode::Recognition) &&
        m_course != practice::Course::Koch) {
        practice.course = practice::courseName(m_course);
        practice.order = ownOrderText();
    }
    practiceLog(manager()).report(std::move(practice));
}

void ListeningPracticeWindow::showLessonCharacters()
{
    const std::u32string_view characters = practice::lessonCharacters(m_order, lesson());
    m_lessonCharactersLabel->setText(
        u"本课 %1 个字符：%2"_s.arg(characters.size()).arg(spaced(characters)));
}

ManagedWindow* makeListeningPracticeWindow(WindowManager& manager)
{
    return new ListeningPracticeWindow(manager, makeProgramPracticePlayer(),
                                       QRandomGenerator::global()->generate64());
}

} // namespace tinkvell::ui
