// The listening-practice window with a stand-in player: starting, typing,
// ending with Enter or "结束", the score, the lesson moving on at 90 %, no
// sound device, hide and title-bar close, and the keyboard.

#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "practice/callsigns.h"
#include "practice/code_groups.h"
#include "practice/copy_content.h"
#include "practice/drawing.h"
#include "practice/koch.h"
#include "practice/prosigns.h"
#include "practice/recognition.h"
#include "practice/timing.h"
#include "record/learner_record.h"
#include "record/practice_results.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/audio/sound_engine.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/practice/practice_player.h"
#include "ui/widgets/result_chart.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/listening_practice_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

namespace {

// Records what it is asked to play; the test says how far the sound has got and when it ends.
class FakePlayer final : public PracticePlayer {
public:
    // Returns false without recording anything when the player has no device, so a refused start
    // leaves `played` unchanged. That is how `start()` and the tests tell a refusal from a session
    // that began. An accepted sound is appended, and its last entry is always the current sound.
    bool play(const PracticeSound& sound) override
    {
        if (!hasDevice) {
            return false;
        }
        played.append(sound);
        playing = true;
        return true;
    }
    void stop() override
    {
        // Counts only stops of a sound that is still playing. A stop sent to an idle player, for
        // example after `finish()` or a second stop, adds nothing. Tests that expect `stops == 1`
        // therefore prove that the window stopped the live sound exactly once.
        stops += playing ? 1 : 0;
        playing = false;
    }
    [[nodiscard]] double position() const override { return seconds; }

    // The whole text has sounded.
    void finish()
    {
        playing = false;
        // A position far past any text, so `groupsBegun` counts every group of the sound as begun
        // once it has finished.
        seconds = 1e9;
        // `playing` is cleared before the signal is emitted, so a handler that checks the player
        // already sees it idle.
        emit finished();
    }

    // The sound has begun.
    void begin() { emit started(); }

    // The sound could not start after all.
    void failLate()
    {
        playing = false;
        // Emits only `failed`, with no position change. The window has to treat this like a
        // refusal of the start, even though `play` returned true earlier.
        emit failed();
    }

    // The sound broke off `at` seconds in.
    void breakOff(double at)
    {
        playing = false;
        // The position is set before `interrupted` is emitted, so a window that reads `position()`
        // in its handler scores only the groups begun before `at`.
        seconds = at;
        emit interrupted();
    }

    // Copied from the test's `m_hasDevice` when the factory builds the window, so tests must set
    // it before `show()`.
    bool hasDevice = true;
    bool playing = false;
    double seconds = 0;
    int stops = 0;
    // Every sound accepted, in order; tests compare its size before and after an action to count
    // how many sounds the window started.
    QList<PracticeSound> played;
};

// The groups of a played text.
QStringList groupsOf(const PracticeSound& sound) { return sound.text.split(u' '); }

// A played text as the learner reads and types it: a prosign as it is written ("<SK>").
QString written(const QString& played)
{
    // Goes through UTF-32 for `shownText`, which writes a prosign's single signal character in its
    // bracketed form. The result comes back as UTF-16, which is what the window's answer box
    // compares against.
    return QString::fromStdU16String(tinkvell::practice::shownText(played.toStdU32String()));
}

// Converts Qt strings to the UTF-32 groups that the practice library's timing and drawing
// functions take, such as `sessionSeconds` and `groupsPerMinute`.
std::vector<std::u32string> wideGroups(const QStringList& groups)
{
    std::vector<std::u32string> wide;
    for (const QString& group : groups) {
        wide.emplace_back(group.toStdU32String());
    }
    return wide;
}

// The first `count` groups with the first character of `wrong` of them (from
// the start) replaced by another character of lesson 1.
QString answerWithSlips(const QStringList& groups, int count, int wrong)
{
    // Requires `wrong <= count` and `count <= groups.size()`, because the loop indexes `typed[i]`
    // directly.
    QStringList typed = groups.mid(0, count);
    for (int i = 0; i < wrong; ++i) {
        // Swaps k and m, the two characters of lesson 1, so each slip is a real lesson character
        // and costs exactly one character. For example, with groups "kmmkk mkkmk", count 2 and
        // wrong 1, the result is "mmmkk mkkmk", which is 9 of 10 right.
        typed[i][0] = typed[i][0] == u'k' ? u'm' : u'k';
    }
    return typed.join(u' ');
}

// Takes every clip, and a moment later finds that it cannot play: a sound
// server that did not answer in time.
class LateFailingSoundPlayer final : public QObject, public SoundPlayer {
public:
    // Accepts every clip and returns an empty failure string, so the caller sees a started sound.
    // The failure is only queued, so `start` returns and the click handler finishes before
    // `End::Failed` reaches the handler.
    QString start(Render /*render*/, std::size_t /*totalSamples*/, int /*sampleRate*/) override
    {
        m_playing = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_playing = false;
                // The finished handler may not have been set when the queued call runs, so it is
                // checked before the call.
                if (m_finished) {
                    m_finished(End::Failed);
                }
            },
            Qt::QueuedConnection);
        return {};
    }
    // This text is what `programPlayerFailingLateWarnsAsAtOnce` expects to find in the log line
    // "the practice window cannot play: …".
    [[nodiscard]] QString failure() const override { return u"no answer in time"_s; }
    void stop() override {}
    [[nodiscard]] bool playing() const override { return m_playing; }
    // Nothing is ever heard or handed over, so a position derived from these counts stays at zero.
    [[nodiscard]] std::size_t heardSamples() const override { return 0; }
    [[nodiscard]] std::size_t handedSamples() const override { return 0; }
    void setFinishedHandler(std::function<void(End)> handler) override
    {
        m_finished = std::move(handler);
    }
    // The started handler is dropped, so this player never reports that its sound began; only the
    // queued failure reaches the window.
    void setStartedHandler(std::function<void()> /*handler*/) override {}

private:
    bool m_playing = false;
    std::function<void(End)> m_finished;
};

} // namespace

// Builds each window through the factory set in `registerTestWindows`. The window gets a
// `FakePlayer` by default, or the program's own player when `m_programPlayer` is set before
// `show()`. Tests drive it through named child controls.
class ListeningPracticeWindowTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void groupsBegunAreReadOnTheSoundsTimeline_data();
    void groupsBegunAreReadOnTheSoundsTimeline();
    void prosignsSoundAsOneCharacter_data();
    void prosignsSoundAsOneCharacter();
    void frameAndControlsStartAsDesigned();
    void controlsDoNotOverlap();
    void effectiveSpeedStaysAtMostTheCharacterSpeed();
    void slowestEffectiveSpeedReachesThePlayer();
    void startPlaysTheLessonsGroups();
    void scoreAndLessonAfterTheGroupsHeard_data();
    void scoreAndLessonAfterTheGroupsHeard();
    void endButtonScoresLikeEnter();
    void afterTheSoundEndsEnterScoresEveryGroup();
    void endingBeforeAnyGroupScoresNothing();
    void brokenOffSoundScoresOnlyTheGroupsHeard();
    void lastLessonStaysAtForty();
    void enterWhileIdleDoesNothing();
    void noSoundDeviceWarnsAndChangesNothing();
    void weakCharactersAreNamed();
    void hideKeepsTheResultCloseDiscardsIt();
    void hidingDuringASessionAbandonsIt();
    void tabReachesEveryControl();
    void soundLastsAsTheSessionIsTimed_data();
    void soundLastsAsTheSessionIsTimed();
    void programPlayerSoundsThroughTheServer_data();
    void programPlayerSoundsThroughTheServer();
    void programPlayerReportsAStalledServer();
    void programPlayerWithoutServerWarns();
    void programPlayerFailingLateWarnsAsAtOnce();
    void stalledServerWarnsWithoutFreezing();
    void aSoundFailingLateEndsAsARefusal_data();
    void aSoundFailingLateEndsAsARefusal();
    void recognitionCountsFromWhenTheSoundBegan();
    void aLaterCallsignFailingLateEndsTheRunWithItsResult();
    void kochRunShowsTheChart();
    void finishedSessionIsReportedForTheRecord();
    void openRecordSetsTheLessonAndTheWeakCharacters();
    void aCourseChoosesTheLessonsCharacters_data();
    void aCourseChoosesTheLessonsCharacters();
    void ownOrderIsCheckedBeforeItCounts();
    void openRecordChoosesItsCourseAndLesson();
    void recognitionStartsFromTheRecordsReactionTimes();
    void recognitionRunsToItsEnd();
    void recognitionTakesASignalTypedAsWritten();
    void recognitionCountsFromTheEndOfTheCharacter_data();
    void recognitionCountsFromTheEndOfTheCharacter();
    void callsignsRunToTheirEnd_data();
    void callsignsRunToTheirEnd();
    void codeGroupsRunToTheirEnd_data();
    void codeGroupsRunToTheirEnd();
    void modesWithoutSoundDeviceWarn();
    void hidingDuringAModeRunAbandonsIt();
    void bandConditionsReachEveryMode();
    void aHugePastedAnswerIsCutAndSaidSo();
    void aSoundBrokenOffEndsOrLimitsTheModesRun();
    void copyingEachContentBothWays_data();
    void copyingEachContentBothWays();
    void copyingATextFile_data();
    void copyingATextFile();
    void copyingABrokenOffContactScoresWhatWasHeard();
    void listeningConditionsReachEveryMode();

private:
    void setUpTestCase() override;
    void registerTestWindows(WindowManager& manager) override;

    // Returns the managed window; `windowAs` yields nullptr if none is registered or it is of
    // another type.
    ListeningPracticeWindow* show();
    // Starts a session; nullptr after failing the test.
    FakePlayer* start(ListeningPracticeWindow* window);
    // Recursive search by object name; nullptr if no child of type `T` has that name, which the
    // tests turn into a failure with `QVERIFY`.
    template <class T>
    T* control(ListeningPracticeWindow* window, const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // A `QPointer`, because the window owns the player through its `unique_ptr`. When the window
    // is deleted, for instance after the title-bar close, this becomes null instead of dangling.
    QPointer<FakePlayer> m_player;
    double m_now = 0; // the window's clock, in seconds
    // Shows the window with a way of practising chosen.
    ListeningPracticeWindow* showMode(int mode);
    // Read only when the factory builds a window, so it affects the next window built, not one
    // already shown.
    bool m_hasDevice = true;
    bool m_programPlayer = false; // the program's own player in place of the stand-in
    // Directory of the private sound server of this run; its `native` socket becomes
    // `PULSE_SERVER` in `setUpTestCase`.
    QString m_serverDir;
    // Set when the run has no sound server at all; server tests skip unless it matches what they
    // need.
    bool m_noServerRun = false;
    bool m_breakRun = false; // the server is this run's own, to be paused
};

void ListeningPracticeWindowTest::setUpTestCase()
{
    installQtTranslation(*qApp);
    // As the translation window's sound test: the private server of the test
    // run, or (in the run without one) a server address that leads nowhere.
    m_noServerRun = qEnvironmentVariableIsSet("TINKVELL_SOUND_NO_SERVER");
    // Only the run that owns its server may pause it. `stalledServerWarnsWithoutFreezing` runs
    // only then, so pausing cannot disturb a server shared with other tests.
    m_breakRun = qEnvironmentVariableIsSet("TINKVELL_SOUND_BREAK");
    m_serverDir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    // `PULSE_SERVER` is pointed at the private server's unix socket only when there is a server
    // directory and this is not the no-server run; otherwise the environment is left as it was.
    if (!m_noServerRun && !m_serverDir.isEmpty()) {
        qputenv("PULSE_SERVER", (u"unix:"_s + m_serverDir + u"/native"_s).toLocal8Bit());
    }
}

void ListeningPracticeWindowTest::registerTestWindows(WindowManager& manager)
{
    // Each registration starts from a device present, the fake player and the clock at 1000 s.
    // Tests change these before `show()` when they need otherwise.
    m_hasDevice = true;
    m_programPlayer = false;
    m_now = 1000;
    manager.registerWindow(WindowId::ListeningPractice,
                           [this](WindowManager& owner) -> ManagedWindow* {
                               // The program's own player is used here; `m_player` is not updated
                               // on this path, so tests of the real player read the window's
                               // `player()` instead.
                               if (m_programPlayer) {
                                   return makeListeningPracticeWindow(owner);
                               }
                               auto player = std::make_unique<FakePlayer>();
                               player->hasDevice = m_hasDevice;
                               // A non-owning pointer kept before ownership moves to the window,
                               // so tests can drive the player the window uses.
                               m_player = player.get();
                               // The seed 2026 decides the window's drawing;
                               // `openRecordSetsTheLessonAndTheWeakCharacters` reproduces the text
                               // with `Pcg32(2026)`. The clock lambda returns `m_now`, so a test
                               // moves time by assigning that field.
                               return new ListeningPracticeWindow(owner, std::move(player), 2026,
                                                                  [this] { return m_now; });
                           });
}

ListeningPracticeWindow* ListeningPracticeWindowTest::show()
{
    m_manager->show(WindowId::ListeningPractice);
    return m_manager->windowAs<ListeningPracticeWindow>(WindowId::ListeningPractice);
}

// Clicks "开始" and returns the fake player only if exactly one new sound was played. It returns
// nullptr if the button or the fake player is missing or the start was refused. A recognition run
// plays nothing on the click, so those tests click directly instead.
FakePlayer* ListeningPracticeWindowTest::start(ListeningPracticeWindow* window)
{
    auto* startButton = control<QPushButton>(window, "Command1");
    if (startButton == nullptr || m_player == nullptr) {
        return nullptr;
    }
    const qsizetype before = m_player->played.size();
    QTest::mouseClick(startButton, Qt::LeftButton);
    // A count of `before + 1` rules out both a refused start and a start that played more than
    // once.
    return m_player->played.size() == before + 1 ? m_player.data() : nullptr;
}

