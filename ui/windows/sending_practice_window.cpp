/*
 * Lets the learner send Morse and reads it back as it is sent. Keys and mouse buttons on the key
 * area go to `m_hand`, which turns them into timed key edges in `m_edges` and reports when the
 * tone should sound. In microphone mode, heard sound or a WAV file is decoded into the same edges.
 * Each `refresh` reads all edges up to now through `m_reader`, shows only the changed text, hands
 * finished words to a running echo drill, and analyses the fist once the key has rested for a
 * pause. It then asks the clock to wake it again. The sidetone and microphone live only while the
 * window shows.
 */
#include "ui/windows/sending_practice_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QSpinBox>
#include <QStringList>

#include "codec/morse_timing.h"
#include "keyer/fist_analysis.h"
#include "practice/koch.h"
#include "record/practice_results.h"
#include "sound/wav_reader.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/practice/sound_strip.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/length_histogram.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// The default keyer speed. It is both the spin box's first value and the speed given to `m_hand`
// in the constructor, so the two start out matching.
constexpr int kDefaultKeyerWpm = 15;
// The number of prompts in one echo drill.
constexpr int kEchoItems = 10;
// How often the live text is brought up to date while a letter may be ending.
constexpr double kRefreshMs = 40;
// Used only when the translation window (Form2) does not exist; otherwise its volume percent is
// divided by `kPercent`, so 80 becomes 0.8.
constexpr double kDefaultVolume = 0.8;
constexpr double kPercent = 100;

QString fromUtf16(const std::u16string& text) { return QString::fromStdU16String(text); }

// A WAV file of one's sending is read 20 ms of sound at a time.
constexpr double kFileBlockSeconds = 0.02;
// A recording of one's own sending is read at once, while the window waits:
// longer ones are refused, so that the window never freezes for long.
constexpr double kLongestFileSeconds = 10 * 60;
// Turns sample positions into milliseconds: sample 22050 at 44100 Hz lies 500 ms after the origin.
constexpr double kMillisPerSecond = 1000;

// Builds a combo box at a twips rectangle converted to pixels, with the default font, the given
// items and an accessible name.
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

} // namespace

