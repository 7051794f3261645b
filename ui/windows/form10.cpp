#include "ui/windows/form10.h"

#include <QComboBox>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

#include "practice/drawing.h"
#include "practice/koch.h"
#include "practice/score_report.h"
#include "practice/scoring.h"
#include "sound/morse_sound.h"
#include "ui/framework/text_view.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kDefaultCharacterWpm = 20;
constexpr int kDefaultEffectiveWpm = 10;
constexpr int kToneStepHz = 10;
constexpr int kDefaultToneHz = 600;

QString fromUtf32(std::u32string_view text)
{
    return QString::fromStdU16String(practice::toUtf16(text));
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

Form10::Form10(WindowManager& manager, std::unique_ptr<PracticePlayer> player, std::uint64_t seed)
    : ManagedWindow(manager, WindowId::Form10), m_player(std::move(player)), m_random(seed)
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
    m_Spin1 = addSpinBox(this, "Spin1", {1320, 1110, 1260, 360}, practice::kMinimumWpm,
                         practice::kMaximumWpm, kDefaultCharacterWpm, u" 字/分"_s, u"字符速度"_s,
                         speedTip);
    m_Label4 = addLabel(this, "Label4", {2760, 1170, 1080, 300}, u"有效速度："_s);
    m_Spin2 = addSpinBox(this, "Spin2", {3840, 1110, 1260, 360}, practice::kMinimumWpm,
                         kDefaultCharacterWpm, kDefaultEffectiveWpm, u" 字/分"_s, u"有效速度"_s,
                         u"Farnsworth 方式：字符按字符速度发，字符和组之间的间隔拉长到有效速度"_s);
    m_Label5 = addLabel(this, "Label5", {5280, 1170, 720, 300}, u"音调："_s);
    m_Spin3 = addSpinBox(this, "Spin3", {6000, 1110, 1260, 360}, sound::kMinimumToneHz,
                         sound::kMaximumToneHz, kDefaultToneHz, u" 赫兹"_s, u"音调"_s,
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
    connect(m_player.get(), &PracticePlayer::finished, this, &Form10::soundFinished);
    connect(m_player.get(), &PracticePlayer::interrupted, this, &Form10::soundInterrupted);

    centreOnScreen();
}

int Form10::lesson() const { return m_Combo1->currentIndex() + practice::kFirstLesson; }

bool Form10::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_T1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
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
    if (!event->spontaneous() && m_phase != Phase::Idle) {
        abandon();
    }
    ManagedWindow::hideEvent(event);
}

void Form10::startOrEnd()
{
    if (m_phase == Phase::Idle) {
        start();
    } else {
        end();
    }
}

void Form10::start()
{
    const int lesson = this->lesson();
    const practice::Speeds speeds = practice::normalized({m_Spin1->value(), m_Spin2->value()});
    std::vector<std::u32string> groups =
        practice::drawSession(m_random, {lesson, speeds, m_Spin4->value()}, m_statistics);

    QStringList texts;
    for (const std::u32string& group : groups) {
        texts.append(fromUtf32(group));
    }
    if (!m_player->play(
            {texts.join(u' '), speeds.characterWpm, speeds.effectiveWpm, m_Spin3->value()})) {
        PromptBox::warning(this, noSoundDeviceMessage());
        return;
    }

    m_sent = std::move(groups);
    m_groupsHeard = m_sent.size();
    m_speeds = speeds;
    m_sessionLesson = lesson;
    m_T1->setText({});
    m_T2->setText({});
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
    m_T2->setText(QString::fromStdU16String(
        practice::scoreReport(score, m_statistics.weakAmong(characters))));

    if (!score.passed()) {
        m_Label7->setText(u"正确率 %1 %，未达到 90 %：请继续练习第 %2 课。"_s.arg(score.percent())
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

void Form10::soundFinished()
{
    if (m_phase != Phase::Playing) {
        return;
    }
    setPhase(Phase::Heard);
    m_Label7->setText(u"播放完毕。输入完后按回车键评分。"_s);
}

// Only the groups heard before the break are scored.
void Form10::soundInterrupted()
{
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
         std::initializer_list<QWidget*>{m_Combo1, m_Spin1, m_Spin2, m_Spin3, m_Spin4}) {
        setting->setEnabled(idle);
    }
    const QString caption = idle ? u"开始"_s : u"结束"_s;
    m_Command1->setText(caption);
    m_Command1->setAccessibleName(caption);
    m_T1->setReadOnly(idle);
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
