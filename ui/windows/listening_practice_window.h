#pragma once

// The listening practice "听音练习": Koch lessons sounded as random groups of
// five characters, copied by ear into an answer box and scored.
//
// A session: "开始" draws the groups for the chosen lesson, speeds and length
// and plays them; the answer box takes the focus. "结束" or Enter in the
// answer box ends the session: the sound stops, the groups that had begun to
// sound are scored against the answer, and the score box shows the accuracy,
// the lesson's characters with their counts and the groups side by side. When
// the sound has ended by itself the window waits for Enter (or "结束"), so the
// last group can still be typed. At 90 % or more the lesson choice moves on
// by one.
//
// Besides the Koch lessons (the default), "练习方式" offers instant character
// recognition, callsigns, four-digit code groups and copying real traffic
// (抄收练习, with its content and way of copying, and a text file read when
// the learner picks one), each run by its own class (ui/practice/*_mode.h)
// through the same status line, answer box and score box. After every run a chart of the right
// copies per character appears above the score's text.
//
// The run's counts of every character decide which characters are drawn more
// often; they live in the window, so a title-bar close forgets them with
// everything else. Hiding the window keeps them and the last score, and
// abandons a session that is still going. With a learner's record open, the
// lesson choice starts at the lesson the record has reached, and the counts
// of all its practices decide the weak characters instead.
//
// "课程" (in the bottom row, for 科赫练习 and 单字符速认) chooses the order the
// lessons bring in their characters: Koch's (the default), LICW's, CW
// Academy's, or the learner's own typed into "自定顺序", which takes effect
// once it is checked (Enter); one that cannot be a course is named in a
// message and nothing changes. The lessons, the characters drawn and their
// weights, the score and the chart follow the course, and the record keeps it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "practice/koch.h"
#include "practice/random.h"
#include "practice/statistics.h"
#include "practice/timing.h"
#include "ui/framework/managed_window.h"
#include "ui/practice/practice_mode.h"
#include "ui/practice/practice_player.h"
#include "ui/widgets/result_chart.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tinkvell::ui {

class CopyMode;
class ListeningConditionsDialog;
class TextBox;

class ListeningPracticeWindow final : public ManagedWindow {
    Q_OBJECT

public:
    // The ways of practising, in the order of "练习方式".
    enum class Mode {
        Koch,        // 科赫练习
        Recognition, // 单字符速认
        Callsigns,   // 呼号练习
        CodeGroups,  // 数字码组
        Copying,     // 抄收练习
    };

    // The window with its own player, a generator seeded from `seed` and a clock for reaction
    // times (a steady clock when empty).
    ListeningPracticeWindow(WindowManager& manager, std::unique_ptr<PracticePlayer> player,
                            std::uint64_t seed, PracticeClock clock = {});
    ~ListeningPracticeWindow() override;

    // The lesson currently chosen, 1 to the course's lesson count.
    [[nodiscard]] int lesson() const;

    // The characters of the course in effect, lesson n using the first n + 1.
    [[nodiscard]] std::u32string_view courseCharacters() const noexcept { return m_order; }

    // Reads a text file for the 文本文件 content of 抄收练习; false, after telling the user why,
    // when it cannot be used (nothing changes then).
    bool loadTextFile(const QString& path);