// `m_hand` gets the clock and two callbacks: every edge it produces is appended to `m_edges`, and
// every change in its sounding state goes through `setSounding`.
SendingPracticeWindow::SendingPracticeWindow(WindowManager& manager, SidetoneFactory sidetones,
                                             std::unique_ptr<SendingClock> clock,
                                             std::uint64_t seed, MicrophoneFactory microphones)
    : ManagedWindow(manager, WindowId::SendingPractice), m_sidetones(std::move(sidetones)),
      m_clock(std::move(clock)), m_seed(seed), m_microphones(std::move(microphones)),
      m_hand(*m_clock, {.edge = [this](const keyer::KeyEdge& edge) { m_edges.push_back(edge); },
                        .sounding = [this](bool down) { setSounding(down); }})
{
    setUpFrame(u"发报练习"_s, 9600, 8400);

    m_keyTypeLabel = addLabel(this, "Label1", {240, 270, 720, 300}, u"键型："_s);
    m_keyTypeBox = addComboBox(this, "Combo1", {960, 210, 1800, 360},
                               {u"手键"_s, u"自动键 A"_s, u"自动键 B"_s, u"麦克风"_s}, u"键型"_s);
    m_keyTypeBox->setToolTip(u"自动键 A：两个拨片同时按住时点划交替，松开后发完当前的点或划；"
                             u"自动键 B：松开后再多发一个相反的点或划；"
                             u"麦克风：用练习振荡器或电台的侧音对着麦克风发报，"
                             u"或打开自己发报的声音文件"_s);
    m_speedLabel = addLabel(this, "Label2", {2940, 270, 720, 300}, u"速度："_s);
    m_speedBox = new QSpinBox(this);
    m_speedBox->setObjectName(u"Spin1"_s);
    m_speedBox->setGeometry(toPixels({3660, 210, 1320, 360}));
    m_speedBox->setFont(makeFont({}));
    m_speedBox->setRange(codec::kMinimumWpm, codec::kMaximumWpm);
    m_speedBox->setValue(kDefaultKeyerWpm);
    m_speedBox->setSuffix(u" 字/分"_s);
    m_speedBox->setAccessibleName(u"速度"_s);
    m_speedBox->setToolTip(u"自动键发点和划的速度；手键的速度由你自己的手法决定"_s);
    m_swapPaddlesCheck = new QCheckBox(u"左右对调"_s, this);
    m_swapPaddlesCheck->setObjectName(u"Check1"_s);
    m_swapPaddlesCheck->setGeometry(toPixels({5160, 240, 1440, 300}));
    m_swapPaddlesCheck->setFont(makeFont({}));
    m_swapPaddlesCheck->setAccessibleName(u"左右对调"_s);
    m_swapPaddlesCheck->setToolTip(u"对调点和划的拨片：右 Ctrl 和 ] 发点，左 Ctrl 和 [ 发划"_s);
    m_clearButton = addPushButton(this, "Command3", {8100, 180, 1260, 420}, u"清除"_s);
    m_openSoundButton = addPushButton(this, "Command6", {6660, 180, 1380, 420}, u"打开声音文件"_s);
    m_openSoundButton->setToolTip(u"键型为“麦克风”时，打开一个自己发报的 WAV 声音文件，"
                                  u"像用电键发的一样译出、分析和跟发"_s);
    // Stays disabled until the key type becomes 麦克风; the key-type handler below switches it on and
    // off.
    m_openSoundButton->setEnabled(false);

    m_keyPad = addLabel(this, "Key1", {240, 720, 9120, 1320},
                        u"电键\n手键：按住空格键或鼠标左键　　自动键：左 Ctrl 或 [ 为点，右 Ctrl "
                        u"或 ] 为划（也可用鼠标左、右键）"_s);
    setUpKeyArea(m_keyPad);
    m_keyPad->setAccessibleDescription(m_keyPad->text());
    m_sidetoneStatusLabel = addLabel(this, "Label3", {240, 2100, 9120, 300}, {});

    m_readingLabel = addLabel(this, "Label4", {240, 2460, 900, 300}, u"译出："_s);
    m_copyButton = addPushButton(this, "Command1", {6420, 2400, 1080, 360}, u"复制"_s);
    m_sendToTranslationButton =
        addPushButton(this, "Command2", {7620, 2400, 1740, 360}, u"送到翻译界面"_s);
    m_readingBox = addTextBox(this, "T1", {240, 2790, 9120, 780}, {}, {.points = 12}, u"译出"_s,
                              Editing::ReadOnly);
    m_fistLabel = addLabel(this, "Label5", {240, 3690, 1500, 300}, u"手法分析："_s);
    m_fistBox =
        addTextBox(this, "T2", {240, 3990, 5520, 2280}, {}, {}, u"手法分析"_s, Editing::ReadOnly);
    m_fistBox->setPlaceholderText(u"停顿两秒后在这里显示速度、划点比和各种长度"_s);
    m_lengthHistogram = new LengthHistogram(this);
    m_lengthHistogram->setObjectName(u"Histogram1"_s);
    m_lengthHistogram->setGeometry(toPixels({5880, 3990, 3480, 2280}));

    m_drillLabel = addLabel(this, "Label6", {240, 6420, 720, 300}, u"跟发："_s);
    m_drillKindBox = addComboBox(this, "Combo2", {960, 6360, 1800, 360},
                                 {u"课程字符"_s, u"常用词"_s, u"呼号"_s}, u"跟发内容"_s);
    // One entry per lesson with its character count. The drill later takes the box index plus one
    // as the lesson number.
    QStringList lessons;
    for (int lesson = practice::kFirstLesson; lesson <= practice::kLessonCount; ++lesson) {
        const std::u32string_view characters = practice::lessonCharacters(lesson);
        lessons.append(u"第 %1 课（%2 个字符）"_s.arg(lesson).arg(characters.size()));
    }
    m_drillLessonBox = addComboBox(this, "Combo3", {2880, 6360, 2400, 360}, lessons, u"课程"_s);
    m_drillLessonBox->setToolTip(u"“课程字符”按 Koch 顺序出题，第 n 课用前 n + 1 个字符"_s);
    m_drillStartButton = addPushButton(this, "Command4", {5400, 6330, 1260, 420}, u"开始跟发"_s);
    m_drillPromptLabel = addLabel(this, "Label7", {240, 6840, 9120, 360}, {}, {.points = 14.25});
    m_drillResultLabel = addLabel(this, "Label8", {240, 7260, 7740, 540}, {});
    m_backButton = addPushButton(this, "Command5", {8100, 7860, 1260, 420}, u"返回"_s);

    m_keyTypeLabel->setBuddy(m_keyTypeBox);
    m_speedLabel->setBuddy(m_speedBox);
    m_drillLabel->setBuddy(m_drillKindBox);
    // The key type starts at 手键 (index 0), and the change handler only runs on a change, so the
    // speed box has to be disabled by hand here.
    m_speedBox->setEnabled(false);

    // The key area's key and mouse events are caught in `eventFilter` rather than by subclassing
    // the label.
    m_keyPad->installEventFilter(this);
    // The speed box applies only to the iambic keys and the file button only to the microphone.
    // The hand then follows the new kind, the microphone starts or stops, and the focus goes back
    // to the key area so that keys reach it.
    connect(m_keyTypeBox, &QComboBox::currentIndexChanged, this, [this] {
        const KeyKind kind = keyKind();
        m_speedBox->setEnabled(kind == KeyKind::IambicA || kind == KeyKind::IambicB);
        m_openSoundButton->setEnabled(kind == KeyKind::Microphone);
        followKeyKind();
        followMicrophone();
        m_keyPad->setFocus();
    });
    connect(m_openSoundButton, &QPushButton::clicked, this, &SendingPracticeWindow::openSoundFile);
    // The spin box's `setValue` ran before the connection below existed, so the hand's speed is
    // set directly once.
    m_hand.setWpm(kDefaultKeyerWpm);
    connect(m_speedBox, &QSpinBox::valueChanged, this, [this](int wpm) { m_hand.setWpm(wpm); });
    connect(m_swapPaddlesCheck, &QCheckBox::toggled, this, [this](bool swapped) {
        m_hand.setSwapped(swapped);
        m_keyPad->setFocus();
    });
    connect(m_clearButton, &QPushButton::clicked, this, &SendingPracticeWindow::clearRun);
    copyOnClick(m_copyButton, m_readingBox);
    connect(m_sendToTranslationButton, &QPushButton::clicked, this,
            &SendingPracticeWindow::sendToTranslation);
    connect(m_drillStartButton, &QPushButton::clicked, this,
            &SendingPracticeWindow::startOrEndEcho);
    hideOnClick(m_backButton);

    centreOnScreen();
}