void ListeningPracticeWindowTest::groupsBegunAreReadOnTheSoundsTimeline_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortDigits");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("begun");
    // At 20/20: "paris" with its word gap lasts 3.0 s, "e" 0.48 s.
    const QString paris = u"paris e paris"_s;
    // A group counts as begun only once the position is strictly past its start. At 0.0 none has
    // begun and at exactly 3.0 the second has not.
    QTest::newRow("before the start") << paris << false << -1.0 << 0;
    QTest::newRow("at the start") << paris << false << 0.0 << 0;
    QTest::newRow("first element") << paris << false << 0.001 << 1;
    QTest::newRow("end of the first word gap") << paris << false << 3.0 << 1;
    QTest::newRow("second group") << paris << false << 3.001 << 2;
    QTest::newRow("just before the third") << paris << false << 3.479 << 2;
    // At 20 wpm a unit is 0.06 s. "e" is one dit plus a 7-unit word gap, 8 units or 0.48 s, so the
    // third group starts at 3.0 + 0.48 = 3.48 s, between the two rows.
    QTest::newRow("third group") << paris << false << 3.481 << 3;
    QTest::newRow("long after") << paris << false << 100.0 << 3;
    // Short digits ("1" is ·—): 4 × 5 units, 3 letter gaps and a word gap
    // make 36 units, so the second group begins at 2.16 s, long before the
    // 84 units of four long "1"s.
    QTest::newRow("short digits, second group") << u"1111 2222"_s << true << 2.2 << 2;
    QTest::newRow("long digits, still the first") << u"1111 2222"_s << false << 2.2 << 1;
}

void ListeningPracticeWindowTest::groupsBegunAreReadOnTheSoundsTimeline()
{
    QFETCH(QString, text);
    QFETCH(bool, shortDigits);
    QFETCH(double, seconds);
    QFETCH(int, begun);
    // Fields in order: text, character speed, effective speed, tone in Hz, short digits, and band
    // conditions left at their defaults. Equal speeds mean no stretched gaps.
    const PracticeSound sound{text, 20, 20, 600, shortDigits, {}};
    QCOMPARE(groupsBegun(sound, seconds), static_cast<std::size_t>(begun));
}

void ListeningPracticeWindowTest::prosignsSoundAsOneCharacter_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("SK") << u"<SK>"_s << u"...-.-"_s;
    QTest::newRow("AR") << u"<AR>"_s << u".-.-."_s;
    QTest::newRow("KN") << u"<KN>"_s << u"-.--."_s;
    QTest::newRow("BT") << u"<BT>"_s << u"-...-"_s;
    QTest::newRow("SOS") << u"<SOS>"_s << u"...---..."_s;
}

// On the timeline a prosign is one code: its elements are one unit apart (no letter gap inside),
// with a letter gap before and after it, as a contact of 抄收练习 sends it.
void ListeningPracticeWindowTest::prosignsSoundAsOneCharacter()
{
    QFETCH(QString, written);
    QFETCH(QString, pattern);
    // Maps a written prosign to its single signal character; 0 would mean the text is not a known
    // prosign.
    const char32_t signal = tinkvell::practice::signalCharacter(written.toStdU16String());
    QVERIFY(signal != 0);
    // The text "de e" + signal + "e" puts the signal between two letters with no spaces, so the
    // gaps on both sides must be letter gaps. The word gap after "de" keeps it apart from the "d"
    // and "e" that come first.
    const QString text = u"de e"_s + QString(QChar(static_cast<char16_t>(signal))) + u"e"_s;
    const tinkvell::sound::Timeline timeline = practiceTimeline({text, 20, 20, 600, false, {}});
    // At 20 wpm one unit is 1.2 / 20 = 0.06 s, so a dah is 0.18 s and a letter gap 0.18 s.
    constexpr double kUnit = 1.2 / 20;
    // d, e, then e, the signal's elements, e.
    const qsizetype elements = 3 + 1 + 1 + pattern.size() + 1;
    QCOMPARE(static_cast<qsizetype>(timeline.elements.size()), elements);
    // The silence between the end of the previous element and the start of element `i`; `i` must
    // be at least 1.
    const auto gapBefore = [&](qsizetype i) {
        const tinkvell::sound::SoundedElement& before =
            timeline.elements[static_cast<std::size_t>(i - 1)];
        return timeline.elements[static_cast<std::size_t>(i)].start - before.start -
               before.duration;
    };
    // "d" has three elements and the two "e"s one each, so the signal's first element is at index
    // 5.
    const qsizetype first = 5;
    // `codeStart` is the index in the text of the character an element belongs to. All of the
    // signal's elements must share the index of its single character.
    const std::size_t code = timeline.elements[first].codeStart;
    QCOMPARE(code, static_cast<std::size_t>(text.indexOf(QChar(static_cast<char16_t>(signal)))));
    // A letter gap of 3 units before the signal, not a word gap and not the 1-unit gap inside a
    // character.
    QVERIFY(std::abs(gapBefore(first) - 3 * kUnit) < 1e-9);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const tinkvell::sound::SoundedElement& element =
            timeline.elements[static_cast<std::size_t>(first + i)];
        QCOMPARE(element.codeStart, code);
        // A dah lasts 3 units and a dit 1; for "SK" with pattern "...-.-", element 3 must last
        // 0.18 s.
        QVERIFY2(std::abs(element.duration - (pattern[i] == u'-' ? 3 : 1) * kUnit) < 1e-9,
                 qPrintable(u"element %1"_s.arg(i)));
        if (i > 0) {
            QVERIFY2(std::abs(gapBefore(first + i) - kUnit) < 1e-9,
                     qPrintable(u"gap before element %1"_s.arg(i)));
        }
    }
    // After the signal's last element the following "e" is again a letter gap away, so the signal
    // behaves as one character on both sides.
    QVERIFY(std::abs(gapBefore(first + pattern.size()) - 3 * kUnit) < 1e-9);
}

void ListeningPracticeWindowTest::frameAndControlsStartAsDesigned()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Fixed size with the title 听音练习, and centred on the screen.
    TINKVELL_CHECK(tinkvell::test::verifyFixedFrame(window, u"听音练习"_s, QSize(640, 480)));
    TINKVELL_CHECK(tinkvell::test::verifyCentredOnScreen(window));

    TINKVELL_FIND_CONTROL(QComboBox, lesson, window, "Combo1");
    // The default course has 40 lessons and starts at lesson 1.
    QCOMPARE(lesson->count(), 40);
    QCOMPARE(lesson->currentIndex(), 0);
    QCOMPARE(window->lesson(), 1);
    QCOMPARE(lesson->itemText(0), u"第 1 课（新字符 m）"_s);
    QCOMPARE(lesson->itemText(39), u"第 40 课（新字符 x）"_s);
    TINKVELL_FIND_CONTROL(QLabel, characters, window, "Label2");
    // Lesson n teaches n + 1 characters: lesson 1 has two (k m) and index 13, lesson 14, has
    // fifteen.
    QCOMPARE(characters->text(), u"本课 2 个字符：k m"_s);
    lesson->setCurrentIndex(13);
    QCOMPARE(characters->text(), u"本课 15 个字符：k m u r e s n a p t l w i . j"_s);

    struct Spin {
        const char* name;
        int value;
        int minimum;
        int maximum;
        const char16_t* suffix; // the unit, as the translation window writes it too
    };
    // Each row gives the name, default, minimum, maximum and unit. Spin1 is the character speed,
    // Spin2 the effective speed (its maximum follows Spin1, 20 here), Spin3 the tone and Spin4 the
    // minutes of a session.
    for (const Spin& spin :
         {Spin{"Spin1", 20, 5, 60, u" 字/分"}, Spin{"Spin2", 10, 2, 20, u" 字/分"},
          Spin{"Spin3", 600, 300, 1200, u" 赫兹"}, Spin{"Spin4", 1, 1, 5, u" 分钟"}}) {
        auto* box = control<QSpinBox>(window, spin.name);
        QVERIFY2(box != nullptr, spin.name);
        QCOMPARE(box->value(), spin.value);
        QCOMPARE(box->minimum(), spin.minimum);
        QCOMPARE(box->maximum(), spin.maximum);
        QCOMPARE(box->suffix(), QString::fromUtf16(spin.suffix));
        QVERIFY(!box->accessibleName().isEmpty());
    }
    TINKVELL_FIND_CONTROL(QPushButton, startButton, window, "Command1");
    QCOMPARE(startButton->text(), u"开始"_s);
    TINKVELL_FIND_CONTROL(QPushButton, back, window, "Command2");
    QCOMPARE(back->text(), u"返回"_s);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // Both text boxes are read-only while idle; the answer box opens only once a session starts.
    QVERIFY(answer->isReadOnly());
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    QVERIFY(score->isReadOnly());
    QVERIFY(score->toPlainText().isEmpty());
}

void ListeningPracticeWindowTest::controlsDoNotOverlap()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    QList<QWidget*> controls;
    // Only direct children with object names count as controls, which leaves out the inner parts
    // of compound widgets.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty()) {
            controls.append(child);
        }
    }
    QCOMPARE(controls.size(), 33);
    // The options of one way of practising share the free space of another's; the controls
    // shown together never overlap.
    TINKVELL_FIND_CONTROL(QComboBox, modes, window, "Combo2");
    // Five ways of practising, in the order used by `showMode`: Koch, recognition, callsigns, code
    // groups, copying.
    QCOMPARE(modes->count(), 5);
    for (int mode = 0; mode < modes->count(); ++mode) {
        modes->setCurrentIndex(mode);
        QList<QWidget*> shown;
        for (QWidget* control : controls) {
            // `isVisibleTo(window)` counts a control as shown whether or not the window is on
            // screen yet, and leaves out those hidden for the current mode.
            if (control->isVisibleTo(window)) {
                shown.append(control);
            }
        }
        QCOMPARE(shown.size(), QList<int>({25, 25, 25, 25, 25})[mode]);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Every control shown must lie inside the window and overlap no other shown control;
            // pairs are checked once each.
            QVERIFY2(window->rect().contains(shown[i]->geometry()),
                     qPrintable(shown[i]->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(modes->currentText() + u": "_s + shown[i]->objectName() +
                                    u" and "_s + shown[j]->objectName()));
            }
        }
    }
}

void ListeningPracticeWindowTest::effectiveSpeedStaysAtMostTheCharacterSpeed()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* character = control<QSpinBox>(window, "Spin1");
    auto* effective = control<QSpinBox>(window, "Spin2");
    QVERIFY(character != nullptr && effective != nullptr);
    // Lowering the character speed below the effective speed pulls the effective value down to it
    // and caps its maximum there, so effective never exceeds character.
    character->setValue(8);
    QCOMPARE(effective->value(), 8);
    QCOMPARE(effective->maximum(), 8);
    // Raising the character speed lifts only the maximum; the effective value stays at 8 until it
    // is set to 30.
    character->setValue(40);
    QCOMPARE(effective->maximum(), 40);
    effective->setValue(30);
    QVERIFY(start(window) != nullptr);
    QCOMPARE(m_player->played.back().characterWpm, 40);
    QCOMPARE(m_player->played.back().effectiveWpm, 30);
}

// The Farnsworth gaps stretch down to 2 字/分, below the slowest character speed.
void ListeningPracticeWindowTest::slowestEffectiveSpeedReachesThePlayer()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    auto* character = control<QSpinBox>(window, "Spin1");
    auto* effective = control<QSpinBox>(window, "Spin2");
    QVERIFY(character != nullptr && effective != nullptr);
    character->setValue(5);
    // A value of 1 is clamped to the minimum of 2, which is below the character speed's own
    // minimum of 5.
    effective->setValue(1);
    QCOMPARE(effective->value(), 2);
    QVERIFY(start(window) != nullptr);
    QCOMPARE(m_player->played.back().characterWpm, 5);
    QCOMPARE(m_player->played.back().effectiveWpm, 2);
}

void ListeningPracticeWindowTest::startPlaysTheLessonsGroups()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Index 4 is lesson 5, whose six characters are "kmures"; the tone goes to 750 Hz and the
    // session to 2 minutes.
    control<QComboBox>(window, "Combo1")->setCurrentIndex(4);
    control<QSpinBox>(window, "Spin3")->setValue(750);
    control<QSpinBox>(window, "Spin4")->setValue(2);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);

    const PracticeSound& sound = player->played.back();
    QCOMPARE(sound.characterWpm, 20);
    QCOMPARE(sound.effectiveWpm, 10);
    QCOMPARE(sound.toneHz, 750);
    const QStringList groups = groupsOf(sound);
    const QString lesson5 = u"kmures"_s;
    QSet<QChar> seen;
    for (const QString& group : groups) {
        // Every group is five characters drawn only from the lesson's characters.
        QCOMPARE(group.size(), 5);
        for (const QChar c : group) {
            QVERIFY2(lesson5.contains(c), qPrintable(group));
            seen.insert(c);
        }
    }
    QCOMPARE(seen.size(), 6);
    const double seconds = tinkvell::practice::sessionSeconds(wideGroups(groups), {20, 10});
    // The session is filled up to 120 s without passing it, and more than 110 s shows it is filled
    // nearly to the end. The time is measured with the library's timing at 20/10, the speeds given
    // to the sound.
    QVERIFY2(seconds <= 120.0 && seconds > 110.0, qPrintable(QString::number(seconds)));

    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // Starting moves the focus to the answer box, opens it for typing, turns the button into "结束"
    // and disables every setting of the session.
    QCOMPARE(window->focusWidget(), answer);
    QVERIFY(!answer->isReadOnly());
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);
    for (const char* setting : {"Combo1", "Spin1", "Spin2", "Spin3", "Spin4"}) {
        QVERIFY2(!control<QWidget>(window, setting)->isEnabled(), setting);
    }
}

void ListeningPracticeWindowTest::scoreAndLessonAfterTheGroupsHeard_data()
{
    // The other columns are the characters mistyped, the percentage expected and the lesson after
    // scoring. A lesson passes with at least 90 % over at least 10 groups.
    QTest::addColumn<int>("heard"); // groups begun when the session ends
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("lessonAfter");
    QTest::newRow("10 groups, all right") << 10 << 0 << 100 << 2;
    QTest::newRow("10 groups, 45 of 50") << 10 << 5 << 90 << 2;
    // 44 of 50 is 88 %, below the 90 % needed, so lesson 1 stays.
    QTest::newRow("10 groups, 44 of 50") << 10 << 6 << 88 << 1;
    QTest::newRow("12 groups, 54 of 60") << 12 << 6 << 90 << 2;
    // 53 of 60 is 88.3 %, reported as 88, so lesson 1 stays. 54 of 60 in the row before is exactly
    // 90 and passes.
    QTest::newRow("12 groups, 53 of 60") << 12 << 7 << 88 << 1;
    // 100 % over 9 groups still fails because fewer than 10 groups were heard.
    QTest::newRow("9 groups, all right: too few to pass") << 9 << 0 << 100 << 1;
    QTest::newRow("2 groups, all right: too few to pass") << 2 << 0 << 100 << 1;
    QTest::newRow("1 group, 4 of 5") << 1 << 1 << 80 << 1;
}

