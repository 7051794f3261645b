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
// The run's counts of every character decide which characters are drawn more
// often; they live in the window, so a title-bar close forgets them with
// everything else. Hiding the window keeps them and the last score, and
// abandons a session that is still going.

#include <memory>
#include <string>
#include <vector>

#include "practice/random.h"
#include "practice/statistics.h"
#include "practice/timing.h"
#include "ui/framework/managed_window.h"
#include "ui/windows/practice_player.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tinkvell::ui {

class TextBox;

class Form10 final : public ManagedWindow {
    Q_OBJECT

public:
    // The window with its own player and a generator seeded from `seed`.
    Form10(WindowManager& manager, std::unique_ptr<PracticePlayer> player, std::uint64_t seed);

    // The lesson currently chosen, 1 to 40.
    [[nodiscard]] int lesson() const;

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
    void soundFinished();
    void soundInterrupted();
    void abandon();
    void setPhase(Phase phase);
    void showLessonCharacters();

    std::unique_ptr<PracticePlayer> m_player;
    practice::Pcg32 m_random;
    practice::RunStatistics m_statistics;
    Phase m_phase = Phase::Idle;
    std::vector<std::u32string> m_sent; // the session's groups
    practice::Speeds m_speeds;          // the session's speeds
    int m_sessionLesson = 1;
    // The groups begun before the sound broke off; all of them when it did not.
    std::size_t m_groupsHeard = 0;

    QLabel* m_Label1 = nullptr;
    QComboBox* m_Combo1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_Label3 = nullptr;
    QSpinBox* m_Spin1 = nullptr;
    QLabel* m_Label4 = nullptr;
    QSpinBox* m_Spin2 = nullptr;
    QLabel* m_Label5 = nullptr;
    QSpinBox* m_Spin3 = nullptr;
    QLabel* m_Label6 = nullptr;
    QSpinBox* m_Spin4 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QLabel* m_Label7 = nullptr;
    QLabel* m_Label8 = nullptr;
    TextBox* m_T1 = nullptr;
    QLabel* m_Label9 = nullptr;
    TextBox* m_T2 = nullptr;
    QPushButton* m_Command2 = nullptr;
};

// The window with the program's player and a random seed.
[[nodiscard]] ManagedWindow* makeForm10(WindowManager& manager);

} // namespace tinkvell::ui