// Cancelling the wake keeps the clock from calling `woke` on a destroyed window; the microphone
// and sidetone are stopped before their owners go.
SendingPracticeWindow::~SendingPracticeWindow()
{
    if (m_microphone) {
        m_microphone->stop();
    }
    m_clock->cancelWake();
    if (m_sidetone) {
        m_sidetone->close();
    }
}

SendingPracticeWindow::KeyKind SendingPracticeWindow::keyKind() const
{
    switch (m_keyTypeBox->currentIndex()) {
    case 1:
        return KeyKind::IambicA;
    case 2:
        return KeyKind::IambicB;
    case 3:
        return KeyKind::Microphone;
    default:
        return KeyKind::Straight;
    }
}

// Only key-area events are handled. A key event is swallowed only when the hand used it, and mouse
// events always take `mouseEvent`'s answer.
bool SendingPracticeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyPad) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (keyEvent(event)) {
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return mouseEvent(event);
        case QEvent::FocusOut:
            // A key released while the area had no focus would never come back up.
            releaseKeys();
            break;
        default:
            break;
        }
    }
    return ManagedWindow::eventFilter(watched, event);
}

// In microphone mode the key being judged is the one the microphone hears, so keyboard events pass
// on untouched. Otherwise `m_hand` decides whether the key is one of its keys.
bool SendingPracticeWindow::keyEvent(QEvent* event)
{
    if (keyKind() == KeyKind::Microphone) {
        return false; // the key is the one the microphone hears
    }
    if (!m_hand.key(*static_cast<QKeyEvent*>(event))) {
        return false;
    }
    refresh();
    return true;
}