void ListeningPracticeWindowTest::scoreAndLessonAfterTheGroupsHeard()
{
    QFETCH(int, heard);
    QFETCH(int, wrong);
    QFETCH(int, percent);
    QFETCH(int, lessonAfter);

    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Three minutes gives more groups than the 12 the largest row needs, which the next check
    // confirms.
    control<QSpinBox>(window, "Spin4")->setValue(3);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const QStringList groups = groupsOf(player->played.back());
    QVERIFY(groups.size() > heard);

    // The sound is just past the start of group number `heard`.
    player->seconds =
        tinkvell::practice::sessionSeconds(wideGroups(groups.mid(0, heard - 1)), {20, 10}) + 0.01;
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // Only the heard groups are typed, with `wrong` of them starting with the other lesson-1
    // character.
    QTest::keyClicks(answer, answerWithSlips(groups, heard, wrong));
    QTest::keyClick(answer, Qt::Key_Return);

    // Return ends the session and stops the live sound exactly once.
    QCOMPARE(player->stops, 1);
    // Return is taken as the end of the answer, not as a new line in the answer box.
    QVERIFY(!answer->toPlainText().contains(u'\n'));
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    const QString report = score->toPlainText();
    QVERIFY2(
        report.startsWith(
            u"正确率：%1 %（抄对 %2 / %3）"_s.arg(percent).arg(5 * heard - wrong).arg(5 * heard)),
        qPrintable(report));
    QVERIFY2(report.contains(u"\n组  发送   抄收\n"_s), qPrintable(report));
    for (int i = 0; i < heard; ++i) {
        // Each begun group is listed with its number padded to three places and the group sent.
        QVERIFY2(report.contains(u"%1  %2  "_s.arg(i + 1, 3).arg(groups[i])), qPrintable(report));
    }
    // The group after the last begun one is not listed, although the sound held more groups.
    QVERIFY2(!report.contains(u"%1  %2  "_s.arg(heard + 1, 3).arg(groups[heard])),
             qPrintable(report));
    QCOMPARE(window->lesson(), lessonAfter);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    // Only a pass opens lesson 2 in the status line.
    QCOMPARE(status->text().contains(u"第 2 课已开放"_s), lessonAfter == 2);
    // The note that too few groups were heard appears only when the percentage alone would pass.
    QCOMPARE(status->text().contains(u"只听了 %1 组（至少 10 组才能过关）"_s.arg(heard)),
             percent >= 90 && heard < 10);
    // After scoring the window is idle again: the button reads "开始" and the answer box is
    // read-only.
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(answer->isReadOnly());
}

void ListeningPracticeWindowTest::endButtonScoresLikeEnter()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const QStringList groups = groupsOf(player->played.back());
    // Just past the start, so exactly one group counts as begun.
    player->seconds = 0.01; // the first group has begun
    QTest::keyClicks(control<QPlainTextEdit>(window, "T1"), groups.front());
    // Clicking "结束" takes the same path as Return: one stop, the score and the lesson decision.
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    QCOMPARE(player->stops, 1);
    QVERIFY(control<QPlainTextEdit>(window, "T2")
                ->toPlainText()
                .startsWith(u"正确率：100 %（抄对 5 / 5）"_s));
    // One group heard is too few to pass the lesson.
    QCOMPARE(window->lesson(), 1);
    QCOMPARE(control<QLabel>(window, "Label7")->text(),
             u"正确率 100 %，但只听了 1 组（至少 10 组才能过关）：请继续练习第 1 课。"_s);
}

void ListeningPracticeWindowTest::afterTheSoundEndsEnterScoresEveryGroup()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Two minutes gives well over the 10 groups a pass needs.
    control<QSpinBox>(window, "Spin4")->setValue(2); // enough groups to pass
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const QStringList groups = groupsOf(player->played.back());
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::keyClicks(answer, groups.mid(0, groups.size() - 1).join(u' '));
    // The sound ending does not end the session; the learner may still type.
    player->finish();

    // The last group can still be typed after the sound has ended.
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);
    QVERIFY(control<QPlainTextEdit>(window, "T2")->toPlainText().isEmpty());
    QTest::keyClicks(answer, u" "_s + groups.back());
    // The keypad Enter key ends the answer as Return does.
    QTest::keyClick(answer, Qt::Key_Enter);
    // Every group counts after `finish()`, whose position is past the whole sound.
    const int characters = static_cast<int>(groups.size()) * 5;
    QVERIFY(control<QPlainTextEdit>(window, "T2")
                ->toPlainText()
                .startsWith(u"正确率：100 %（抄对 %1 / %1）"_s.arg(characters)));
    QCOMPARE(window->lesson(), 2);
}

// The sound breaks off in the third group (a sound server suspended or
// killed): the window says so, the sound does not count as finished, and only
// the groups begun before the break are scored, whenever the answer is ended.
void ListeningPracticeWindowTest::brokenOffSoundScoresOnlyTheGroupsHeard()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const PracticeSound& sound = player->played.back();
    const QStringList groups = groupsOf(sound);
    QVERIFY(groups.size() > 3);
    const std::vector<std::u32string> firstTwo = wideGroups(groups.mid(0, 2));
    const tinkvell::practice::Speeds speeds{sound.characterWpm, sound.effectiveWpm};
    // The sound breaks 0.01 s into the third group, so three groups have begun.
    player->breakOff(tinkvell::practice::sessionSeconds(firstTwo, speeds) + 0.01);

    const QString status = control<QLabel>(window, "Label7")->text();
    // The status line reports the break and the number of groups that will be scored.
    QVERIFY2(status.startsWith(u"声音中断了"_s) && status.contains(u"3 组"_s), qPrintable(status));
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // The session stays open after a break so the answer can be completed.
    QVERIFY(!answer->isReadOnly());
    QTest::keyClicks(answer, groups.mid(0, 3).join(u' '));
    QTest::keyClick(answer, Qt::Key_Enter);
    QVERIFY2(control<QPlainTextEdit>(window, "T2")
                 ->toPlainText()
                 .startsWith(u"正确率：100 %（抄对 15 / 15）"_s),
             qPrintable(control<QPlainTextEdit>(window, "T2")->toPlainText()));
}

void ListeningPracticeWindowTest::endingBeforeAnyGroupScoresNothing()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    // The position is still 0, so no group has begun when Return is pressed.
    QTest::keyClick(control<QPlainTextEdit>(window, "T1"), Qt::Key_Return);
    QCOMPARE(player->stops, 1);
    // Nothing begun gives no report at all, not a 0 % one, and the lesson stays as it was.
    QVERIFY(control<QPlainTextEdit>(window, "T2")->toPlainText().isEmpty());
    QCOMPARE(control<QLabel>(window, "Label7")->text(),
             u"练习已结束：还没有发出任何一组，不评分。"_s);
    QCOMPARE(window->lesson(), 1);
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
}

void ListeningPracticeWindowTest::lastLessonStaysAtForty()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Index 39 is lesson 40, the last of the default course.
    control<QComboBox>(window, "Combo1")->setCurrentIndex(39);
    control<QSpinBox>(window, "Spin4")->setValue(2);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // The full sent text typed back is 100 % over two minutes of groups, a pass.
    QTest::keyClicks(answer, player->played.back().text);
    QTest::keyClick(answer, Qt::Key_Return);
    // A pass on the last lesson leaves the lesson at 40 and reports that every lesson is done.
    QCOMPARE(window->lesson(), 40);
    QVERIFY(control<QLabel>(window, "Label7")->text().contains(u"全部 40 课已学完"_s));
}

void ListeningPracticeWindowTest::enterWhileIdleDoesNothing()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    const QString status = control<QLabel>(window, "Label7")->text();
    // Return in the read-only answer box while idle neither types nor scores nor starts.
    QTest::keyClick(answer, Qt::Key_Return);
    QVERIFY(answer->toPlainText().isEmpty());
    QCOMPARE(control<QLabel>(window, "Label7")->text(), status);
    QVERIFY(m_player->played.isEmpty());
}

void ListeningPracticeWindowTest::noSoundDeviceWarnsAndChangesNothing()
{
    // Set before `show()` so the factory gives the new window a player without a device.
    m_hasDevice = false;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    const QString status = control<QLabel>(window, "Label7")->text();

    // Answers the expected message box with Ok and records each box shown, with its text, title
    // and icon.
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    QCOMPARE(responder.texts(), QStringList{noSoundDeviceMessage()});
    QCOMPARE(responder.shown().front().title, u"提示"_s);
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);

    // A refused start leaves the window idle: the button, the answer box, the status line and the
    // settings are as they were.
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(control<QPlainTextEdit>(window, "T1")->isReadOnly());
    QCOMPARE(control<QLabel>(window, "Label7")->text(), status);
    QVERIFY(control<QWidget>(window, "Combo1")->isEnabled());
}

void ListeningPracticeWindowTest::weakCharactersAreNamed()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    // Every "m" typed as "k": m is weak, k is not.
    QString answer = player->played.back().text;
    // Each k sent is still copied as k, so k stays right; only m is named as a character to
    // practise.
    answer.replace(u'm', u'k');
    QTest::keyClicks(control<QPlainTextEdit>(window, "T1"), answer);
    QTest::keyClick(control<QPlainTextEdit>(window, "T1"), Qt::Key_Return);
    QVERIFY2(control<QPlainTextEdit>(window, "T2")->toPlainText().contains(u"\n下次多练：m\n"_s),
             qPrintable(control<QPlainTextEdit>(window, "T2")->toPlainText()));
}

void ListeningPracticeWindowTest::hideKeepsTheResultCloseDiscardsIt()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Two minutes gives enough groups to pass, so hiding can be shown to keep the advanced lesson.
    control<QSpinBox>(window, "Spin4")->setValue(2); // enough groups to pass
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::keyClicks(answer, player->played.back().text);
    QTest::keyClick(answer, Qt::Key_Return);
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    QVERIFY(!report.isEmpty());

    QTest::mouseClick(control<QPushButton>(window, "Command2"), Qt::LeftButton); // "返回"
    // "返回" only hides: showing again gives the same window with its report, answer and lesson.
    QVERIFY(!window->isVisible());
    QCOMPARE(show(), window);
    QCOMPARE(control<QPlainTextEdit>(window, "T2")->toPlainText(), report);
    QCOMPARE(control<QPlainTextEdit>(window, "T1")->toPlainText(), player->played.back().text);
    QCOMPARE(window->lesson(), 2);

    // The title-bar close returns false and the manager drops the window, which is deleted later.
    QVERIFY(!window->close()); // the title-bar close
    QVERIFY(m_manager->window(WindowId::ListeningPractice) == nullptr);
    // Runs the deferred deletion, so the next `show()` builds a new window and `m_player` points
    // at its new fake player.
    tinkvell::test::flushDeletes();
    ListeningPracticeWindow* fresh = show();
    QVERIFY(fresh != nullptr);
    // The new window starts empty at lesson 1, so nothing of the closed window's result survives.
    QVERIFY(control<QPlainTextEdit>(fresh, "T2")->toPlainText().isEmpty());
    QVERIFY(control<QPlainTextEdit>(fresh, "T1")->toPlainText().isEmpty());
    QCOMPARE(fresh->lesson(), 1);
}

void ListeningPracticeWindowTest::hidingDuringASessionAbandonsIt()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    // 30 s into the sound, and groups typed, so there would be something to score.
    player->seconds = 30;
    QTest::keyClicks(control<QPlainTextEdit>(window, "T1"), u"kmkmk"_s);
    // Hiding during a session stops the sound once and abandons the session without scoring it.
    m_manager->hide(WindowId::ListeningPractice);
    QCOMPARE(player->stops, 1);
    QVERIFY(!player->playing);

    show();
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(control<QPlainTextEdit>(window, "T2")->toPlainText().isEmpty());
    // The typed text stays in the answer box after the abandoned session, but the report stays
    // empty and the lesson unchanged.
    QCOMPARE(control<QPlainTextEdit>(window, "T1")->toPlainText(), u"kmkmk"_s);
    QCOMPARE(window->lesson(), 1);
    // A finish from the abandoned sound arriving later must not reopen or score anything.
    player->finish(); // a late end of the sound changes nothing
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
}

void ListeningPracticeWindowTest::tabReachesEveryControl()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    // Keyboard focus only moves inside an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(window));
    control<QWidget>(window, "Combo1")->setFocus();

    // The named control that holds the focus (a spin box's line edit counts as the spin box).
    const auto focused = [window]() -> QString {
        for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
             widget = widget->parentWidget()) {
            if (widget->parentWidget() == window) {
                return widget->objectName();
            }
        }
        return {};
    };
    QStringList order{focused()};
    // Fourteen Tabs from Combo1 must visit every reachable control once and come back to Combo1.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(focused());
    }
    // The own order's box is skipped until 自定顺序 is chosen.
    QCOMPARE(order,
             (QStringList{u"Combo1"_s, u"Spin1"_s, u"Spin2"_s, u"Spin3"_s, u"Spin4"_s,
                          u"Command1"_s, u"T1"_s, u"T2"_s, u"Command2"_s, u"Combo2"_s, u"Combo6"_s,
                          u"Check3"_s, u"Check4"_s, u"Command5"_s, u"Combo1"_s}));

    // Space on the focused "开始" starts; the answer box takes the focus.
    control<QWidget>(window, "Command1")->setFocus();
    // Space presses the focused button as a click would, and the start moves the focus into the
    // answer box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(m_player->played.size(), 1);
    QCOMPARE(focused(), u"T1"_s);
}

void ListeningPracticeWindowTest::soundLastsAsTheSessionIsTimed_data()
{
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("characterWpm");
    QTest::addColumn<int>("effectiveWpm");
    QTest::newRow("lesson 1 at 20/10") << 1 << 20 << 10;
    QTest::newRow("lesson 17 at 25/25") << 17 << 25 << 25;
    QTest::newRow("lesson 40 at 60/5") << 40 << 60 << 5;
    QTest::newRow("lesson 33 at 5/5") << 33 << 5 << 5;
}

