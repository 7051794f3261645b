#include "ui/practice/copy_mode.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>

#include "practice/score_report.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

QString wordText(std::u32string_view text) { return fromUtf32(text); }

// The background of a character marked in the score: wrong red, missed orange, extra blue.
QColor markColour(practice::Mark mark)
{
    switch (mark) {
    case practice::Mark::Wrong:
        return {0xFF, 0xB3, 0xB3};
    case practice::Mark::Missed:
        return {0xFF, 0xD8, 0x8A};
    case practice::Mark::Extra:
        return {0xB3, 0xD1, 0xFF};
    case practice::Mark::Right:
        break;
    }
    return {};
}

// Right copies per character over the alignment, in the order the characters first came.
std::vector<practice::CharacterCount> countsOf(const practice::CopyScore& score)
{
    std::vector<practice::CharacterCount> counts;
    for (const practice::GroupPair& pair : score.words) {
        for (const practice::AlignedCharacter& column : pair.columns) {
            if (column.sent == 0) {
                continue;
            }
            auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& count) {
                return count.character == column.sent;
            });
            if (found == counts.end()) {
                counts.push_back({column.sent, 0, 0});
                found = counts.end() - 1;
            }
            ++found->sent;
            found->right += column.mark == practice::Mark::Right ? 1 : 0;
        }
    }
    std::sort(counts.begin(), counts.end(),
              [](const auto& a, const auto& b) { return a.character < b.character; });
    return counts;
}

} // namespace

void CopyMode::setTextWords(std::vector<std::u32string> words)
{
    m_textWords = std::move(words);
    m_nextTextWord = 0;
}

bool CopyMode::start(const PracticeSettings& settings)
{
    m_settings = settings;
    const std::size_t count = settings.headCopy ? kHeadCopyItems : 0;
    if (settings.copyContent == practice::CopyContent::TextFile) {
        m_items = practice::textFileItems(m_textWords, m_nextTextWord, settings.speeds,
                                          settings.minutes, settings.headCopy, count);
    } else {
        m_items = practice::drawCopyItems(m_random, settings.copyContent, settings.speeds,
                                          settings.minutes, count);
    }
    if (m_items.empty()) {
        m_controls.status->setText(u"请先按“选择文件…”选一个文本文件。"_s);
        return false;
    }
    m_current = 0;
    m_heard = false;
    m_heardSeconds = 0;
    m_wordsHeard = 0;
    m_headAnswers.clear();
    m_startedAt = now();
    m_controls.answer->setText({});
    m_controls.score->setText({});
    m_controls.score->setExtraSelections({});
    m_running = true;
    if (!playItem()) {
        m_running = false;
        return false;
    }
    return true;
}

std::vector<std::u32string> CopyMode::segmentWords() const
{
    return practice::wordsOf(std::span(m_items).subspan(m_current, m_segmentEnd - m_current));
}

practice::Speeds CopyMode::segmentSpeeds() const
{
    const int wpm = m_items[m_current].characterWpm;
    return wpm > 0 ? practice::normalized({wpm, wpm}) : m_settings.speeds;
}

// While listening, the items at one speed sound as one text; a contact's overs each at their
// station's speed. In head copy each item sounds alone.
bool CopyMode::playItem()
{
    m_segmentEnd = m_current + 1;
    while (!m_settings.headCopy && m_segmentEnd < m_items.size() &&
           m_items[m_segmentEnd].characterWpm == m_items[m_current].characterWpm) {
        ++m_segmentEnd;
    }
    QStringList texts;
    for (std::size_t i = m_current; i < m_segmentEnd; ++i) {
        texts.append(wordText(m_items[i].text));
    }
    const practice::Speeds speeds = segmentSpeeds();
    if (!play({texts.join(u' '), speeds.characterWpm, speeds.effectiveWpm, m_settings.toneHz, false,
               m_settings.band})) {
        return false;
    }
    if (m_settings.headCopy) {
        m_controls.status->setText(
            u"心抄：第 %1/%2 个，%3 字/分。听完后输入，按回车确认。"_s.arg(m_current + 1)
                .arg(m_items.size())
                .arg(speeds.characterWpm));
    } else {
        m_controls.status->setText(
            u"边听边抄：%1 字/分，还有约 %2 秒。正在播放……"_s.arg(speeds.characterWpm)
                .arg(qRound(practice::itemsSeconds(std::span(m_items).subspan(m_current),
                                                   m_settings.speeds))));
    }
    return true;
}

bool CopyMode::keyPressed(const QKeyEvent& event)
{
    if (!m_running || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)) {
        return false;
    }
    if (m_settings.headCopy) {
        judgeHeadCopy();
    } else {
        end();
    }
    return true;
}

void CopyMode::soundFinished()
{
    if (!m_running || m_settings.headCopy || m_heard) {
        return;
    }
    m_heardSeconds += practice::sessionSeconds(segmentWords(), segmentSpeeds());
    if (m_segmentEnd < m_items.size()) {
        m_current = m_segmentEnd;
        if (!playItem()) {
            // Scored up to the overs heard; "结束" or Enter shows it.
            m_segmentEnd = m_current;
            m_heard = true;
            m_wordsHeard = practice::wordsOf(std::span(m_items).first(m_current)).size();
        }
        return;
    }
    m_heard = true;
    m_wordsHeard = practice::wordsOf(m_items).size();
    m_controls.status->setText(u"播放完毕。输入完后按回车键评分。"_s);
}