// Called by the clock at the time `scheduleWake` asked for. The hand is brought up to the present
// before the reading is redone.
void SendingPracticeWindow::woke()
{
    m_hand.advance();
    refresh();
}

// Presses and double clicks both count as presses and pull the focus to the key area, so later
// keyboard keying reaches it. In microphone mode clicks are swallowed without keying.
bool SendingPracticeWindow::mouseEvent(QEvent* event)
{
    const bool pressed = event->type() != QEvent::MouseButtonRelease;
    if (pressed) {
        m_keyPad->setFocus();
    }
    if (keyKind() == KeyKind::Microphone) {
        return true;
    }
    m_hand.mouse(*static_cast<QMouseEvent*>(event));
    refresh();
    return true;
}

// The microphone uses a plain straight key state, so any iambic keying stops when it is chosen.
void SendingPracticeWindow::followKeyKind()
{
    switch (keyKind()) {
    case KeyKind::IambicA:
        m_hand.setKind(HandKey::Kind::IambicA);
        break;
    case KeyKind::IambicB:
        m_hand.setKind(HandKey::Kind::IambicB);
        break;
    case KeyKind::Straight:
    case KeyKind::Microphone:
        m_hand.setKind(HandKey::Kind::Straight);
        break;
    }
    refresh();
}

void SendingPracticeWindow::releaseKeys()
{
    m_hand.releaseKeys();
    refresh();
}

void SendingPracticeWindow::stopKeyer()
{
    m_hand.stopKeyer();
    refresh();
}

// Repeats are ignored, so the key area's light and the sidetone change only on real transitions.
void SendingPracticeWindow::setSounding(bool down)
{
    if (down == m_sounding) {
        return;
    }
    m_sounding = down;
    lightKeyArea(m_keyPad, down);
    // A tone the microphone hears sounds already; a sidetone would only be heard again.
    if (m_sidetone && keyKind() != KeyKind::Microphone) {
        m_sidetone->setKeyDown(down);
    }
}