// The window counts the groups heard by its own timing; the sound must keep to it.
void ListeningPracticeWindowTest::soundLastsAsTheSessionIsTimed()
{
    QFETCH(int, lesson);
    QFETCH(int, characterWpm);
    QFETCH(int, effectiveWpm);
    // Each row draws with its lesson number as the seed, so the rows differ yet are repeatable.
    tinkvell::practice::Pcg32 random(static_cast<std::uint64_t>(lesson));
    const tinkvell::practice::Speeds speeds{characterWpm, effectiveWpm};
    // One minute of groups, with empty statistics, so no character is weighted.
    const std::vector<std::u32string> groups = tinkvell::practice::drawSession(
        random, {lesson, speeds, 1}, tinkvell::practice::RunStatistics{});
    QStringList texts;
    for (const std::u32string& group : groups) {
        texts.append(QString::fromStdU32String(group));
    }
    // The sound's length must equal the session timing to within a microsecond. The window counts
    // begun groups from that timing and scores against the sound actually heard, so any drift
    // would score groups wrongly. The 60/5 row stretches the gaps most.
    const double sound = practiceSoundSeconds({texts.join(u' '), characterWpm, effectiveWpm, 600});
    const double timed = tinkvell::practice::sessionSeconds(groups, speeds);
    QVERIFY2(qAbs(sound - timed) < 1e-6,
             qPrintable(u"sound %1 s, timed %2 s"_s.arg(sound, 0, 'f', 9).arg(timed, 0, 'f', 9)));
}

void ListeningPracticeWindowTest::programPlayerSoundsThroughTheServer_data()
{
    QTest::addColumn<bool>("onAir");
    QTest::newRow("plain") << false;
    // Streamed block by block with every condition of the air on.
    QTest::newRow("on the air") << true;
}

void ListeningPracticeWindowTest::programPlayerSoundsThroughTheServer()
{
    QFETCH(bool, onAir);
    // Skipped in the no-server run, when no server directory is given, or when a file named
    // `absent` exists in that directory.
    if (m_noServerRun || m_serverDir.isEmpty() || QFile::exists(m_serverDir + u"/absent"_s)) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    // Set before `show()`, so the factory builds the window with the program's own player.
    m_programPlayer = true;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    if (onAir) {
        // The conditions dialog exists as a child of the window whether shown or not. Spin14 is
        // the value that reaches `onAir.qrm.stations` in `listeningConditionsReachEveryMode`.
        auto* dialog = window->findChild<QDialog*>(u"ConditionsDialog"_s);
        QVERIFY(dialog != nullptr);
        dialog->findChild<QSpinBox*>(u"Spin14"_s)->setValue(3);
        for (const char* name : {"Check11", "Check12", "Check13", "Check14"}) {
            dialog->findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(true);
        }
        control<QCheckBox>(window, "Check3")->setChecked(true);
        control<QCheckBox>(window, "Check4")->setChecked(true);
    }
    // At 60/60 a five-character group lasts about a second, so real time reaches the second group
    // quickly.
    control<QSpinBox>(window, "Spin1")->setValue(60);
    control<QSpinBox>(window, "Spin2")->setValue(60);
    // With no answers prepared, any message box shown would fail the test; the check after the
    // click turns that into a readable failure.
    PromptResponder responder({});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);

    // Heard into the second group (a group at 60 wpm lasts about a second).
    QTRY_VERIFY_WITH_TIMEOUT(window->player().position() > 1.5, 10000);
    QTest::keyClick(control<QPlainTextEdit>(window, "T1"), Qt::Key_Return);
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    // Nothing was typed, so the score is 0 %, and the report lists group 2 as begun.
    QVERIFY2(report.startsWith(u"正确率：0 %"_s), qPrintable(report));
    QVERIFY2(report.contains(u"\n  2  "_s), qPrintable(report));
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
}

// The server's sink is suspended two groups into a session: within a few
// seconds the window says the sound was interrupted, and only the groups
// begun before it are scored (the sound is not taken as heard to its end).
void ListeningPracticeWindowTest::programPlayerReportsAStalledServer()
{
    if (m_noServerRun || m_serverDir.isEmpty() || QFile::exists(m_serverDir + u"/absent"_s)) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    m_programPlayer = true;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    control<QSpinBox>(window, "Spin1")->setValue(60);
    control<QSpinBox>(window, "Spin2")->setValue(60);
    PromptResponder responder({});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QTRY_VERIFY_WITH_TIMEOUT(window->player().position() > 1.5, 10000);

    // The break must be logged with a reason; the pattern accepts any text after the colon.
    expectLogged(QRegularExpression(u"the practice sound broke off: .+"_s));
    const auto suspend = [](const QString& on) {
        // `pactl` returns 0 on success; sink `tinkvell_test` is suspended with "1" and resumed
        // with "0".
        return QProcess::execute(u"pactl"_s, {u"suspend-sink"_s, u"tinkvell_test"_s, on});
    };
    // pactl itself may take a while to start on a loaded machine: the bounds
    // below count from the position heard just before it.
    const double atSuspend = window->player().position();
    QCOMPARE(suspend(u"1"_s), 0);
    const bool interrupted = QTest::qWaitFor(
        [&] { return control<QLabel>(window, "Label7")->text().startsWith(u"声音中断了"_s); },
        10000);
    // The sink is resumed before the result is checked, so a failed check does not leave it
    // suspended for the tests that follow.
    QCOMPARE(suspend(u"0"_s), 0);
    QVERIFY2(interrupted, qPrintable(control<QLabel>(window, "Label7")->text()));
    const double heard = window->player().position();
    // The heard position must stop less than 2.5 s after the suspend. A player that kept counting
    // time without sound would pass that bound.
    QVERIFY2(heard > 1.5 && heard < atSuspend + 2.5,
             qPrintable(u"%1 s heard, %2 s at the suspend"_s.arg(heard).arg(atSuspend)));
    QTest::keyClick(control<QPlainTextEdit>(window, "T1"), Qt::Key_Return);
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    QVERIFY2(report.startsWith(u"正确率：0 %"_s), qPrintable(report));
    // The groups of five characters begun by then (a group lasts about a
    // second), not the whole session.
    const qsizetype counted = report.indexOf(u"/ "_s);
    QVERIFY(counted > 0);
    // Reads the total after "/ " up to the closing bracket. For "抄对 0 / 15）" this gives 15.
    const int characters = report.mid(counted + 2).section(u'）', 0, 0).toInt();
    // At least two groups (10 characters) and at most one group beyond the seconds heard. For
    // example, 2.3 s heard allows 5 × (3 + 1) = 20 characters.
    QVERIFY2(characters >= 10 && characters <= 5 * (static_cast<int>(std::ceil(heard)) + 1),
             qPrintable(report));
}

void ListeningPracticeWindowTest::programPlayerWithoutServerWarns()
{
    // Only the run that sets `TINKVELL_SOUND_NO_SERVER` can test the missing server.
    if (!m_noServerRun) {
        QSKIP("runs only as listening_practice_no_server_test (TINKVELL_SOUND_NO_SERVER=1)");
    }
    m_programPlayer = true;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    const QString status = control<QLabel>(window, "Label7")->text();
    // Why it cannot play is logged.
    expectLogged(QRegularExpression(u"the practice window cannot play: .+"_s));
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    // The refusal may arrive after the click returns, so the message is awaited for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(responder.texts(), QStringList{noSoundDeviceMessage()}, 10000);
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QCOMPARE(control<QLabel>(window, "Label7")->text(), status);
    QVERIFY(control<QPlainTextEdit>(window, "T1")->isReadOnly());
}

// The program's player on a sound player that takes the clip and fails a
// moment later: the click returns before the warning, which is the one of a
// session refused at once, and the window is idle again as before.
void ListeningPracticeWindowTest::programPlayerFailingLateWarnsAsAtOnce()
{
    // The program's player gets a `LateFailingSoundPlayer`; the guard restores the default factory
    // when the test leaves, also after a failed check.
    setSoundPlayerFactory([] { return std::make_unique<LateFailingSoundPlayer>(); });
    auto restore = qScopeGuard([] { setSoundPlayerFactory({}); });
    m_programPlayer = true;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    const QString before = status->text();
    expectLogged(QRegularExpression(u"the practice window cannot play: no answer in time"_s));
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    // The click returned with no message shown and the session running, because the failure was
    // only queued.
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);
    // The queued failure brings the same warning as a refusal at once.
    QTRY_COMPARE_WITH_TIMEOUT(responder.texts(), QStringList{noSoundDeviceMessage()}, 10000);
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    // After the late failure the window is back to idle: status line unchanged, answer read-only,
    // mode choice enabled.
    QCOMPARE(status->text(), before);
    QVERIFY(control<QPlainTextEdit>(window, "T1")->isReadOnly());
    QVERIFY(control<QWidget>(window, "Combo2")->isEnabled());
    // Enter while idle scores nothing: the session never began.
    QTest::keyClick(control<QPlainTextEdit>(window, "T1"), Qt::Key_Return);
    // Return after the refusal leaves the status line as it was, since no session began.
    QCOMPARE(status->text(), before);
}

// The sound server stops answering: clicking "开始" returns at once, events
// are handled meanwhile, and the warning comes as for no server; once it
// answers again a session plays.
void ListeningPracticeWindowTest::stalledServerWarnsWithoutFreezing()
{
    // Pausing the server is allowed only in the run with a server of its own.
    if (!m_breakRun) {
        QSKIP("runs only as listening_practice_break_test (TINKVELL_SOUND_BREAK=1, a server of its "
              "own)");
    }
    if (!tinkvell::test::privateServerRuns(m_serverDir)) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    m_programPlayer = true;
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    control<QSpinBox>(window, "Spin1")->setValue(60);
    control<QSpinBox>(window, "Spin2")->setValue(60);
    auto* startButton = control<QPushButton>(window, "Command1");
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    // Starts, waits up to 10 s until 0.2 s has played, then ends the session, expecting no message
    // and an idle window.
    const auto playsAWhile = [&] {
        PromptResponder responder({});
        QTest::mouseClick(startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->player().position() > 0.2, 10000);
        QTest::mouseClick(startButton, Qt::LeftButton);
        QVERIFY(responder.shown().isEmpty());
        QCOMPARE(startButton->text(), u"开始"_s);
    };
    // Connected while the server still answers.
    playsAWhile();
    // A failed check inside the lambda returns only from the lambda, so the test must stop here
    // itself.
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString before = status->text();

    // The guard resumes the server on every early return, so a failed check cannot leave it
    // paused.
    QVERIFY(tinkvell::test::runServerScript(u"pause"_s, m_serverDir));
    auto resume =
        qScopeGuard([this] { (void)tinkvell::test::runServerScript(u"resume"_s, m_serverDir); });
    {
        expectLogged(QRegularExpression(u"the practice window cannot play: .+"_s));
        PromptResponder responder({QMessageBox::Ok});
        QTest::mouseClick(startButton, Qt::LeftButton);
        // The click must return before the warning, so it did not block waiting for the paused
        // server.
        QVERIFY2(responder.shown().isEmpty(), "the click waited for the server");
        bool handledBeforeTheWarning = false;
        // A queued call runs on the next turn of the event loop. It finds no message yet only if
        // events are handled while the window waits for the server.
        QMetaObject::invokeMethod(
            window, [&] { handledBeforeTheWarning = responder.shown().isEmpty(); },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(!responder.shown().isEmpty(), 10000);
        QVERIFY(handledBeforeTheWarning);
        QCOMPARE(responder.texts(), QStringList{noSoundDeviceMessage()});
        QCOMPARE(startButton->text(), u"开始"_s);
        QCOMPARE(status->text(), before);
    }

    // The guard is dismissed so the resume runs once, here, where its success is checked.
    resume.dismiss();
    QVERIFY(tinkvell::test::runServerScript(u"resume"_s, m_serverDir));
    playsAWhile();
}

// Mode indices of Combo2: 0 Koch, 1 recognition, 2 callsigns, 3 code groups, 4 copying.
ListeningPracticeWindow* ListeningPracticeWindowTest::showMode(int mode)
{
    ListeningPracticeWindow* window = show();
    if (window != nullptr) {
        control<QComboBox>(window, "Combo2")->setCurrentIndex(mode);
    }
    return window;
}

void ListeningPracticeWindowTest::kochRunShowsTheChart()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(ResultChart, chart, window, "Chart1");
    // The chart is hidden until a run is scored.
    QVERIFY(!chart->isVisible());
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    // Every "m" typed as "k": m is weak.
    QString answer = player->played.back().text;
    // The counts are taken before the replacement; afterwards the text has no m left.
    const int ms = static_cast<int>(answer.count(u'm'));
    const int ks = static_cast<int>(answer.count(u'k'));
    answer.replace(u'm', u'k');
    TINKVELL_FIND_CONTROL(QPlainTextEdit, typed, window, "T1");
    QTest::keyClicks(typed, answer);
    QTest::keyClick(typed, Qt::Key_Return);

    QVERIFY(chart->isVisible());
    // Bars in character order: k sent `ks` times and all right, m sent `ms` times and never right,
    // and only m flagged.
    QCOMPARE(chart->bars(),
             (std::vector<ChartBar>{{u"k"_s, ks, ks, -1, false}, {u"m"_s, ms, 0, -1, true}}));
    QCOMPARE(chart->accessibleName(), u"结果图"_s);
    // The accessible description says the same counts in words for screen readers.
    QCOMPARE(
        chart->accessibleDescription(),
        u"本次各字符抄对次数。k：%1 次，对 %1 次；m：%2 次，对 0 次（需多练）"_s.arg(ks).arg(ms));
    // The chart sits inside the score box, above its text.
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    QCOMPARE(chart->parentWidget(), score);
    // The chart sits above the viewport inside the score box, and the viewport still shows more
    // than three lines of text.
    QVERIFY(chart->geometry().bottom() < score->viewport()->geometry().top());
    QVERIFY(score->viewport()->height() > 3 * score->fontMetrics().height());

    // The next run starts without it.
    QVERIFY(start(window) != nullptr);
    QVERIFY(!chart->isVisible());
    // A new start hides the chart, and the viewport moves back up to where the chart began.
    QCOMPARE(score->viewport()->geometry().top(), chart->geometry().top());
}

// A scored session goes to the practice log as one Koch practice with its counts.
void ListeningPracticeWindowTest::finishedSessionIsReportedForTheRecord()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    const QString sent = player->played.back().text;
    TINKVELL_FIND_CONTROL(QPlainTextEdit, typed, window, "T1");
    QTest::keyClicks(typed, sent);
    QTest::keyClick(typed, Qt::Key_Return);

    // `unrecorded()` holds the practices not yet written to a record; one scored session adds
    // exactly one.
    const std::vector<tinkvell::record::Practice>& practices = practiceLog(manager()).unrecorded();
    QCOMPARE(practices.size(), 1U);
    const tinkvell::record::Practice& practice = practices.front();
    QVERIFY(practice.mode == tinkvell::record::Mode::Koch);
    QVERIFY(!practice.time.empty());
    QCOMPARE(practice.lesson, 1);
    QCOMPARE(practice.characterWpm, 20);
    QCOMPARE(practice.effectiveWpm, 10);
    // Spaces separate groups and are not counted as characters sent.
    const long long characters = sent.size() - sent.count(u' ');
    QCOMPARE(practice.total, characters);
    QCOMPARE(practice.right, characters);
    // `passed` follows the lesson decision: true exactly when lesson 2 opened.
    QCOMPARE(practice.passed, window->lesson() == 2);
    QCOMPARE(practice.characters.size(), 2U);
    // Characters are listed in order, k before m, each with the number of times it was sent.
    QCOMPARE(practice.characters[0].sent, static_cast<long long>(sent.count(u'k')));
    QCOMPARE(practice.characters[1].sent, static_cast<long long>(sent.count(u'm')));
}

