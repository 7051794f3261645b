#pragma once

// "数字码组": four-digit groups (random, or the telegraph codes of common
// characters) for as many minutes as chosen, copied like the Koch groups:
// typed while they sound, Enter (or "结束") scores the groups heard. The
// status tells the speed as groups per minute (码/分) beside 字/分; with
// "短码" the digits are sent in their short forms. After the run the score
// shows the character of each code beside its group, and the chart the right
// copies per digit.

#include <vector>

#include "practice/code_groups.h"
#include "ui/practice/practice_mode.h"

namespace tinkvell::ui {

class CodeGroupMode final : public PracticeMode {
    Q_OBJECT

public:
    using PracticeMode::PracticeMode;

    bool start(const PracticeSettings& settings) override;
    bool keyPressed(const QKeyEvent& event) override;
    void soundFinished() override;
    void soundInterrupted() override;
    void end() override;

protected:
    void playFailed() override;

private:
    std::vector<practice::CodeGroup> m_groups;
    std::vector<std::u32string> m_digits;
    bool m_heard = false;          // the sound has ended, by itself or broken off
    std::size_t m_groupsHeard = 0; // then: the groups begun before it ended
};

} // namespace tinkvell::ui