// Opened while the window shows, so that the first element keyed sounds whole.
void SendingPracticeWindow::openSidetone()
{
    // Set first, so that `showEvent` tries only once per showing even when opening fails.
    // `hideEvent` clears the flag again.
    m_sidetoneTried = true;
    double toneHz = codec::kDefaultToneHz;
    double volume = kDefaultVolume;
    if (const auto* translation = manager().windowAs<Form2>(WindowId::Form2)) {
        toneHz = translation->soundSettings().toneHz;
        volume = translation->soundSettings().volumePercent / kPercent;
    }
    // An empty factory, or one that yields nothing, leads to the "没有声音输出" message instead.
    m_sidetone = m_sidetones ? m_sidetones() : nullptr;
    Sidetone* opened = m_sidetone.get();
    // The callback covers a failure after opening. It reports the failure, then drops the sidetone
    // through a queued call, because resetting it inside its own callback would destroy an object
    // that is still running. Comparing with `opened` stops a later sidetone from being dropped by
    // an earlier one's message.
    const QString problem = m_sidetone
                                ? m_sidetone->open(toneHz, volume,
                                                   [this, opened](const QString& message) {
                                                       sidetoneCannotSound(message);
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
                                : u"没有声音输出"_s;
    // A non-empty string from `open` means it failed; the sidetone is dropped, and the keying goes
    // on silently.
    if (!problem.isEmpty()) {
        m_sidetone.reset();
        sidetoneCannotSound(problem);
    }
}

// Adds a full stop only when the reason has no closing mark: "设备忙" becomes "侧音无法播放：设备忙。电键和译出照常可用。"
void SendingPracticeWindow::sidetoneCannotSound(const QString& problem)
{
    // The reason may end its sentence itself ("……无法播放！").
    const bool ended =
        problem.endsWith(u'。') || problem.endsWith(u'！') || problem.endsWith(u'？');
    m_sidetoneStatusLabel->setText(u"侧音无法播放："_s + problem + (ended ? u""_s : u"。"_s) +
                                   u"电键和译出照常可用。"_s);
}

void SendingPracticeWindow::refresh()
{
    const double now = m_clock->nowMs();
    // The reading never ends before the last edge, even if an edge was stamped later than the
    // clock's now.
    const double readAt = m_edges.empty() ? now : std::max(now, m_edges.back().at);
    const keyer::KeyReading& reading = m_reader.read(m_edges, readAt);
    showReading(fromUtf16(reading.text));

    if (m_drill) {
        const std::u16string& read = reading.text;
        // A word counts only once a space follows it. `m_echoFrom` then moves past that space, so
        // each word reaches the drill once. Example: for "CQ DE" from 0, "CQ" is submitted and
        // `m_echoFrom` becomes 3; "DE" waits for its space.
        const std::size_t start = read.find_first_not_of(u' ', m_echoFrom);
        if (start != std::u16string::npos) {
            const std::size_t end = read.find(u' ', start);
            if (end != std::u16string::npos) {
                m_echoFrom = end + 1;
                echoWord(read.substr(start, end - start));
            }
        }
    }

    // Analysis waits until the key is up and `kPauseMillis` have passed since the last edge. It
    // also needs elements newer than the last analysis, so each pause analyses once.
    const bool keyUp = !m_edges.empty() && !m_edges.back().down;
    if (keyUp && readAt - m_edges.back().at >= keyer::kPauseMillis &&
        reading.elements.size() > m_analysedElements) {
        analyse();
    }
    scheduleWake();
}

// Example: shown "CQ T" and new "CQ N" share "CQ ", so `from` is 3 and only the "T" is replaced by
// "N".
void SendingPracticeWindow::showReading(const QString& text)
{
    // Only what changed goes in: the box announces every change to assistive
    // technology, which would otherwise read the whole run again with every
    // letter. Mostly a letter or a space is added; when a finished letter is
    // read anew, the text changes from there on.
    const QString shown = m_readingBox->text();
    if (shown == text) {
        return;
    }
    const auto same = std::mismatch(shown.cbegin(), shown.cend(), text.cbegin(), text.cend());
    const qsizetype from = same.first - shown.cbegin();
    m_readingBox->replaceTextRange(from, shown.size(), text.sliced(from));
}

// The wake is the hand's next change, if any. While the key is up and the pause is still to come,
// it is also at most 40 ms away, but never after the pause ends. With now at 1000 and `pauseAt` at
// 1030, the wake is at 1030. With no reason to wake, any pending wake is cancelled.
void SendingPracticeWindow::scheduleWake()
{
    const double now = m_clock->nowMs();
    std::optional<double> wake = m_hand.nextChangeAt();
    if (!m_edges.empty() && !m_edges.back().down) {
        const double pauseAt = m_edges.back().at + keyer::kPauseMillis;
        if (now < pauseAt) {
            const double next = std::min(now + kRefreshMs, pauseAt);
            wake = wake ? std::min(*wake, next) : next;
        }
    }
    if (wake) {
        m_clock->wakeAt(*wake, [this] { woke(); });
    } else {
        m_clock->cancelWake();
    }
}

// The whole run is always reported and drawn, with the histogram scaled by the whole run's unit.
// When a stretch since the last pause exists, that stretch is reported first, and only it goes to
// the practice log. Example: at the first pause with 30 elements, `m_stretchStart` is 0, so the
// whole run is reported and logged, and the stretch then starts at 31.
void SendingPracticeWindow::analyse()
{
    const std::span<const keyer::KeyElement> all(m_reader.reading().elements);
    const keyer::FistAnalysis whole = keyer::analyseFist(all);
    QString report;
    if (m_stretchStart > 0 && m_stretchStart < all.size()) {
        report = u"这一段：\n"_s +
                 fromUtf16(keyer::fistReport(keyer::analyseFist(all.subspan(m_stretchStart)))) +
                 u"\n\n全部：\n"_s;
    }
    report += fromUtf16(keyer::fistReport(whole));
    m_fistBox->setText(report);
    m_lengthHistogram->setHistogram(keyer::histogramOf(all, whole.unit));
    const std::size_t from = m_stretchStart < all.size() ? m_stretchStart : 0;
    practiceLog(manager()).report(record::fistPractice(keyer::analyseFist(all.subspan(from))));
    m_analysedElements = all.size();
    m_stretchStart = all.size() + 1; // after the pause that is now going on
}

void SendingPracticeWindow::clearRun()
{
    // When `reset` returns true, the sounding state is also turned off so the light and sidetone
    // do not stay on.
    if (m_hand.reset()) {
        setSounding(false);
    }
    m_edges.clear();
    // Everything read before is forgotten. The echo position returns to 0 to match the empty
    // reading.
    m_reader = keyer::KeyReader();
    m_analysedElements = 0;
    m_stretchStart = 0;
    m_echoFrom = 0;
    m_readingBox->setText({});
    m_fistBox->setText({});
    m_lengthHistogram->setHistogram({});
    m_clock->cancelWake();
    m_keyPad->setFocus();
}

void SendingPracticeWindow::sendToTranslation()
{
    Form2::showWithPlainText(manager(), m_readingBox->text().trimmed());
}

// Toggles the drill. Ending shows the score and logs the drill only if at least one character was
// prompted.
void SendingPracticeWindow::startOrEndEcho()
{
    if (m_drill) {
        m_drillPromptLabel->setText(u"跟发已结束。"_s + fromUtf16(m_drill->scoreText()));
        if (m_drill->promptedCharacters() > 0) {
            practiceLog(manager()).report(record::echoPractice(*m_drill));
        }
        m_drill.reset();
        m_drillStartButton->setText(u"开始跟发"_s);
        m_drillStartButton->setAccessibleName(u"开始跟发"_s);
        m_keyPad->setFocus();
        return;
    }
    const auto kind = static_cast<keyer::PromptKind>(m_drillKindBox->currentIndex());
    m_drill =
        std::make_unique<keyer::EchoDrill>(kind, m_drillLessonBox->currentIndex() + 1, kEchoItems,
                                           m_seed + static_cast<std::uint64_t>(m_drillCount));
    ++m_drillCount;
    // Starts after the text already read, so words keyed before the drill are not taken as
    // answers.
    m_echoFrom = m_reader.reading().text.size();
    m_drillResultLabel->clear();
    m_drillStartButton->setText(u"结束跟发"_s);
    m_drillStartButton->setAccessibleName(u"结束跟发"_s);
    showPrompt();
    m_keyPad->setFocus();
}

// The number shown is the answered count plus one: after 3 answers it reads "第 4/10 题".
void SendingPracticeWindow::showPrompt()
{
    m_drillPromptLabel->setText(u"第 %1/%2 题，请发：%3"_s.arg(m_drill->items().size() + 1)
                                    .arg(m_drill->itemCount())
                                    .arg(fromUtf16(m_drill->prompt())));
}

// Marks each prompted character right or wrong by position, using `item.right` alongside
// `item.prompt`. A finished drill ends through `startOrEndEcho`, which also logs it.
void SendingPracticeWindow::echoWord(const std::u16string& keyed)
{
    const keyer::EchoItem& item = m_drill->submit(keyed);
    QStringList marks;
    for (std::size_t i = 0; i < item.prompt.size(); ++i) {
        marks.append(QString(QChar(item.prompt[i])) + (item.right[i] ? u" 对"_s : u" 错"_s));
    }
    m_drillResultLabel->setText(u"上一题 %1，发出 %2：%3"_s.arg(
        fromUtf16(item.prompt), fromUtf16(item.keyed), marks.join(u"，"_s)));
    if (m_drill->finished()) {
        startOrEndEcho();
    } else {
        showPrompt();
    }
}

void SendingPracticeWindow::followMicrophone()
{
    // The microphone runs only while the key type is 麦克风 and the window is visible. Once running,
    // a repeated call changes nothing.
    if (keyKind() != KeyKind::Microphone || !isVisible()) {
        stopMicrophone();
        return;
    }
    if (m_microphone) {
        return;
    }
    m_microphone = m_microphones ? m_microphones() : nullptr;
    if (!m_microphone) {
        m_sidetoneStatusLabel->setText(u"麦克风无法使用：没有声音输入。"_s);
        return;
    }
    // Cleared so that `heard` builds a decoder for the first block's sample rate and fixes its
    // time origin.
    m_heardDecoder.reset();
    m_heardRate = 0;
    // The loss is handled through a queued call. It is ignored when the microphone has already
    // been stopped by then.
    const auto onLost = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                if (m_microphone) {
                    stopMicrophone();
                    m_sidetoneStatusLabel->setText(u"麦克风无法使用："_s + message);
                }
            },
            Qt::QueuedConnection);
    };
    const QString error = m_microphone->start(
        [this](std::span<const float> mono, int rate) { heard(mono, rate); }, onLost);
    if (!error.isEmpty()) {
        m_microphone.reset();
        m_sidetoneStatusLabel->setText(u"麦克风无法使用："_s + error);
        return;
    }
    m_sidetoneStatusLabel->setText(u"麦克风：对着麦克风发报（练习振荡器或电台的侧音）。"_s);
}