// An open record chooses the lesson it has reached, and its weak characters are drawn more often,
// though this run has seen none of them.
void ListeningPracticeWindowTest::openRecordSetsTheLessonAndTheWeakCharacters()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    tinkvell::record::Course course;
    course.lesson = 3;
    // u was right 10 of 40 times and counts as weak; k was right 40 of 40.
    course.characters[U'u'] = {.character = U'u', .sent = 40, .right = 10};
    course.characters[U'k'] = {.character = U'k', .sent = 40, .right = 40};
    // Setting the course switches the lesson to the record's lesson at once.
    practiceLog(manager()).setCourse(&course);
    QCOMPARE(window->lesson(), 3);

    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    // The same seed 2026 the factory gives the window. An identical draw with the record's
    // statistics shows those statistics are what weighted the session.
    tinkvell::practice::Pcg32 random(2026);
    const tinkvell::practice::RunStatistics statistics = tinkvell::record::courseStatistics(course);
    QVERIFY(statistics.isWeak(U'u'));
    QStringList expected;
    for (const std::u32string& group :
         tinkvell::practice::drawSession(random, {3, {20, 10}, 1}, statistics)) {
        expected.append(QString::fromStdU32String(group));
    }
    QCOMPARE(player->played.back().text, expected.join(u' '));
    // The course is a local variable, so the log must stop pointing at it before the test returns.
    practiceLog(manager()).setCourse(nullptr);
}

void ListeningPracticeWindowTest::aCourseChoosesTheLessonsCharacters_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("lessons");
    QTest::addColumn<QString>("firstLesson");
    QTest::addColumn<QString>("lastItem");
    QTest::newRow("LICW") << 1 << 41 << u"re"_s << u"第 41 课（新字符 0）"_s;
    QTest::newRow("CW Academy") << 2 << 41 << u"te"_s << u"第 41 课（新字符 .）"_s;
    QTest::newRow("Koch") << 0 << 40 << u"km"_s << u"第 40 课（新字符 x）"_s;
}

// A course chosen gives the lesson choice its lessons, and lesson 1 draws only its first two
// characters; the practice goes to the record with its course. The course follows the lessons
// in 单字符速认 too, and keeps out of the other ways' options.
void ListeningPracticeWindowTest::aCourseChoosesTheLessonsCharacters()
{
    QFETCH(int, course);
    QFETCH(int, lessons);
    QFETCH(QString, firstLesson);
    QFETCH(QString, lastItem);
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, courses, window, "Combo6");
    TINKVELL_FIND_CONTROL(QLineEdit, own, window, "T3");
    QCOMPARE(courses->accessibleName(), u"课程顺序"_s);
    QVERIFY(!courses->toolTip().isEmpty());
    QCOMPARE(courses->count(), 4);
    QCOMPARE(courses->itemText(0), u"Koch（默认）"_s);
    QCOMPARE(courses->itemText(3), u"自定顺序"_s);
    QCOMPARE(own->accessibleName(), u"自定顺序"_s);
    QVERIFY(!own->isEnabled());
    // Another course is chosen first so that choosing `course` is a real change. Index 0 is
    // already selected at the start, so choosing it directly would change nothing.
    courses->setCurrentIndex(course == 1 ? 2 : 1); // from another course first
    courses->setCurrentIndex(course);
    // The own-order box is enabled only for 自定顺序.
    QVERIFY(!own->isEnabled());

    TINKVELL_FIND_CONTROL(QComboBox, lesson, window, "Combo1");
    QCOMPARE(lesson->count(), lessons);
    QCOMPARE(window->lesson(), 1);
    QCOMPARE(lesson->itemText(lessons - 1), lastItem);
    // Lesson 1 of each course teaches its first two characters.
    QCOMPARE(control<QLabel>(window, "Label2")->text(),
             u"本课 2 个字符：%1 %2"_s.arg(firstLesson[0]).arg(firstLesson[1]));
    // The slowest effective speed reaches the player with every course.
    control<QSpinBox>(window, "Spin2")->setValue(2);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    QCOMPARE(player->played.back().effectiveWpm, 2);
    QCOMPARE(player->played.back().characterWpm, 20);
    const QString text = player->played.back().text;
    // The text holds both of lesson 1's characters and nothing else but spaces.
    QVERIFY(text.contains(firstLesson[0]) && text.contains(firstLesson[1]));
    for (const QChar c : text) {
        QVERIFY2(c == u' ' || firstLesson.contains(c), qPrintable(text));
    }
    // The course choice is locked during a session and unlocked once it is scored.
    QVERIFY(!courses->isEnabled());
    player->finish();
    TINKVELL_FIND_CONTROL(QPlainTextEdit, typed, window, "T1");
    QTest::keyClicks(typed, text);
    QTest::keyClick(typed, Qt::Key_Return);
    QVERIFY(courses->isEnabled());
    const std::vector<tinkvell::record::Practice>& practices = practiceLog(manager()).unrecorded();
    QCOMPARE(practices.size(), 1U);
    // The default course is recorded with an empty name, every other course with its library name.
    QCOMPARE(practices.front().course, course == 0
                                           ? std::string()
                                           : std::string(tinkvell::practice::courseName(
                                                 static_cast<tinkvell::practice::Course>(course))));
    QCOMPARE(practices.front().characters.size(), 2U);
    QCOMPARE(practices.front().characters[0].character,
             static_cast<char32_t>(firstLesson[0].unicode()));
    QCOMPARE(window->lesson(), practices.front().passed ? 2 : 1);

    // 单字符速认 plays the course's characters; the other ways hide the choice.
    TINKVELL_FIND_CONTROL(QComboBox, modes, window, "Combo2");
    // Recognition (mode 1) shows the course and own-order boxes; copying (mode 4) hides them.
    modes->setCurrentIndex(1);
    QVERIFY(courses->isVisible() && own->isVisible());
    modes->setCurrentIndex(4);
    QVERIFY(!courses->isVisible() && !own->isVisible());
    modes->setCurrentIndex(0);
    QVERIFY(courses->isVisible());
}

// An own order takes effect once checked: one with a repeat is named in a message and the course
// in effect stays; a good one gives its lessons, and its prosigns are one character each.
void ListeningPracticeWindowTest::ownOrderIsCheckedBeforeItCounts()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, courses, window, "Combo6");
    TINKVELL_FIND_CONTROL(QLineEdit, own, window, "T3");
    TINKVELL_FIND_CONTROL(QComboBox, lesson, window, "Combo1");
    // Index 1 gives 41 lessons, the course that is kept when the own order is refused.
    courses->setCurrentIndex(1); // LICW
    QCOMPARE(lesson->count(), 41);

    courses->setCurrentIndex(3);
    QVERIFY(own->isEnabled());
    QCOMPARE(control<QLabel>(window, "Label7")->text(),
             u"在“自定顺序”框里输入自己的字符顺序，按回车确认。"_s);
    // Choosing 自定顺序 alone changes nothing until an order is confirmed with Return.
    QCOMPARE(lesson->count(), 41); // nothing typed yet: LICW's lessons stay
    {
        PromptResponder responder({QMessageBox::Ok});
        // "k" appears twice, so the order is refused with a warning that names it.
        QTest::keyClicks(own, u"kmrk"_s);
        QTest::keyClick(own, Qt::Key_Return);
        QCOMPARE(responder.texts(),
                 QStringList{u"自定顺序里的“k”重复了：每个字符只能出现一次。"_s});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    }
    // After the refusal the previous course is selected again, its lessons stay, and the own-order
    // box is cleared and disabled.
    QCOMPARE(courses->currentIndex(), 1);
    QCOMPARE(lesson->count(), 41);
    QCOMPARE(lesson->itemText(0), u"第 1 课（新字符 e）"_s);
    QVERIFY(own->text().isEmpty());
    QVERIFY(!own->isEnabled());

    // A good order: its lessons, the prosign shown as written and sent as one character.
    courses->setCurrentIndex(3);
    {
        PromptResponder responder({});
        // Letters typed in upper case with spaces and a lower-case prosign are accepted.
        QTest::keyClicks(own, u"E T <sk>"_s);
        QTest::keyClick(own, Qt::Key_Return);
        QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    }
    QCOMPARE(courses->currentIndex(), 3);
    // Stored as "et<SK>": letters lower-cased, spaces dropped, the prosign upper-cased. Three
    // characters make two lessons, since lesson 1 takes two.
    QCOMPARE(own->text(), u"et<SK>"_s);
    QCOMPARE(control<QLabel>(window, "Label7")->text(),
             u"课程已改为自定顺序，共 2 课。选好课程和速度，按“开始”听写。"_s);
    QCOMPARE(lesson->count(), 2);
    QCOMPARE(lesson->itemText(1), u"第 2 课（新字符 <SK>）"_s);
    lesson->setCurrentIndex(1);
    QCOMPARE(control<QLabel>(window, "Label2")->text(), u"本课 3 个字符：e t <SK>"_s);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const char32_t sk = tinkvell::practice::signalCharacter(u"<SK>");
    const QString text = player->played.back().text;
    for (const QChar c : text) {
        // The prosign is played as its one signal character, never as the letters S and K.
        QVERIFY2(c == u' ' || c == u'e' || c == u't' || c.unicode() == sk, qPrintable(text));
    }
    // The learner types the prosign as it is written.
    player->finish();
    QString typed = text;
    // The learner types the prosign in lower case between brackets, which must score as right.
    typed.replace(QChar(static_cast<char16_t>(sk)), u"<sk>"_s);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::keyClicks(answer, typed);
    QTest::keyClick(answer, Qt::Key_Return);
    QVERIFY2(control<QLabel>(window, "Label7")->text().startsWith(u"正确率 100 %"_s),
             qPrintable(control<QLabel>(window, "Label7")->text()));
    const tinkvell::record::Practice& practice = practiceLog(manager()).unrecorded().back();
    // The record keeps the course as "own" together with its order, so the order can be restored
    // later.
    QCOMPARE(practice.course, std::string("own"));
    QCOMPARE(practice.order, std::string("et<SK>"));
    QCOMPARE(practice.lesson, 2);
}

// An open record chooses its course (its own order too) and the lesson reached in it; choosing
// another course goes on from the lesson the record keeps for that one.
void ListeningPracticeWindowTest::openRecordChoosesItsCourseAndLesson()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, courses, window, "Combo6");
    TINKVELL_FIND_CONTROL(QLineEdit, own, window, "T3");
    tinkvell::record::Course course;
    course.name = "own";
    course.order = "kmrs<AR>";
    course.lesson = 3;
    // The record also keeps the lesson reached in another course, by that course's name.
    course.lessons = {{"licw", 7}};
    practiceLog(manager()).setCourse(&course);
    QCOMPARE(courses->currentIndex(), 3);
    QCOMPARE(own->text(), u"kmrs<AR>"_s);
    QCOMPARE(window->lesson(), 3);
    // Five characters: k, m, r, s and the prosign as one.
    QCOMPARE(window->courseCharacters().size(), 5U);
    QCOMPARE(control<QLabel>(window, "Label2")->text(), u"本课 4 个字符：k m r s"_s);
    courses->setCurrentIndex(1);
    // Switching to the course the record names goes on from its lesson 7.
    QCOMPARE(window->lesson(), 7);
    courses->setCurrentIndex(2);
    // A course the record holds no lesson for starts at lesson 1.
    QCOMPARE(window->lesson(), 1);
    courses->setCurrentIndex(3);
    QCOMPARE(window->lesson(), 3);

    tinkvell::record::Course licw;
    licw.name = "licw";
    licw.lesson = 12;
    // A record whose course is a named one selects that course and its lesson.
    practiceLog(manager()).setCourse(&licw);
    QCOMPARE(courses->currentIndex(), 1);
    QCOMPARE(window->lesson(), 12);
    practiceLog(manager()).setCourse(nullptr);
}

// With a record open, a character recognised quickly before starts easy, one never timed at 100.
void ListeningPracticeWindowTest::recognitionStartsFromTheRecordsReactionTimes()
{
    ListeningPracticeWindow* window = showMode(1);
    QVERIFY(window != nullptr);
    tinkvell::record::Course course;
    course.characters[U'k'] = {
        .character = U'k', .sent = 4, .right = 4, .reactions = 4, .reactionSeconds = 0.3};
    practiceLog(manager()).setCourse(&course);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    // Each typing prompt shows its character last in the status line; it is answered 0.3 s later.
    for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
        m_now += 0.3;
        QTest::keyClick(answer, status->text().back().toLower().toLatin1());
    }
    QCOMPARE(m_player->played.size(), 1);
    const QString report = score->toPlainText();
    // The report shows the starting difficulty of each character. The character timed before
    // starts at 20.0 and the one never timed at 100.0.
    QVERIFY2(report.contains(u"  20.0\n"_s) && report.contains(u" 100.0\n"_s), qPrintable(report));
    QTest::keyClick(answer, Qt::Key_Return);
    practiceLog(manager()).setCourse(nullptr);
}

