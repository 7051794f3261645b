#pragma once

// "单字符速认": one character of the lesson at a time, typed as soon as it is
// recognised. First the user's typing time is measured on five characters
// shown in the status line; then each character is played, and the first key
// pressed is the answer. A wrong answer replays the character until it is
// typed right; Space skips it; Enter (or "结束") ends the run, which also ends
// by itself at the first answer after the chosen number of minutes. The score
// box shows the current difficulty of every character of the lesson as the
// run goes on; after the run the chart shows the right answers and the mean
// reaction time per character.

#include <optional>
#include <vector>

#include "practice/recognition.h"
#include "ui/practice/practice_mode.h"

namespace tinkvell::ui {

class RecognitionMode final : public PracticeMode {
    Q_OBJECT

public:
    using PracticeMode::PracticeMode;

    bool start(const PracticeSettings& settings) override;
    bool keyPressed(const QKeyEvent& event) override;
    void soundStarted() override;
    void soundInterrupted() override;
    void end() override;

protected:
    void playFailed() override;

private:
    enum class Stage {
        Typing,    // measuring the typing time on characters shown
        Listening, // characters played and answered
    };

    void showPrompt();
    void typed(char32_t character);
    void answered(char32_t character);
    void skipped();
    void playNext();
    bool playCurrent();
    void showDifficulties();
    void finish();

    Stage m_stage = Stage::Typing;
    std::u32string m_characters;
    std::optional<practice::RecognitionRun> m_run;
    std::vector<double> m_typingSamples;
    double m_typingSeconds = 0;
    char32_t m_prompt = 0;
    bool m_hasSignals = false; // the lesson has signals ("<SK>"), typed with several keys
    QString m_signalTyped;     // the keys of a signal typed so far, from its "<"
    double m_promptShownAt = 0;
    std::size_t m_current = 0;
    bool m_firstTry = true;
    double m_soundEndsAt = 0; // when the last element of the character played ends
    double m_runStartedAt = 0;
    int m_played = 0;
    QString m_lastOutcome;
};

} // namespace tinkvell::ui