void SendingPracticeWindow::stopMicrophone()
{
    // The decoder is flushed first so the last sounds still become edges. A key still down is then
    // let go at now, so the reading does not keep a held key.
    if (!m_microphone) {
        return;
    }
    m_microphone->stop();
    m_microphone.reset();
    if (m_heardDecoder) {
        m_heardDecoder->finish();
        takeHeardEdges(*m_heardDecoder, m_heardRate, m_heardOriginMs);
        m_heardDecoder.reset();
    }
    if (!m_edges.empty() && m_edges.back().down) {
        m_edges.push_back({std::max(m_clock->nowMs(), m_edges.back().at), false});
    }
    setSounding(false);
    m_sidetoneStatusLabel->clear();
    refresh();
}

void SendingPracticeWindow::heard(std::span<const float> mono, int sampleRate)
{
    // Blocks at a rate the decoder cannot take are dropped.
    if (sampleRate < decoder::kMinSampleRate || sampleRate > decoder::kMaxSampleRate) {
        return;
    }
    // A new rate needs a new decoder. Its origin is the block's start: 882 samples at 44100 Hz put
    // the origin 20 ms before now.
    if (!m_heardDecoder || sampleRate != m_heardRate) {
        // The first sample of this block was heard the block's length ago.
        m_heardDecoder = std::make_unique<decoder::SoundDecoder>(sampleRate);
        m_heardRate = sampleRate;
        m_heardOriginMs = m_clock->nowMs() - static_cast<double>(mono.size()) * kMillisPerSecond /
                                                 static_cast<double>(sampleRate);
    }
    m_heardDecoder->feed(mono);
    takeHeardEdges(*m_heardDecoder, sampleRate, m_heardOriginMs);
    refresh();
}