void ListeningPracticeWindowTest::recognitionRunsToItsEnd()
{
    using namespace tinkvell::practice;
    ListeningPracticeWindow* window = showMode(1);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    TINKVELL_FIND_CONTROL(ResultChart, chart, window, "Chart1");
    QVERIFY(!control<QWidget>(window, "Combo1")->isHidden());
    // Single characters have no gaps to stretch, so the effective speed is disabled in this mode.
    QVERIFY(!control<QWidget>(window, "Spin2")->isEnabled()); // single characters have no gaps

    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    QVERIFY(m_player->played.isEmpty()); // the typing time comes first
    // Five characters shown; each typed 0.3 s after it appears (one slip of 2 s among them).
    const double typing[] = {0.3, 0.3, 2.0, 0.3, 0.3};
    for (int i = 0; i < kTypingSamples; ++i) {
        QVERIFY2(status->text().startsWith(u"先测打字时间（%1/5）"_s.arg(i + 1)),
                 qPrintable(status->text()));
        const QChar shown = status->text().back();
        // A wrong key during the typing samples is neither counted nor moves on to the next
        // sample.
        QTest::keyClick(answer, shown == u'K' ? u'm' : u'k'); // the wrong key counts nothing
        m_now += typing[i];
        QTest::keyClick(answer, shown.toLower().toLatin1());
    }
    QCOMPARE(m_player->played.size(), 1);
    // The reported typing time is 0.30 s, so the single 2.0 s sample did not raise it.
    QVERIFY2(status->text().contains(u"打字时间 0.30 秒已扣除"_s), qPrintable(status->text()));

    const auto current = [this] { return m_player->played.back().text; };
    const auto soundOf = [&](const QString& text) {
        return characterSeconds(text.front().unicode(), {20, 20});
    };
    // The first character: typed wrong, replayed, then typed right: harder (105).
    const QString first = current();
    QCOMPARE(first.size(), 1);
    QCOMPARE(m_player->played.back().characterWpm, 20);
    // A wrong key replays the same character without moving on.
    QTest::keyClick(answer, first == u"k"_s ? 'm' : 'k');
    QCOMPARE(m_player->played.size(), 2);
    QCOMPARE(current(), first);
    QVERIFY(status->text().startsWith(u"输入的"_s));
    // The right key after the replay plays the next character, so three sounds have played.
    QTest::keyClick(answer, first.front().toLatin1());
    QCOMPARE(m_player->played.size(), 3);

    // Right answers 0.2 s after the sound (plus the typing time): easier each time.
    int answers = 0;
    while (answers < 12) {
        const QString character = current();
        // Advances past the sound, the 0.30 s typing time and 0.2 s more, so each reaction is 0.2
        // s.
        m_now += soundOf(character) + 0.3 + 0.2;
        QTest::keyClick(answer, character.front().toLatin1());
        ++answers;
    }
    QVERIFY2(score->toPlainText().contains(u"字符  播放  及时认对  平均反应  难度"_s),
             qPrintable(score->toPlainText()));
    // A late answer, then the minute is over: the next answer ends the run.
    m_now += 61;
    const QString last = current();
    QTest::keyClick(answer, last.front().toLatin1());
    const qsizetype played = m_player->played.size();
    // One sound before the replay, the replay, the one after the right answer and one per answer.
    // The ending answer plays nothing: 3 + 12 = 15.
    QCOMPARE(played, 3 + answers);

    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY2(status->text().startsWith(u"单字符速认结束：共 %1 个字符"_s.arg(played - 1)),
             qPrintable(status->text()));
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->bars().size(), 2U);
    int shownTimes = 0;
    int rightInTime = 0;
    for (const ChartBar& bar : chart->bars()) {
        shownTimes += bar.sent;
        rightInTime += bar.right;
        QVERIFY(bar.seconds >= 0);
    }
    // The replay repeats a character already counted, so the characters counted are one fewer than
    // the sounds.
    QCOMPARE(shownTimes, played - 1); // the replay is the same character
    QCOMPARE(rightInTime, answers);   // neither the wrong first nor the late last
    // The first character's difficulty: +5 for the wrong answer, × 0.9 for each in time.
    const ChartBar& firstBar = chart->bars()[first == u"k"_s ? 0 : 1];
    const int firstRight = firstBar.right;
    const QString report = score->toPlainText();
    // The first character starts at 100, +5 for the wrong answer gives 105, and it is multiplied
    // by 0.9 for each answer in time. If it was also the late last one it gets +5 more. For
    // example, six in time give 105 × 0.531441 ≈ 55.8.
    const double difficulty = 105 * std::pow(0.9, firstRight) + (last == first ? 5 : 0);
    // Formatted five wide with one decimal at the end of a line, as the report's difficulty
    // column.
    QVERIFY2(report.contains(u"%1"_s.arg(difficulty, 5, 'f', 1) + u"\n"_s), qPrintable(report));
    QVERIFY2(chart->accessibleDescription().contains(u"平均反应 0.2"_s),
             qPrintable(chart->accessibleDescription()));
}

// A signal of an own order is answered as it is written ("<sk>"), key by key; the typing time is
// measured on the characters of one key.
void ListeningPracticeWindowTest::recognitionTakesASignalTypedAsWritten()
{
    ListeningPracticeWindow* window = showMode(1);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, courses, window, "Combo6");
    TINKVELL_FIND_CONTROL(QLineEdit, own, window, "T3");
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    courses->setCurrentIndex(3);
    // An own order of e and the prosign, confirmed with Return.
    QTest::keyClicks(own, u"e<SK>"_s);
    QTest::keyClick(own, Qt::Key_Return);
    QCOMPARE(own->text(), u"e<SK>"_s);

    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
        // The typing samples use only characters typed with one key, so every prompt here is E.
        QCOMPARE(status->text().back(), u'E');
        m_now += 0.3;
        QTest::keyClick(answer, 'e');
    }
    const char16_t sk = static_cast<char16_t>(tinkvell::practice::signalCharacter(u"<SK>"));
    int signalsAnswered = 0;
    // Answers at most 60 characters until the prosign has come up twice.
    for (int i = 0; i < 60 && signalsAnswered < 2; ++i) {
        const QString character = m_player->played.back().text;
        const qsizetype played = m_player->played.size();
        m_now += 1.0;
        if (character.front() == QChar(sk)) {
            QTest::keyClicks(answer, u"<s"_s);
            // A partly typed prosign answers nothing and plays nothing.
            QCOMPARE(m_player->played.size(), played); // half a signal answers nothing
            QTest::keyClicks(answer, u"k>"_s);
            QVERIFY2(status->text().contains(u"<SK> 认"_s), qPrintable(status->text()));
            ++signalsAnswered;
        } else {
            QTest::keyClick(answer, 'e');
        }
        // Every complete answer, letter or prosign, plays the next character.
        QCOMPARE(m_player->played.size(), played + 1);
    }
    QCOMPARE(signalsAnswered, 2);
}

void ListeningPracticeWindowTest::recognitionCountsFromTheEndOfTheCharacter_data()
{
    QTest::addColumn<double>("answerAfter"); // seconds after the character's last element
    QTest::addColumn<QString>("outcome");
    // The reaction is the answer time after the character's end less the 0.30 s typing time. 0.50
    // s gives 0.20, 1.21 s gives 0.91, and 2.00 s gives 1.70, which counts as too slow.
    QTest::newRow("before the end is reported") << 0.50 << u"认对，反应 0.20 秒。"_s;
    QTest::newRow("after the end is reported") << 1.21 << u"认对，反应 0.91 秒。"_s;
    QTest::newRow("too slow") << 2.00 << u"认对但太慢，反应 1.70 秒。"_s;
}

// The player reports the end of a character's sound after the silence that
// follows it and a margin for the output to drain; the reaction counts from
// the end of the character's last element all the same.
void ListeningPracticeWindowTest::recognitionCountsFromTheEndOfTheCharacter()
{
    using namespace tinkvell::practice;
    QFETCH(double, answerAfter);
    QFETCH(QString, outcome);
    ListeningPracticeWindow* window = showMode(1);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    for (int i = 0; i < kTypingSamples; ++i) {
        m_now += 0.3;
        QTest::keyClick(answer, status->text().back().toLower().toLatin1());
    }
    QCOMPARE(m_player->played.size(), 1);

    const QString character = m_player->played.back().text;
    // The character is taken to start sounding at the clock value of its play.
    const double endsAt = m_now + characterSeconds(character.front().unicode(), {20, 20});
    // The player reports the end after the word gap and 0.25 s more. At 20 wpm that is 0.42 + 0.25
    // = 0.67 s after the last element.
    const double reportedAt = endsAt + wordGapSeconds({20, 20}) + 0.25;
    // The finish is emitted before the answer only when the answer comes after it. That holds for
    // 1.21 and 2.00, but not for 0.50.
    if (reportedAt <= endsAt + answerAfter) {
        // The clock is set to the report time first, so the window reads that time when it handles
        // the finish.
        m_now = reportedAt;
        m_player->finish();
    }
    m_now = endsAt + answerAfter;
    QTest::keyClick(answer, character.front().toLatin1());
    QVERIFY2(status->text().startsWith(character.toUpper() + u' ' + outcome),
             qPrintable(status->text()));
}

void ListeningPracticeWindowTest::callsignsRunToTheirEnd_data()
{
    QTest::addColumn<bool>("fixedSpeed");
    QTest::newRow("speed follows the copies") << false;
    QTest::newRow("fixed speed") << true;
}

void ListeningPracticeWindowTest::callsignsRunToTheirEnd()
{
    QFETCH(bool, fixedSpeed);
    using namespace tinkvell::practice;
    ListeningPracticeWindow* window = showMode(2);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QCheckBox, fixed, window, "Check1");
    TINKVELL_FIND_CONTROL(QPushButton, replay, window, "Command3");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    QVERIFY(fixed->isVisible() && replay->isVisible());
    // The replay button is shown but unusable until a callsign has sounded.
    QVERIFY(!replay->isEnabled());
    // The lesson choice does not apply to callsigns and is disabled.
    QVERIFY(!control<QWidget>(window, "Combo1")->isEnabled());
    fixed->setChecked(fixedSpeed);
    control<QSpinBox>(window, "Spin1")->setValue(20);

    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    int speed = 20;
    long long points = 0;
    QSet<QString> calls;
    for (int i = 0; i < kCallsignsPerRun; ++i) {
        const PracticeSound sound = player->played.back();
        QCOMPARE(sound.characterWpm, speed);
        QCOMPARE(sound.effectiveWpm, speed);
        // Each callsign is four to seven lower-case letters and digits.
        QVERIFY2(QRegularExpression(u"^[a-z0-9]{4,7}$"_s).match(sound.text).hasMatch(),
                 qPrintable(sound.text));
        QVERIFY2(status->text().contains(u"第 %1/25 个呼号，%2 字/分"_s.arg(i + 1).arg(speed)),
                 qPrintable(status->text()));
        calls.insert(sound.text);
        // The third callsign is replayed once; the button is then spent for that callsign.
        if (i == 2) { // one replay, then the button is spent
            QVERIFY(replay->isEnabled());
            QTest::mouseClick(replay, Qt::LeftButton);
            QCOMPARE(player->played.back().text, sound.text);
            QVERIFY(!replay->isEnabled());
        }
        // Every fifth callsign is copied wrong (i = 4, 9, …), five of 25, and marked wrong with an
        // extra "x". Upper case still counts as right.
        const bool right = i % 5 != 4;
        QTest::keyClicks(answer, right ? sound.text.toUpper() : sound.text + u"x"_s);
        QTest::keyClick(answer, Qt::Key_Return);
        if (right) {
            // A right copy scores its speed times its length. At 20 wpm a six-character callsign
            // gives 120.
            points += static_cast<long long>(speed) * sound.text.size();
        }
        if (!fixedSpeed) {
            // Unless the speed is fixed, a right copy raises it by 1 and a wrong one lowers it by
            // 1, never below 5. The final speed is 20 + 20 − 5 = 35.
            speed = std::max(5, speed + (right ? 1 : -1));
        }
    }
    // One sound per callsign plus the single replay.
    QCOMPARE(player->played.size(), kCallsignsPerRun + 1);
    // More than 20 different callsigns in a run of 25.
    QVERIFY(calls.size() > 20);
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(!replay->isEnabled());
    QVERIFY2(
        status->text() ==
            u"呼号练习结束：抄对 20 / 25 个，得分 %1，最后速度 %2 字/分。"_s.arg(points).arg(speed),
        qPrintable(status->text()));
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    QVERIFY2(report.startsWith(u"得分：%1（抄对 20 / 25 个呼号"_s.arg(points)), qPrintable(report));
    TINKVELL_FIND_CONTROL(ResultChart, chart, window, "Chart1");
    QVERIFY(chart->isVisible());
    // Every character of the wrong copies was still copied right; the "x" is extra.
    for (const ChartBar& bar : chart->bars()) {
        QCOMPARE(bar.right, bar.sent);
    }
}

void ListeningPracticeWindowTest::codeGroupsRunToTheirEnd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shortDigits");
    QTest::newRow("random groups") << 0 << false;
    QTest::newRow("common characters in short digits") << 1 << true;
}

void ListeningPracticeWindowTest::codeGroupsRunToTheirEnd()
{
    QFETCH(int, kind);
    QFETCH(bool, shortDigits);
    using namespace tinkvell::practice;
    ListeningPracticeWindow* window = showMode(3);
    QVERIFY(window != nullptr);
    // The kind of groups is chosen first: 0 random, 1 the codes of common characters.
    control<QComboBox>(window, "Combo3")->setCurrentIndex(kind);
    control<QCheckBox>(window, "Check2")->setChecked(shortDigits);
    control<QSpinBox>(window, "Spin2")->setValue(20);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const PracticeSound sound = player->played.back();
    QCOMPARE(sound.shortDigits, shortDigits);
    const QStringList groups = groupsOf(sound);
    const std::vector<std::u32string> digits = wideGroups(groups);
    for (const QString& group : groups) {
        // Every group is four digits.
        QVERIFY2(QRegularExpression(u"^[0-9]{4}$"_s).match(group).hasMatch(), qPrintable(group));
    }
    // The third field carries short digits into the timing, which changes the groups per minute
    // shown.
    const Speeds speeds{20, 20, shortDigits};
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    // The status line shows the groups per minute, computed by the same timing, with one decimal.
    QVERIFY2(status->text().contains(
                 u"%1 码/分（20 字/分"_s.arg(groupsPerMinute(digits, speeds), 0, 'f', 1)),
             qPrintable(status->text()));

    // All but the last group typed right; the last typed wrong after the sound has ended.
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QString last = groups.back();
    // Only the first digit of the last group changes (1 becomes 2, anything else 1), so exactly
    // one character is wrong.
    last[0] = last[0] == u'1' ? u'2' : u'1';
    QTest::keyClicks(answer, (groups.mid(0, groups.size() - 1) + QStringList{last}).join(u' '));
    player->finish();
    // After the sound ends the window waits for Return before scoring.
    QCOMPARE(status->text(), u"播放完毕。输入完后按回车键评分。"_s);
    QTest::keyClick(answer, Qt::Key_Return);

    const int characters = static_cast<int>(groups.size()) * 4;
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    QVERIFY2(
        report.startsWith(u"正确率：%1 %（抄对 %2 / %3）"_s.arg((characters - 1) * 100 / characters)
                              .arg(characters - 1)
                              .arg(characters)),
        qPrintable(report));
    if (kind == 1) { // each code's character beside its group
        // For common characters each line also names the character whose code the group is, found
        // by searching the common characters for the same digits.
        for (int i = 0; i < groups.size(); ++i) {
            char32_t character = 0;
            for (const char32_t c : commonCharacters()) {
                if (telegraphDigits(c) == digits[static_cast<std::size_t>(i)]) {
                    character = c;
                }
            }
            QVERIFY(character != 0);
            // Number, group sent, group typed (the changed one for the last line) and the
            // character.
            const QString line = u"%1  %2   %3   %4"_s.arg(i + 1, 3)
                                     .arg(groups[i], i + 1 < groups.size() ? groups[i] : last)
                                     .arg(QString::fromUcs4(&character, 1));
            QVERIFY2(report.contains(line + u"\n"_s), qPrintable(line + u"\n"_s + report));
        }
    } else {
        // Random groups have no character column: the number, the group sent and the same group
        // typed.
        QVERIFY(report.contains(u"%1  %2   %2\n"_s.arg(1, 3).arg(groups[0])));
    }
    QVERIFY2(status->text().startsWith(u"数字码组：正确率"_s), qPrintable(status->text()));
    TINKVELL_FIND_CONTROL(ResultChart, chart, window, "Chart1");
    QVERIFY(chart->isVisible());
    // The chart has one bar per digit, starting with 0.
    QCOMPARE(chart->bars().size(), 10U);
    QCOMPARE(chart->bars().front().label, u"0"_s);
}

