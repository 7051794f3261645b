#pragma once

// "呼号练习": 25 callsigns a run, played one at a time from the character
// speed chosen. The user types the callsign and presses Enter; a right copy
// raises the speed by 1 字/分 and a wrong one lowers it by 1 (not below 5),
// unless "固定速度" is checked. "重听" plays the callsign once more (once per
// callsign). The score box lists the copies as they are made; after the last
// one (or "结束") it shows the score (speed × length over the right copies)
// and the chart shows the right copies per character.

#include <vector>

#include "practice/callsigns.h"
#include "ui/practice/practice_mode.h"

namespace tinkvell::ui {

class CallsignMode final : public PracticeMode {
    Q_OBJECT

public:
    using PracticeMode::PracticeMode;

    bool start(const PracticeSettings& settings) override;
    bool keyPressed(const QKeyEvent& event) override;
    void soundInterrupted() override;
    void end() override;
    void replay() override;

protected:
    void playFailed() override;

    // The speed the next callsign is sent at, in 字/分.
    [[nodiscard]] int speed() const noexcept { return m_speed; }

private:
    bool playNext();
    bool playCurrent();
    void judge();
    void finish();

    std::vector<practice::CallsignCopy> m_copies;
    std::u32string m_callsign;
    int m_speed = 20;
    bool m_replayed = false;
};

} // namespace tinkvell::ui