// Edges that repeat the run's current state are skipped. Each edge's time is origin + sample ×
// 1000 / rate, raised to the last edge's time so times never run backwards.
void SendingPracticeWindow::takeHeardEdges(decoder::SoundDecoder& decoder, int sampleRate,
                                           double originMs)
{
    for (const decoder::KeyEdge& edge : decoder.takeKeyEdges()) {
        const bool lastDown = !m_edges.empty() && m_edges.back().down;
        if (edge.down == lastDown) {
            continue; // the run already stands so (a key let go on stopping)
        }
        double at = originMs + static_cast<double>(edge.sample) * kMillisPerSecond /
                                   static_cast<double>(sampleRate);
        if (!m_edges.empty()) {
            at = std::max(at, m_edges.back().at);
        }
        m_edges.push_back({at, edge.down});
        setSounding(edge.down);
    }
}

void SendingPracticeWindow::openSoundFile()
{
    const QString path = openFileName(this, {.title = u"打开声音文件"_s,
                                             .proposed = QString(),
                                             .filter = u"WAV 声音文件 (*.wav *.WAV)"_s,
                                             .defaultSuffix = QString(),
                                             .objectName = u"openSoundDialog"_s});
    if (!path.isEmpty()) {
        keyFromFile(path);
    }
    m_keyPad->setFocus();
}

