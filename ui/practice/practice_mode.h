#pragma once

// A way of practising in the listening-practice window besides the Koch
// lessons (which the window runs itself, as it always has): instant
// recognition, callsigns, four-digit code groups, copying real traffic. A
// mode runs one run at a time through the window's shared controls (status
// line, answer box, score box, chart) and its player; the rules come from practice/, the mode only
// shows them and reads the keys.
//
// The window starts a run with the settings read from its boxes, hands the
// answer box's keys and the end of the sound to the running mode, and goes
// back to its idle state when the mode says the run has ended.

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "codec/morse_timing.h"
#include "practice/code_groups.h"
#include "practice/copy_content.h"
#include "practice/koch.h"
#include "practice/random.h"
#include "practice/scoring.h"
#include "practice/timing.h"
#include "record/learner_record.h"
#include "sound/band_conditions.h"
#include "ui/practice/practice_player.h"
#include "ui/widgets/result_chart.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace tinkvell::ui {

class TextBox;

// Seconds on a steady clock; the window tests inject their own.
using PracticeClock = std::function<double()>;

// The window's settings when a run starts.
struct PracticeSettings final {
    int lesson = 1;
    std::u32string order{practice::kKochOrder}; // the course's characters, lesson n the first n + 1
    practice::Speeds speeds;
    int toneHz = codec::kDefaultToneHz;
    int minutes = 1;
    bool fixedSpeed = false; // callsigns: the speed does not follow the copies
    practice::CodeGroupKind codeGroupKind = practice::CodeGroupKind::Random;
    practice::CopyContent copyContent = practice::CopyContent::CommonWords; // copying: 内容
    bool headCopy = false;        // copying: 心抄 rather than 边听边抄
    sound::BandConditions band;   // noise and fading on the air, off unless chosen
    sound::OnAirConditions onAir; // QRM, QRN, chirp, flutter, fist; off unless chosen
    // Single characters: each lesson character's difficulty to start at (empty: the start one).
    std::vector<double> difficulties;
};

// The window's controls a mode works through.
struct PracticeControls final {
    QWidget* window = nullptr;
    QLabel* status = nullptr;
    TextBox* answer = nullptr;
    TextBox* score = nullptr;
    QPushButton* replay = nullptr;
    // Shows the result chart above the score's text.
    std::function<void(const QString& title, std::vector<ChartBar> bars)> showChart;
    // Reports a finished run to the learner's record.
    std::function<void(record::Practice practice)> report;
};

class PracticeMode : public QObject {
    Q_OBJECT

public:
    PracticeMode(PracticePlayer& player, PracticeControls controls, practice::Pcg32& random,
                 PracticeClock clock);

    // Starts a run; false (after telling the user) when it could not start.
    virtual bool start(const PracticeSettings& settings) = 0;

    // A key pressed in the answer box during the run; true when the mode used it.
    virtual bool keyPressed(const QKeyEvent& event) = 0;

    // The sound of the last play has begun.
    virtual void soundStarted() {}

    // The sound of the last play could not start after all: the run goes on
    // as when play() is refused at once (the same warning, the status line as
    // before that play, and what the mode does then).
    void soundFailed();

    // The whole sound of the last play has been heard.
    virtual void soundFinished() {}

    // The sound broke off before its end (the player's position stays at what was heard).
    virtual void soundInterrupted() = 0;

    // Ends the run at the user's word ("结束") and shows its result.
    virtual void end() = 0;

    // Stops the run without a result (the window was hidden).
    void abandon();

    // The replay button was pressed.
    virtual void replay() {}

signals:
    // The run is over; the window goes back to its idle state.
    void runEnded();

protected:
    // Plays the sound; false, after the no-device warning, when it cannot be played.
    bool play(const PracticeSound& sound);

    // How many groups of the sound last played have begun to sound so far.
    [[nodiscard]] std::size_t groupsBegunSoFar() const
    {
        return groupsBegun(m_played, m_player.position());
    }

    // What the mode does when the last play() could not start: what it does
    // when play() returns false there.
    virtual void playFailed() = 0;

    // The run is over: nothing more plays.
    void finishRun();

    [[nodiscard]] double now() const { return m_clock(); }

    PracticePlayer& m_player;
    PracticeControls m_controls;
    practice::Pcg32& m_random;
    PracticeSettings m_settings;
    bool m_running = false;

private:
    PracticeClock m_clock;
    QString m_statusBeforePlay; // the status line before the last play
    PracticeSound m_played;     // the sound of the last play()
};

// Said when the sound broke off in the middle of a run.
[[nodiscard]] QString soundInterruptedText();

// The characters as text, each one as its own character (as the player sounds them).
[[nodiscard]] QString fromUtf32(std::u32string_view text);

// The characters as the learner reads them: a signal as it is written ("<SK>").
[[nodiscard]] QString shownText(std::u32string_view text);

// Bars for the chart from counts per character, weak when copied right less than 90 %.
[[nodiscard]] std::vector<ChartBar> countBars(std::span<const practice::CharacterCount> counts,
                                              bool upperCase = false);

} // namespace tinkvell::ui
