#include "ui/practice/callsign_mode.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "record/practice_results.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

bool CallsignMode::start(const PracticeSettings& settings)
{
    m_settings = settings;
    m_copies.clear();
    m_speed = practice::nextCallsignSpeed(settings.speeds.characterWpm, true, true);
    m_controls.answer->setText({});
    m_controls.score->setText({});
    m_running = true;
    if (!playNext()) {
        m_running = false;
        m_controls.replay->setEnabled(false);
        return false;
    }
    return true;
}

bool CallsignMode::playNext()
{
    m_callsign = practice::drawCallsign(m_random);
    m_replayed = false;
    m_controls.answer->setText({});
    return playCurrent();
}

bool CallsignMode::playCurrent()
{
    if (!play(
            {fromUtf32(m_callsign), m_speed, m_speed, m_settings.toneHz, false, m_settings.band})) {
        return false;
    }
    m_controls.replay->setEnabled(!m_replayed);
    m_controls.status->setText(
        u"第 %1/%2 个呼号，%3 字/分：输入听到的呼号，按回车确认（可按“重听”再听一次）。"_s
            .arg(m_copies.size() + 1)
            .arg(practice::kCallsignsPerRun)
            .arg(m_speed));
    return true;
}

bool CallsignMode::keyPressed(const QKeyEvent& event)
{
    if (!m_running) {
        return false;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        judge();
        return true;
    }
    return false;
}

void CallsignMode::replay()
{
    if (!m_running || m_replayed) {
        return;
    }
    m_replayed = true;
    if (!playCurrent()) {
        finish();
    }
}

// The run's first callsign could not be played: the run does not begin, as when
// the first play is refused at once; any later one ends the run with the copies made.
void CallsignMode::playFailed()
{
    if (m_copies.empty() && !m_replayed) {
        m_running = false;
        m_controls.replay->setEnabled(false);
        emit runEnded();
        return;
    }
    finish();
}

void CallsignMode::judge()
{
    m_player.stop();
    const QString typed = m_controls.answer->text();
    const bool right = practice::isCallsignCopied(u16View(typed), m_callsign);
    m_copies.push_back({m_callsign, typed.toStdU16String(), m_speed, right});
    m_speed = practice::nextCallsignSpeed(m_speed, right, m_settings.fixedSpeed);
    m_controls.score->setText(QString::fromStdU16String(practice::callsignReport(m_copies)));
    const QString shownCall = fromUtf32(practice::shownCallsign(m_copies.back().callsign));
    if (static_cast<int>(m_copies.size()) >= practice::kCallsignsPerRun) {
        finish();
        return;
    }
    if (!playNext()) {
        finish();
        return;
    }
    m_controls.status->setText((right ? u"%1 抄对了。"_s : u"错了，是 %1。"_s).arg(shownCall) +
                               m_controls.status->text());
}

void CallsignMode::soundInterrupted()
{
    // The run ends with the copies made; the callsign cut off counts for nothing.
    if (!m_running) {
        return;
    }
    finish();
    m_controls.status->setText(soundInterruptedText() + m_controls.status->text());
}

void CallsignMode::end()
{
    if (!m_running) {
        return;
    }
    finish();
}

void CallsignMode::finish()
{
    m_controls.replay->setEnabled(false);
    if (m_copies.empty()) {
        m_controls.status->setText(u"练习已结束：还没有抄收任何呼号，不评分。"_s);
        finishRun();
        return;
    }
    int right = 0;
    for (const practice::CallsignCopy& copy : m_copies) {
        right += copy.right ? 1 : 0;
    }
    m_controls.score->setText(QString::fromStdU16String(practice::callsignReport(m_copies)));
    m_controls.status->setText(
        u"呼号练习结束：抄对 %1 / %2 个，得分 %3，最后速度 %4 字/分。"_s.arg(right)
            .arg(m_copies.size())
            .arg(practice::callsignScore(m_copies))
            .arg(m_speed));
    const std::vector<practice::CharacterCount> counts = practice::callsignCounts(m_copies);
    m_controls.showChart(u"各字符抄对次数"_s, countBars(counts, true));
    m_controls.report(record::callsignPractice(m_copies, m_settings.speeds.characterWpm));
    finishRun();
}

} // namespace tinkvell::ui