void ListeningPracticeWindowTest::modesWithoutSoundDeviceWarn()
{
    // Mode 1 is left out because its click only starts the typing samples and plays nothing.
    m_hasDevice = false;
    // One window serves all three modes; it was built without a device, so each start is refused.
    for (const int mode : {2, 3, 4}) {
        ListeningPracticeWindow* window = showMode(mode);
        QVERIFY(window != nullptr);
        PromptResponder responder({QMessageBox::Ok});
        QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{noSoundDeviceMessage()});
        QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
        QVERIFY(control<QWidget>(window, "Combo2")->isEnabled());
    }
}

void ListeningPracticeWindowTest::hidingDuringAModeRunAbandonsIt()
{
    ListeningPracticeWindow* window = showMode(3);
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->seconds = 30;
    // Hiding abandons a code-group run just as a Koch session: one stop, no score, and a note in
    // the status line.
    m_manager->hide(WindowId::ListeningPractice);
    QCOMPARE(player->stops, 1);
    show();
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QCOMPARE(control<QLabel>(window, "Label7")->text(), u"练习已中止（窗口已隐藏），不评分。"_s);
    QVERIFY(control<QPlainTextEdit>(window, "T2")->toPlainText().isEmpty());
    player->finish(); // a late end of the sound changes nothing
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
}

void ListeningPracticeWindowTest::bandConditionsReachEveryMode()
{
    // Off by default in every way of practising; when chosen, the sound carries them with a
    // seed of the run's own.
    for (int mode = 0; mode < 5; ++mode) {
        // Each mode runs once without and once with noise and fading.
        for (const bool on : {false, true}) {
            ListeningPracticeWindow* window = showMode(mode);
            QVERIFY(window != nullptr);
            TINKVELL_FIND_CONTROL(QCheckBox, noise, window, "Check3");
            TINKVELL_FIND_CONTROL(QCheckBox, fading, window, "Check4");
            QVERIFY(noise->isVisible() && fading->isVisible());
            noise->setChecked(on);
            fading->setChecked(on);
            const qsizetype before = m_player->played.size();
            TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
            QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
            // The band check boxes are locked for the run.
            QVERIFY(!noise->isEnabled() && !fading->isEnabled());
            // Recognition plays its first character only after the typing samples.
            if (mode == 1) { // the typing time first
                for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
                    QTest::keyClick(
                        answer,
                        control<QLabel>(window, "Label7")->text().back().toLower().toLatin1());
                }
            }
            QCOMPARE(m_player->played.size(), before + 1);
            const tinkvell::sound::BandConditions band = m_player->played.back().band;
            QCOMPARE(band.noise, on);
            QCOMPARE(band.fading, on);
            // Signal-to-noise ratio and fading depth keep their defaults either way.
            QCOMPARE(band.snrDb, 10.0);
            QCOMPARE(band.fadingDepth, 0.5);
            // The seed stays at its default only while the conditions are off; when on, each run
            // gets its own.
            QCOMPARE(band.seed == tinkvell::sound::BandConditions{}.seed, !on);
            // The second click ends the run, so the next pass starts idle.
            QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
            QVERIFY(noise->isEnabled());
        }
    }
}

void ListeningPracticeWindowTest::aHugePastedAnswerIsCutAndSaidSo()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    player->finish();
    auto* answer = window->findChild<TextBox*>(u"T1"_s);
    QVERIFY(answer != nullptr);
    // Set at once rather than typed: the sent text plus one extra group of 1,048,576 k's.
    answer->setText(player->played.back().text + u" "_s + QString(1 << 20, u'k'));
    QTest::keyClick(answer, Qt::Key_Return);
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    // The report says the answer was cut to 8192 characters and each group to 24.
    QVERIFY2(
        report.contains(u"\n抄收内容过长，已截断：只评前 8192 个字符，每组只评前 24 个字符。\n"_s),
        qPrintable(report.left(300)));
    // Every sent group is scored; the long one is cut to 24 characters.
    QVERIFY(report.contains(u"  "_s + QString(24, u'k') + u"\n"_s));
    // No run of 25 k's appears anywhere, and the whole report stays under 20,000 characters.
    QVERIFY(!report.contains(QString(25, u'k')));
    QVERIFY(report.size() < 20000);
}

void ListeningPracticeWindowTest::aSoundBrokenOffEndsOrLimitsTheModesRun()
{
    const QString broken = u"声音中断了（声音输出设备或声音服务出了问题）。"_s;
    { // Code groups: only the groups begun before the break are scored.
        ListeningPracticeWindow* window = showMode(3);
        QVERIFY(window != nullptr);
        FakePlayer* player = start(window);
        QVERIFY(player != nullptr);
        const QStringList groups = groupsOf(player->played.back());
        QVERIFY(groups.size() > 3);
        const double third =
            tinkvell::practice::sessionSeconds(wideGroups(groups.mid(0, 2)), {20, 10}) + 0.01;
        player->breakOff(third);
        TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
        QCOMPARE(status->text(), broken + u"只为已听到的 3 组评分。输入完后按回车键评分。"_s);
        TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
        QTest::keyClicks(answer, groups.mid(0, 3).join(u' '));
        QTest::keyClick(answer, Qt::Key_Return);
        // Three groups of four digits give 12 characters scored.
        QVERIFY(control<QPlainTextEdit>(window, "T2")
                    ->toPlainText()
                    .startsWith(u"正确率：100 %（抄对 12 / 12）"_s));
        QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    }
    { // Callsigns: the run ends with the copies made.
        ListeningPracticeWindow* window = showMode(2);
        FakePlayer* player = start(window);
        QVERIFY(player != nullptr);
        TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
        // The first callsign is copied; the second starts and breaks off 0.5 s in.
        QTest::keyClicks(answer, player->played.back().text);
        QTest::keyClick(answer, Qt::Key_Return);
        player->breakOff(0.5);
        QVERIFY2(control<QLabel>(window, "Label7")
                     ->text()
                     .startsWith(broken + u"呼号练习结束：抄对 1 / 1 个"_s),
                 qPrintable(control<QLabel>(window, "Label7")->text()));
        QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
        // The run ends with the one copy made, and its chart is shown.
        QVERIFY(control<ResultChart>(window, "Chart1")->isVisible());
    }
    { // Instant recognition: the run ends with what was answered.
        ListeningPracticeWindow* window = showMode(1);
        QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
        TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
        for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
            QTest::keyClick(answer,
                            control<QLabel>(window, "Label7")->text().back().toLower().toLatin1());
        }
        // The first character is sounding when the break comes, so it counts as shown but not
        // answered.
        QVERIFY(m_player->playing);
        m_player->breakOff(0.01);
        QVERIFY2(control<QLabel>(window, "Label7")
                     ->text()
                     .startsWith(broken + u"单字符速认结束：共 1 个字符，及时认对 0 个。"_s),
                 qPrintable(control<QLabel>(window, "Label7")->text()));
        QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    }
}

void ListeningPracticeWindowTest::aSoundFailingLateEndsAsARefusal_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("late");
    const char* const names[] = {"Koch", "recognition", "callsigns", "code groups", "copying"};
    for (int mode = 0; mode < 5; ++mode) {
        // Each way of practising is tried with the start refused and with a sound that fails after
        // starting.
        QTest::addRow("%s, refused at once", names[mode]) << mode << false;
        QTest::addRow("%s, failing later", names[mode]) << mode << true;
    }
}

// A sound that cannot start after all ends the run as one refused at once:
// the same warning, the window idle, the status line as before the run.
void ListeningPracticeWindowTest::aSoundFailingLateEndsAsARefusal()
{
    QFETCH(int, mode);
    QFETCH(bool, late);
    // The rows "at once" have no device, so `play` refuses. The late rows have a device, and the
    // sound is made to fail afterwards.
    m_hasDevice = late;
    ListeningPracticeWindow* window = showMode(mode);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QString before = status->text();
    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    if (mode == 1) { // the typing time comes first; the last prompt stays
        for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
            // Kept up to the last typing prompt, because the status line must return to the prompt
            // shown before the first sound.
            before = status->text();
            QTest::keyClick(answer, before.back().toLower().toLatin1());
        }
    }
    if (late) {
        QVERIFY(responder.shown().isEmpty());
        // The late rows first show a session fully running, with no message, before the failure.
        QVERIFY(m_player->playing);
        QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"结束"_s);
        m_player->failLate();
    }
    QCOMPARE(responder.texts(), QStringList{noSoundDeviceMessage()});
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(answer->isReadOnly());
    QVERIFY(control<QWidget>(window, "Combo2")->isEnabled());
    // After either kind of failure the status line is as it was before and no chart is shown.
    QCOMPARE(status->text(), before);
    QVERIFY(!control<QWidget>(window, "Chart1")->isVisible());
    // A later failure of a sound already replaced or stopped changes nothing.
    m_player->failLate();
    QCOMPARE(responder.shown().size(), 1);
}

// As when the next callsign is refused at once: the run ends with the copies made.
void ListeningPracticeWindowTest::aLaterCallsignFailingLateEndsTheRunWithItsResult()
{
    ListeningPracticeWindow* window = showMode(2);
    QVERIFY(window != nullptr);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    // The first callsign is copied, so the second sound starts.
    QTest::keyClicks(answer, player->played.back().text);
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(player->played.size(), 2);
    PromptResponder responder({QMessageBox::Ok});
    // The second callsign's failure ends the run with the one copy made and its chart.
    player->failLate();
    QCOMPARE(responder.texts(), QStringList{noSoundDeviceMessage()});
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    QVERIFY2(status->text().startsWith(u"呼号练习结束：抄对 1 / 1 个"_s),
             qPrintable(status->text()));
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
    QVERIFY(control<ResultChart>(window, "Chart1")->isVisible());
}

// The sound server may take a moment to begin a character: the reaction
// counts from the end of its last element as heard.
void ListeningPracticeWindowTest::recognitionCountsFromWhenTheSoundBegan()
{
    using namespace tinkvell::practice;
    ListeningPracticeWindow* window = showMode(1);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    for (int i = 0; i < kTypingSamples; ++i) {
        m_now += 0.3;
        QTest::keyClick(answer, status->text().back().toLower().toLatin1());
    }
    QCOMPARE(m_player->played.size(), 1);
    const QString character = m_player->played.back().text;
    // The server takes 0.8 s to start the sound, and `begin()` reports that start at the new clock
    // value.
    m_now += 0.8; // the server answers
    m_player->begin();
    // The answer is 0.5 s after the last element, counted from the start. Less the 0.30 s typing
    // time this leaves 0.20 s; counted from the play it would be 1.00 s.
    m_now += characterSeconds(character.front().unicode(), {20, 20}) + 0.5;
    QTest::keyClick(answer, character.front().toLatin1());
    QVERIFY2(status->text().startsWith(character.toUpper() + u" 认对，反应 0.20 秒。"_s),
             qPrintable(status->text()));
}

// Each content copied both ways, as a learner does: the items sound (a
// contact over by over, each station at its own speed), the copy is typed
// with one slip and one extra word (listening) or right (head copy), and the
// score shows the alignment coloured and in words, and the notes.
void ListeningPracticeWindowTest::copyingEachContentBothWays_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("headCopy");
    // The contents in their order in Combo4; its sixth item, a text file, is tested in
    // `copyingATextFile`.
    const char* names[] = {"words", "abbreviations", "callsigns", "contacts", "phrases"};
    for (int content = 0; content < 5; ++content) {
        for (const bool head : {false, true}) {
            QTest::addRow("%s, %s", names[content], head ? "head copy" : "listening")
                << content << head;
        }
    }
}

