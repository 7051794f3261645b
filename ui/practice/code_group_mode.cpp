#include "ui/practice/code_group_mode.h"

#include <QKeyEvent>
#include <QLabel>

#include "practice/score_report.h"
#include "practice/scoring.h"
#include "record/practice_results.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

bool CodeGroupMode::start(const PracticeSettings& settings)
{
    m_settings = settings;
    std::vector<practice::CodeGroup> groups = practice::drawCodeGroups(
        m_random, settings.codeGroupKind, settings.speeds, settings.minutes);
    std::vector<std::u32string> digits = practice::digitsOf(groups);
    QStringList texts;
    for (const std::u32string& group : digits) {
        texts.append(fromUtf32(group));
    }
    if (!play({texts.join(u' '), settings.speeds.characterWpm, settings.speeds.effectiveWpm,
               settings.toneHz, settings.speeds.shortDigits, settings.band})) {
        return false;
    }
    m_groups = std::move(groups);
    m_digits = std::move(digits);
    m_heard = false;
    m_running = true;
    m_controls.answer->setText({});
    m_controls.score->setText({});
    m_controls.status->setText(
        u"数字码组：共 %1 组，约 %2 秒，%3 码/分（%4 字/分%5）。正在播放……"_s.arg(m_digits.size())
            .arg(qRound(practice::sessionSeconds(m_digits, settings.speeds)))
            .arg(practice::groupsPerMinute(m_digits, settings.speeds), 0, 'f', 1)
            .arg(settings.speeds.characterWpm)
            .arg(settings.speeds.shortDigits ? u"，短码"_s : QString()));
    return true;
}

bool CodeGroupMode::keyPressed(const QKeyEvent& event)
{
    if (m_running && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)) {
        end();
        return true;
    }
    return false;
}

void CodeGroupMode::soundFinished()
{
    if (m_running && !m_heard) {
        m_heard = true;
        m_groupsHeard = m_digits.size();
        m_controls.status->setText(u"播放完毕。输入完后按回车键评分。"_s);
    }
}

// Only the groups begun before the break are scored.
void CodeGroupMode::soundInterrupted()
{
    if (m_running && !m_heard) {
        m_heard = true;
        m_groupsHeard = groupsBegunSoFar();
        m_controls.status->setText(
            soundInterruptedText() +
            u"只为已听到的 %1 组评分。输入完后按回车键评分。"_s.arg(m_groupsHeard));
    }
}

// The run's one sound could not be played: the run does not begin.
void CodeGroupMode::playFailed()
{
    m_running = false;
    emit runEnded();
}

void CodeGroupMode::end()
{
    if (!m_running) {
        return;
    }
    const std::size_t begun = m_heard ? m_groupsHeard : groupsBegunSoFar();
    if (begun == 0) {
        m_controls.status->setText(u"练习已结束：还没有发出任何一组，不评分。"_s);
        finishRun();
        return;
    }
    const std::span<const std::u32string> heard = std::span(m_digits).first(begun);
    const QString answer = m_controls.answer->text();
    const practice::SessionScore score =
        practice::scoreSession(heard, u16View(answer), practice::kDigits);
    std::vector<std::u32string> notes;
    for (std::size_t i = 0; i < begun; ++i) {
        notes.push_back(m_groups[i].character != 0 ? std::u32string(1, m_groups[i].character)
                                                   : std::u32string());
    }
    std::u32string weak;
    for (const practice::CharacterCount& count : score.characters) {
        if (count.sent > 0 && !practice::reachesPassMark(count.right, count.sent)) {
            weak += count.character;
        }
    }
    m_controls.score->setText(QString::fromStdU16String(practice::scoreReport(score, weak, notes)));
    m_controls.status->setText(
        u"数字码组：正确率 %1 %（%2 组，%3 码/分，%4 字/分）。"_s.arg(score.percent())
            .arg(begun)
            .arg(practice::groupsPerMinute(heard, m_settings.speeds), 0, 'f', 1)
            .arg(m_settings.speeds.characterWpm));
    m_controls.showChart(u"各数字抄对次数"_s, countBars(score.characters));
    m_controls.report(record::codeGroupPractice(score, m_settings.speeds));
    finishRun();
}

} // namespace tinkvell::ui