// The items before the break are scored, and the words of those sounding that had begun.
void CopyMode::soundInterrupted()
{
    if (!m_running || m_heard) {
        return;
    }
    m_heard = true;
    const std::vector<std::u32string> current = segmentWords();
    const practice::Speeds speeds = segmentSpeeds();
    m_wordsHeard =
        practice::wordsOf(std::span(m_items).first(m_current)).size() + groupsBegunSoFar();
    m_heardSeconds += std::min(m_player.position(), practice::sessionSeconds(current, speeds));
    m_controls.status->setText(
        soundInterruptedText() +
        u"只为已听到的 %1 个词评分。输入完后按回车键评分。"_s.arg(m_wordsHeard));
    if (m_settings.headCopy) {
        m_current = m_items.size();
    }
}

void CopyMode::playFailed()
{
    if (m_current == 0 && m_headAnswers.isEmpty() && !m_heard) {
        m_running = false;
        emit runEnded();
        return;
    }
    end();
}

void CopyMode::judgeHeadCopy()
{
    if (m_current >= m_items.size()) {
        end();
        return;
    }
    m_player.stop();
    const practice::CopyItem& item = m_items[m_current];
    const QString answer = m_controls.answer->text();
    m_headAnswers.append(answer);
    const std::vector<std::u32string> sent =
        practice::wordsOf(std::span(m_items).subspan(m_current, 1));
    const practice::CopyScore score = practice::scoreCopy(sent, u16View(answer));
    QString line = u"%1. %2  发送：%3  抄收：%4"_s.arg(m_current + 1)
                       .arg(score.percent() == 100 ? u"对"_s : u"错"_s)
                       .arg(shownText(item.text))
                       .arg(answer.simplified());
    if (!item.note.empty()) {
        line += u"  （%1）"_s.arg(QString::fromStdU16String(item.note));
    }
    const QString shown = m_controls.score->text();
    m_controls.score->setText(shown.isEmpty() ? line : shown + u'\n' + line);
    m_controls.answer->setText({});
    ++m_current;
    if (m_current >= m_items.size()) {
        end();
        return;
    }
    if (!playItem()) {
        end();
    }
}

void CopyMode::end()
{
    if (!m_running) {
        return;
    }
    m_player.stop();
    std::vector<std::u32string> sent;
    QString answer;
    double seconds = 0;
    if (m_settings.headCopy) {
        const std::size_t judged = static_cast<std::size_t>(m_headAnswers.size());
        sent = practice::wordsOf(std::span(m_items).first(judged));
        answer = m_headAnswers.join(u' ');
        seconds = now() - m_startedAt;
    } else {
        std::size_t words = m_wordsHeard;
        seconds = m_heardSeconds;
        if (!m_heard) {
            const std::vector<std::u32string> current = segmentWords();
            const practice::Speeds speeds = segmentSpeeds();
            words =
                practice::wordsOf(std::span(m_items).first(m_current)).size() + groupsBegunSoFar();
            seconds += std::min(m_player.position(), practice::sessionSeconds(current, speeds));
        }
        sent = practice::wordsOf(m_items);
        sent.resize(std::min(words, sent.size()));
        answer = m_controls.answer->text();
    }
    if (sent.empty()) {
        m_controls.status->setText(u"练习已结束：还没有发出任何一个词，不评分。"_s);
        finishRun();
        return;
    }
    showResult(sent, answer, seconds);
    finishRun();
}

void CopyMode::showResult(std::span<const std::u32string> sent, const QString& answer,
                          double seconds)
{
    const practice::CopyScore score = practice::scoreCopy(sent, u16View(answer));
    const double wpm = practice::copyingWpm(score, seconds);
    std::vector<std::u16string> notes;
    for (const practice::CopyItem& item : m_items) {
        notes.push_back(item.note);
    }
    const practice::CopyReport report = practice::copyReport(score, wpm, notes);
    const QString head = m_settings.headCopy ? m_controls.score->text() + u"\n\n"_s : QString();
    m_controls.score->setText(head + QString::fromStdU16String(report.text));
    QList<QTextEdit::ExtraSelection> marks;
    for (const practice::MarkedSpan& span : report.spans) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_controls.score->document());
        selection.cursor.setPosition(
            m_controls.score->documentPosition(head.size() + static_cast<qsizetype>(span.from)));
        selection.cursor.setPosition(
            m_controls.score->documentPosition(head.size() + static_cast<qsizetype>(span.to)),
            QTextCursor::KeepAnchor);
        selection.format.setBackground(markColour(span.mark));
        marks.append(selection);
    }
    m_controls.score->setExtraSelections(marks);
    const QString summary =
        QString::fromStdU16String(practice::alignmentSummary(score)).trimmed().replace(u'\n', u' ');
    m_controls.score->setAccessibleDescription(summary);
    m_controls.status->setText(
        u"抄收练习：字符正确率 %1 %，词正确率 %2 %，抄收速度 %3 字/分。%4"_s.arg(score.percent())
            .arg(score.wordPercent())
            .arg(wpm, 0, 'f', 1)
            .arg(summary));
    m_controls.showChart(u"各字符抄对次数"_s, countBars(countsOf(score)));
}

} // namespace tinkvell::ui
