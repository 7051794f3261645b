#include "ui/practice/practice_mode.h"

#include <QLabel>

#include "practice/prosigns.h"
#include "practice/score_report.h"
#include "practice/scoring.h"
#include "ui/widgets/prompt_box.h"

namespace tinkvell::ui {

PracticeMode::PracticeMode(PracticePlayer& player, PracticeControls controls,
                           practice::Pcg32& random, PracticeClock clock)
    : m_player(player), m_controls(std::move(controls)), m_random(random), m_clock(std::move(clock))
{
}

void PracticeMode::abandon()
{
    if (m_running) {
        m_player.stop();
        m_running = false;
    }
}

bool PracticeMode::play(const PracticeSound& sound)
{
    m_statusBeforePlay = m_controls.status->text();
    PracticeSound onAir = sound;
    onAir.onAir = m_settings.onAir;
    if (m_player.play(onAir)) {
        m_played = std::move(onAir);
        return true;
    }
    PromptBox::warning(m_controls.window, noSoundDeviceMessage());
    return false;
}

void PracticeMode::soundFailed()
{
    if (!m_running) {
        return;
    }
    m_controls.status->setText(m_statusBeforePlay);
    playFailed();
    PromptBox::warning(m_controls.window, noSoundDeviceMessage());
}

void PracticeMode::finishRun()
{
    m_player.stop();
    m_running = false;
    emit runEnded();
}

QString soundInterruptedText()
{
    return QStringLiteral("声音中断了（声音输出设备或声音服务出了问题）。");
}

QString fromUtf32(std::u32string_view text)
{
    return QString::fromStdU16String(practice::toUtf16(text));
}

QString shownText(std::u32string_view text)
{
    return QString::fromStdU16String(practice::shownText(text));
}

std::vector<ChartBar> countBars(std::span<const practice::CharacterCount> counts, bool upperCase)
{
    std::vector<ChartBar> bars;
    for (const practice::CharacterCount& count : counts) {
        const QString label = shownText(std::u32string_view(&count.character, 1));
        bars.push_back({upperCase ? label.toUpper() : label, count.sent, count.right, -1,
                        count.sent > 0 && !practice::reachesPassMark(count.right, count.sent)});
    }
    return bars;
}

} // namespace tinkvell::ui