// The whole file is decoded before the run is touched, so a refused or failing file leaves the
// current run as it was.
bool SendingPracticeWindow::keyFromFile(const QString& path)
{
    std::ifstream file(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    if (!file) {
        PromptBox::warning(this, u"无法打开这个文件！"_s);
        return false;
    }
    sound::WavReader reader(file);
    const sound::WavFormat format = reader.format();
    if (reader.problem() != sound::WavProblem::None ||
        format.sampleRate < decoder::kMinSampleRate ||
        format.sampleRate > decoder::kMaxSampleRate) {
        PromptBox::warning(this, u"无法识别这个声音文件！只能识别 PCM 格式的 WAV 声音文件。"_s);
        return false;
    }
    // The limit is in frames: at 8000 Hz it is 4 800 000 frames (ten minutes).
    if (static_cast<double>(format.frames) >
        kLongestFileSeconds * static_cast<double>(format.sampleRate)) {
        PromptBox::warning(this, u"这个声音文件太长了！发报练习只能识别 10 分钟以内的录音。"_s);
        return false;
    }
    const auto rate = static_cast<int>(format.sampleRate);
    decoder::SoundDecoder decoder(rate);
    std::vector<decoder::KeyEdge> heardEdges;
    std::vector<float> samples;
    // 20 ms per read: 882 frames at 44100 Hz.
    const auto blockFrames = static_cast<std::size_t>(rate * kFileBlockSeconds);
    while (reader.read(blockFrames, samples) > 0) {
        decoder.feed(samples);
        for (const decoder::KeyEdge& edge : decoder.takeKeyEdges()) {
            heardEdges.push_back(edge);
        }
    }
    decoder.finish();
    for (const decoder::KeyEdge& edge : decoder.takeKeyEdges()) {
        heardEdges.push_back(edge);
    }
    // The file is the run, its end now.
    stopMicrophone();
    clearRun();
    const double durationMs =
        static_cast<double>(decoder.samplesFed()) * kMillisPerSecond / static_cast<double>(rate);
    // The edges are placed so that the file's end falls at now. A key still down at the end is let
    // go at the end of the file.
    const double originMs = m_clock->nowMs() - durationMs;
    for (const decoder::KeyEdge& edge : heardEdges) {
        if (edge.down == (!m_edges.empty() && m_edges.back().down)) {
            continue;
        }
        m_edges.push_back({originMs + static_cast<double>(edge.sample) * kMillisPerSecond /
                                          static_cast<double>(rate),
                           edge.down});
    }
    if (!m_edges.empty() && m_edges.back().down) {
        m_edges.push_back({std::max(originMs + durationMs, m_edges.back().at), false});
    }
    // The microphone was stopped above; it restarts here if the key type is still 麦克风 and the
    // window shows.
    followMicrophone();
    refresh();
    return true;
}

// The sidetone is tried once per showing, because `hideEvent` clears `m_sidetoneTried`.
void SendingPracticeWindow::showEvent(QShowEvent* event)
{
    ManagedWindow::showEvent(event);
    if (!m_sidetoneTried) {
        openSidetone();
    }
    followMicrophone();
    m_keyPad->setFocus();
    refresh(); // a pause may have ended while the window was hidden
}

void SendingPracticeWindow::hideEvent(QHideEvent* event)
{
    // Only a hide the program asks for (not a spontaneous one, such as minimising) stops the
    // microphone, keys, keyer, wake and sidetone. The sidetone may then open again on the next
    // show.
    if (!event->spontaneous()) {
        stopMicrophone();
        releaseKeys();
        stopKeyer();
        m_clock->cancelWake();
        if (m_sidetone) {
            m_sidetone->close();
            m_sidetone.reset();
        }
        m_sidetoneTried = false;
        m_sounding = false;
    }
    ManagedWindow::hideEvent(event);
}

// Each window gets a fresh random 64-bit seed for its drills.
ManagedWindow* makeSendingPracticeWindow(WindowManager& manager)
{
    return new SendingPracticeWindow(manager, makeProgramSidetone, makeProgramClock(),
                                     QRandomGenerator::global()->generate64(),
                                     [] { return makeProgramMicrophone(); });
}

} // namespace tinkvell::ui