    // The player the sessions sound through (tests watch it).
    [[nodiscard]] const PracticePlayer& player() const noexcept { return *m_player; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Phase {
        Idle,    // no session
        Playing, // the groups are sounding
        Heard,   // all groups sounded; waiting for the answer to be finished
    };

    void startOrEnd();
    void start();
    void end();
    void soundStarted();
    void soundFailed();
    void soundFinished();
    void soundInterrupted();
    void abandon();
    void setPhase(Phase phase);
    void showLessonCharacters();
    // The lesson choice for the course in effect, at the lesson given.
    void fillLessons(int lesson);
    // The learner picked a course, or finished typing the own order.
    void courseChosen();
    void ownOrderEdited();
    // Makes the course with its characters the one in effect, at the lesson the open record has
    // reached in it (else the first).
    void applyCourse(practice::Course course, std::u32string order);
    // The own order as the record writes it ("kmr<SK>").
    [[nodiscard]] std::string ownOrderText() const;
    // Hands a finished practice to the record, with the course of its lessons.
    void reportPractice(record::Practice practice);
    // Chooses the lesson the open record has reached.
    void followCourse();
    [[nodiscard]] Mode mode() const;
    [[nodiscard]] PracticeMode* modeRunner() const;
    [[nodiscard]] PracticeSettings settings() const;
    [[nodiscard]] sound::BandConditions bandConditions();
    void startMode();
    void modeRunEnded();
    void modeChanged();
    void showChart(const QString& title, std::vector<ChartBar> bars);
    void chooseTextFile();
    void showCopyContent();
    void hideChart();

    std::unique_ptr<PracticePlayer> m_player;
    practice::Pcg32 m_random;
    practice::RunStatistics m_statistics;
    Phase m_phase = Phase::Idle;
    std::vector<std::u32string> m_sent; // the session's groups
    PracticeSound m_played;             // and their sound
    practice::Speeds m_speeds;          // the session's speeds
    int m_sessionLesson = 1;
    practice::Course m_course = practice::Course::Koch; // the course in effect
    std::u32string m_order{practice::kKochOrder};       // and its characters
    QString m_statusBeforeStart; // the status line before the session's start
    // The groups begun before the sound broke off; all of them when it did not.
    std::size_t m_groupsHeard = 0;

    QLabel* m_lessonLabel = nullptr;
    QComboBox* m_lessonBox = nullptr;
    QLabel* m_lessonCharactersLabel = nullptr;
    QLabel* m_characterSpeedLabel = nullptr;
    QSpinBox* m_characterSpeedBox = nullptr;
    QLabel* m_effectiveSpeedLabel = nullptr;
    QSpinBox* m_effectiveSpeedBox = nullptr;
    QLabel* m_toneLabel = nullptr;
    QSpinBox* m_toneBox = nullptr;
    QLabel* m_minutesLabel = nullptr;
    QSpinBox* m_minutesBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_copyLabel = nullptr;
    TextBox* m_copyBox = nullptr;
    QLabel* m_scoreLabel = nullptr;
    TextBox* m_scoreBox = nullptr;
    QPushButton* m_backButton = nullptr;
    QLabel* m_wayLabel = nullptr;
    QComboBox* m_wayBox = nullptr;                     // 练习方式
    QComboBox* m_groupKindBox = nullptr;               // code groups: random or common characters
    QCheckBox* m_shortCodesCheck = nullptr;            // code groups: 短码
    QCheckBox* m_fixedSpeedCheck = nullptr;            // callsigns: 固定速度
    QPushButton* m_replayButton = nullptr;             // callsigns: 重听
    QCheckBox* m_noiseCheck = nullptr;                 // band noise, every way
    QCheckBox* m_fadingCheck = nullptr;                // fading, every way
    ResultChart* m_resultChart = nullptr;              // inside the score box, above its text
    QComboBox* m_copyContentBox = nullptr;             // copying: 内容
    QComboBox* m_copyWayBox = nullptr;                 // copying: 边听边抄 or 心抄
    QPushButton* m_textFileButton = nullptr;           // copying: 选择文件…
    QString m_textFileNote;                            // copying: what the file read holds
    QPushButton* m_conditionsButton = nullptr;         // 收听条件…, every way
    ListeningConditionsDialog* m_conditions = nullptr; // its window
    QComboBox* m_courseBox = nullptr;                  // Koch and single characters: 课程
    QLineEdit* m_ownOrderEdit = nullptr;               // and the own order: 自定顺序

    PracticeClock m_clock;
    std::unique_ptr<PracticeMode> m_recognition;
    std::unique_ptr<PracticeMode> m_callsigns;
    std::unique_ptr<PracticeMode> m_codeGroups;
    std::unique_ptr<CopyMode> m_copying;
    PracticeMode* m_running = nullptr; // the mode whose run is going on
};

// The window with the program's player and a random seed.
[[nodiscard]] ManagedWindow* makeListeningPracticeWindow(WindowManager& manager);

} // namespace tinkvell::ui