void ListeningPracticeWindowTest::copyingEachContentBothWays()
{
    QFETCH(int, content);
    QFETCH(bool, headCopy);
    ListeningPracticeWindow* window = showMode(4);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, contentBox, window, "Combo4");
    TINKVELL_FIND_CONTROL(QComboBox, wayBox, window, "Combo5");
    QCOMPARE(contentBox->accessibleName(), u"内容"_s);
    QCOMPARE(wayBox->accessibleName(), u"抄收方式"_s);
    QVERIFY(!contentBox->toolTip().isEmpty() && !wayBox->toolTip().isEmpty());
    // Six contents, and the second way of copying is head copy.
    QCOMPARE(contentBox->count(), 6);
    QCOMPARE(wayBox->itemText(1), u"心抄"_s);
    contentBox->setCurrentIndex(content);
    wayBox->setCurrentIndex(headCopy ? 1 : 0);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    TINKVELL_FIND_CONTROL(QPlainTextEdit, score, window, "T2");
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    const QString chosenNote = control<QLabel>(window, "Label2")->text();
    QVERIFY(!chosenNote.isEmpty());

    if (headCopy) {
        // Each item typed right after it sounds; Enter shows it and plays the next.
        for (int item = 1; item <= 10; ++item) {
            QCOMPARE(player->played.size(), item);
            // The text is typed in its written form, with a prosign in brackets, as a learner
            // would.
            const QString sent = written(player->played.back().text);
            QTest::keyClicks(answer, sent);
            QTest::keyClick(answer, Qt::Key_Return);
            QVERIFY2(score->toPlainText().contains(u"%1. 对  发送：%2"_s.arg(item).arg(sent)),
                     qPrintable(score->toPlainText()));
        }
        QCOMPARE(player->played.size(), 10);
        QVERIFY2(score->toPlainText().contains(u"字符正确率：100 %"_s),
                 qPrintable(score->toPlainText()));
        QVERIFY(score->toPlainText().contains(u"漏抄：无\n多抄：无\n抄错：无"_s));
        // A copy without errors gets no coloured marks.
        QVERIFY(score->extraSelections().isEmpty());
    } else {
        // Every over of a contact follows the one before when it has sounded.
        QStringList words;
        // Each finished over starts the next; the loop ends when the window reports the playing
        // done, at most 200 overs.
        for (int over = 0; over < 200 && !status->text().startsWith(u"播放完毕"_s); ++over) {
            words += groupsOf(player->played.back());
            player->finish();
        }
        // A prosign sent as a word of its own is typed as its letters alone ("sk"), as copiers do.
        for (QString& word : words) {
            word = written(word);
            if (word.startsWith(u'<') && word.endsWith(u'>')) {
                // "<SK>" becomes "sk".
                word = word.mid(1, word.size() - 2).toLower();
            }
        }
        QVERIFY2(status->text().startsWith(u"播放完毕"_s), qPrintable(status->text()));
        if (content == 3) {
            // A contact has at least six overs, each station at 17 to 23 wpm, and starts with "cq
            // ".
            QVERIFY(player->played.size() >= 6);
            QSet<int> speeds;
            for (const PracticeSound& over : player->played) {
                QVERIFY(over.characterWpm >= 17 && over.characterWpm <= 23);
                speeds.insert(over.characterWpm);
            }
            QVERIFY(player->played[0].text.startsWith(u"cq "_s));
        } else {
            QCOMPARE(player->played.size(), 1);
        }
        // The first word's first character mistyped, and one word too many.
        QString first = words.front();
        // The slip differs from the first character, so the first word has exactly one wrong
        // character.
        const QChar slip = first[0] == u'q' ? u'z' : u'q';
        first[0] = slip;
        // " eee" is one extra word whose three e's are reported as three extras at word number
        // `words.size() + 1`.
        QTest::keyClicks(answer, (QStringList{first} + words.mid(1)).join(u' ') + u" eee"_s);
        QTest::keyClick(answer, Qt::Key_Return);
        const QString report = score->toPlainText();
        const QString summary = u"抄错：第 1 词 %1 抄成 %2"_s.arg(words.front().at(0)).arg(slip);
        QVERIFY2(report.contains(summary), qPrintable(report));
        QVERIFY2(
            report.contains(u"多抄：第 %1 词 e、第 %1 词 e、第 %1 词 e"_s.arg(words.size() + 1)),
            qPrintable(report));
        QVERIFY(report.contains(u"漏抄：无"_s));
        // The word percentage is cut to a whole number: one word wrong of `words.size()`.
        QVERIFY(report.contains(u"词正确率：%1 %"_s.arg((words.size() - 1) * 100 / words.size())));
        // Coloured on the typed side, and said in words for screen readers.
        const QList<QTextEdit::ExtraSelection> marks = score->extraSelections();
        // Four marks: the slip and the three extra e's. The slip is coloured differently from the
        // extras.
        QCOMPARE(marks.size(), 4);
        QCOMPARE(marks.front().cursor.selectedText(), QString(slip));
        QCOMPARE(marks.back().cursor.selectedText(), u"e"_s);
        QVERIFY(marks.front().format.background() != marks.back().format.background());
        // The same summary is in the accessible description and the status line.
        QVERIFY(score->accessibleDescription().contains(summary));
        QVERIFY(status->text().contains(summary));
    }
    QVERIFY(status->text().contains(u"抄收速度"_s));
    QVERIFY(control<ResultChart>(window, "Chart1")->isVisible());
    const QString report = score->toPlainText();
    if (content == 1) {
        // An abbreviation is shown with its meaning after a full-width colon.
        QVERIFY2(report.contains(u"："_s), qPrintable(report)); // "qth：电台所在地"
        bool meaning = false;
        for (const tinkvell::practice::Abbreviation& entry : tinkvell::practice::abbreviations()) {
            meaning = meaning ||
                      report.contains(QString::fromStdU16String(std::u16string(entry.meaning)));
        }
        QVERIFY(meaning);
    } else if (content == 4) {
        bool phrase = false;
        for (const std::u16string_view chinese : tinkvell::practice::telegraphPhrases()) {
            phrase = phrase || report.contains(QString::fromStdU16String(std::u16string(chinese)));
        }
        QVERIFY(phrase);
        for (const PracticeSound& sound : player->played) {
            // Phrases sound as four-digit code groups, and the report names at least one phrase
            // from the library's list.
            QVERIFY(QRegularExpression(u"^[0-9]{4}( [0-9]{4})*$"_s).match(sound.text).hasMatch());
        }
    }
    QCOMPARE(control<QPushButton>(window, "Command1")->text(), u"开始"_s);
}

// A text file: read, its unsendable characters named once, copied from its
// words; an empty, binary, huge, non-UTF-8 or unreadable one is refused with
// a message, and the file read before stays.
void ListeningPracticeWindowTest::copyingATextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << true << u"这个文件是空的，没有可以抄收的文字。"_s;
    QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0data", 10) << true
                            << u"这个文件不是文本文件（含有二进制数据）。"_s;
    QTest::newRow("huge") << QByteArray(16 * 1024 * 1024 + 1, 'a') << true
                          << u"这个文件太大了：文本文件最大 16 MiB。"_s;
    QTest::newRow("not UTF-8") << QByteArray("caf\xE9") << true
                               << u"这个文件不是 UTF-8 编码的文本，请另存为 UTF-8 后再选。"_s;
    QTest::newRow("nothing to send")
        << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD") << true
        << u"这个文件里没有可以发送的字符（字母、数字、标点和 <SK> 这样的特殊符号）。"_s;
    QTest::newRow("unreadable") << QByteArray("hello") << false << QString();
}

void ListeningPracticeWindowTest::copyingATextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QString, message);
    ListeningPracticeWindow* window = showMode(4);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QComboBox, contentBox, window, "Combo4");
    TINKVELL_FIND_CONTROL(QPushButton, fileButton, window, "Command4");
    // The file button is shown only with the text-file content.
    QVERIFY(!fileButton->isVisibleTo(window));
    contentBox->setCurrentIndex(5);
    QVERIFY(fileButton->isVisibleTo(window));
    QCOMPARE(fileButton->accessibleName(), u"选择文本文件"_s);
    QVERIFY(!fileButton->toolTip().isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(u"good.txt"_s);
    {
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Hello (world) -- it's fine! <sk> \xE4\xBD\xA0 #\n");
    }
    // The good file is read first, so the later failure can be shown to keep it.
    QVERIFY(window->loadTextFile(good));
    TINKVELL_FIND_CONTROL(QLabel, note, window, "Label2");
    // The note counts the words and names each character that cannot be sent and was skipped.
    QCOMPARE(note->text(), u"文本文件“good.txt”：6 个词；不能发送、已跳过的字符：你 #"_s);

    // A folder under a file's name cannot be read as one, even by root.
    const QString bad = dir.filePath(u"bad.txt"_s);
    if (readable) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    } else {
        // A directory at the file's path cannot be read as a file, so the read fails for any user.
        QVERIFY(QDir().mkpath(bad));
    }
    {
        PromptResponder responder({QMessageBox::Ok});
        // Every bad file is refused with exactly one message.
        QVERIFY(!window->loadTextFile(bad));
        QCOMPARE(responder.shown().size(), 1);
        if (readable) {
            QCOMPARE(responder.texts(), QStringList{message});
        } else {
            QVERIFY(responder.texts().front().startsWith(u"无法读取这个文件！"_s));
        }
    }
    // After the refusal the note still names the file read before.
    QCOMPARE(note->text(), u"文本文件“good.txt”：6 个词；不能发送、已跳过的字符：你 #"_s);

    // The words of the file read before are what sounds.
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    // Every character the codec sends is sent, a prosign written as the translation window
    // takes it as one character.
    const QChar sk(static_cast<char16_t>(tinkvell::practice::signalCharacter(u"<SK>")));
    // The sound plays the good file's words in lower case, with the prosign as its one signal
    // character.
    QCOMPARE(player->played.back().text, u"hello (world) -- it's fine! "_s + sk);
}

// The sound breaking off in the second over of a contact: the first over and
// the words of the second begun before the break are scored, nothing more.
void ListeningPracticeWindowTest::copyingABrokenOffContactScoresWhatWasHeard()
{
    ListeningPracticeWindow* window = showMode(4);
    QVERIFY(window != nullptr);
    // Content 3 is a contact, which sounds over by over.
    control<QComboBox>(window, "Combo4")->setCurrentIndex(3);
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    const QStringList first = groupsOf(player->played.back());
    player->finish();
    // Finishing the first over starts the second.
    QCOMPARE(player->played.size(), 2);
    const PracticeSound second = player->played.back();
    const QStringList secondWords = groupsOf(second);
    QVERIFY(secondWords.size() >= 3);
    // Just after the second word has begun.
    const tinkvell::practice::Speeds speeds{second.characterWpm, second.characterWpm};
    const std::vector<std::u32string> wide = wideGroups(secondWords);
    // 0.01 s past the first word of the second over, so its second word has just begun.
    const double at = tinkvell::practice::groupSeconds(wide[0], speeds) + 0.01;
    player->breakOff(at);
    TINKVELL_FIND_CONTROL(QLabel, status, window, "Label7");
    // All of the first over's words plus the two begun in the second.
    const int heard = static_cast<int>(first.size()) + 2;
    QVERIFY2(status->text().contains(u"只为已听到的 %1 个词评分"_s.arg(heard)),
             qPrintable(status->text()));
    TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
    QTest::keyClicks(answer, (first + secondWords.mid(0, 2)).join(u' '));
    QTest::keyClick(answer, Qt::Key_Return);
    const QString report = control<QPlainTextEdit>(window, "T2")->toPlainText();
    QVERIFY2(report.contains(u"词正确率：100 %（%1 / %1 词）"_s.arg(heard)), qPrintable(report));
    // No further over starts after the break.
    QCOMPARE(player->played.size(), 2);
}

// "收听条件…" opens the band conditions: every one named and explained, off by
// default (the sound as before), and when set, carried by the sound of every
// way of practising; the noise and fading settings apply when their check
// boxes are on.
void ListeningPracticeWindowTest::listeningConditionsReachEveryMode()
{
    ListeningPracticeWindow* window = show();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, button, window, "Command5");
    QCOMPARE(button->text(), u"收听条件…"_s);
    QVERIFY(!button->accessibleName().isEmpty() && !button->toolTip().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* dialog = window->findChild<QDialog*>(u"ConditionsDialog"_s);
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"收听条件"_s);
    int named = 0;
    // Every spin box, combo box and button in the dialog must have an accessible name and a
    // tooltip; there are 14.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractSpinBox*>(control) != nullptr ||
            qobject_cast<QComboBox*>(control) != nullptr ||
            qobject_cast<QAbstractButton*>(control) != nullptr) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
            ++named;
        }
    }
    QCOMPARE(named, 14);

    // Off by default: nothing on the air, the run's drawing as before.
    FakePlayer* player = start(window);
    QVERIFY(player != nullptr);
    // With nothing set, no on-air condition is on and the band seed is the default.
    QVERIFY(!player->played.back().onAir.any());
    QCOMPARE(player->played.back().band.seed, tinkvell::sound::BandConditions{}.seed);
    // This click ends the run.
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);

    dialog->findChild<QSpinBox*>(u"Spin11"_s)->setValue(0);
    dialog->findChild<QComboBox*>(u"Combo11"_s)->setCurrentIndex(1);
    // The fading depth is given in percent and reaches the sound as 0.8.
    dialog->findChild<QSpinBox*>(u"Spin12"_s)->setValue(80);
    dialog->findChild<QSpinBox*>(u"Spin13"_s)->setValue(5);
    dialog->findChild<QSpinBox*>(u"Spin14"_s)->setValue(2);
    for (const char* name : {"Check11", "Check12", "Check13", "Check14"}) {
        dialog->findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(true);
    }
    dialog->findChild<QSpinBox*>(u"Spin15"_s)->setValue(20);
    dialog->findChild<QDoubleSpinBox*>(u"Spin16"_s)->setValue(0.2);
    dialog->findChild<QDoubleSpinBox*>(u"Spin17"_s)->setValue(3.5);
    // The dialog's own Command1, found inside the dialog, applies the settings and closes it.
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    control<QCheckBox>(window, "Check3")->setChecked(true);
    control<QCheckBox>(window, "Check4")->setChecked(true);
    // The same settings must reach the sound of every way of practising.
    for (int mode = 0; mode < 5; ++mode) {
        control<QComboBox>(window, "Combo2")->setCurrentIndex(mode);
        const qsizetype before = player->played.size();
        QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
        // Recognition plays only after its typing samples.
        if (mode == 1) { // the typing time first
            TINKVELL_FIND_CONTROL(QPlainTextEdit, answer, window, "T1");
            for (int i = 0; i < tinkvell::practice::kTypingSamples; ++i) {
                QTest::keyClick(
                    answer, control<QLabel>(window, "Label7")->text().back().toLower().toLatin1());
            }
        }
        QCOMPARE(player->played.size(), before + 1);
        const PracticeSound& sound = player->played.back();
        // The noise bandwidth comes from Combo11's second item; the other values come from the
        // spin boxes set above.
        QCOMPARE(sound.band.snrDb, 0.0);
        QCOMPARE(sound.band.noiseBandwidthHz, 2400.0);
        QCOMPARE(sound.band.fadingDepth, 0.8);
        QCOMPARE(sound.band.fadingPeriodSeconds, 5.0);
        QCOMPARE(sound.onAir.qrm.stations, 2);
        QVERIFY(sound.onAir.qrn.on && sound.onAir.chirp.on && sound.onAir.flutter.on);
        QVERIFY(sound.onAir.fist.on);
        QCOMPARE(sound.onAir.fist.spread, 0.2);
        QCOMPARE(sound.onAir.fist.weight, 0.2);
        QCOMPARE(sound.onAir.fist.dahDitRatio, 3.5);
        // Ends the run so the next mode starts idle.
        QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);
    }
}

QTEST_MAIN(ListeningPracticeWindowTest)
#include "listening_practice_window_test.moc"
