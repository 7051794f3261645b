#include "ui/practice/recognition_mode.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>

#include "practice/koch.h"
#include "practice/prosigns.h"
#include "practice/scoring.h"
#include "record/practice_results.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// The character a key typed stands for, in the form the lesson's characters are written.
std::optional<char32_t> typedCharacter(const QString& text)
{
    const std::vector<std::u32string> groups = practice::typedGroups(u16View(text));
    if (groups.empty() || groups.front().empty()) {
        return std::nullopt;
    }
    return groups.front().front();
}

QString shown(char32_t character)
{
    return shownText(std::u32string_view(&character, 1)).toUpper();
}

} // namespace

bool RecognitionMode::start(const PracticeSettings& settings)
{
    m_settings = settings;
    m_characters = std::u32string(practice::lessonCharacters(settings.order, settings.lesson));
    m_run.emplace(m_characters, settings.difficulties);
    m_hasSignals = std::any_of(m_characters.begin(), m_characters.end(),
                               [](char32_t c) { return !practice::signalText(c).empty(); });
    m_signalTyped.clear();
    m_typingSamples.clear();
    m_stage = Stage::Typing;
    m_played = 0;
    m_lastOutcome.clear();
    m_running = true;
    m_controls.answer->setText({});
    m_controls.score->setText({});
    showPrompt();
    return true;
}

void RecognitionMode::showPrompt()
{
    // The typing time is measured on characters of one key: a signal ("<SK>") takes several.
    do {
        m_prompt = m_characters[m_random.below(static_cast<std::uint32_t>(m_characters.size()))];
    } while (!practice::signalText(m_prompt).empty() &&
             std::any_of(m_characters.begin(), m_characters.end(),
                         [](char32_t c) { return practice::signalText(c).empty(); }));
    m_promptShownAt = now();
    m_controls.status->setText(
        u"先测打字时间（%1/%2）：看到字符就立即输入它：  %3"_s.arg(m_typingSamples.size() + 1)
            .arg(practice::kTypingSamples)
            .arg(shown(m_prompt)));
}

bool RecognitionMode::keyPressed(const QKeyEvent& event)
{
    if (!m_running) {
        return false;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        end();
        return true;
    }
    if (event.text().isEmpty()) {
        return false; // Tab, arrows and the like keep their use
    }
    if (event.key() == Qt::Key_Space) {
        if (m_stage == Stage::Listening) {
            skipped();
        }
        return true;
    }
    std::optional<char32_t> character;
    if (!m_signalTyped.isEmpty() || (event.text() == u"<"_s && m_hasSignals)) {
        // A signal of the lesson is typed as it is written ("<SK>"): its keys are gathered
        // until the closing ">", then answered as its one character.
        constexpr qsizetype kLongestSignal = 8;
        m_signalTyped += event.text();
        if (!m_signalTyped.endsWith(u'>')) {
            if (m_signalTyped.size() > kLongestSignal) {
                m_signalTyped.clear();
            }
            return true;
        }
        const char32_t signal = practice::signalCharacter(u16View(m_signalTyped));
        m_signalTyped.clear();
        if (signal == 0) {
            return true;
        }
        character = signal;
    } else {
        character = typedCharacter(event.text());
    }
    if (character.has_value()) {
        if (m_stage == Stage::Typing) {
            typed(*character);
        } else {
            answered(*character);
        }
    }
    return true;
}

void RecognitionMode::typed(char32_t character)
{
    if (character != m_prompt) {
        return;
    }
    m_typingSamples.push_back(now() - m_promptShownAt);
    if (static_cast<int>(m_typingSamples.size()) < practice::kTypingSamples) {
        showPrompt();
        return;
    }
    m_typingSeconds = practice::typingSeconds(m_typingSamples);
    m_stage = Stage::Listening;
    m_runStartedAt = now();
    playNext();
}

void RecognitionMode::playNext()
{
    if (m_played > 0 && now() - m_runStartedAt >= 60.0 * m_settings.minutes) {
        finish();
        return;
    }
    m_current = m_run->draw(m_random);
    m_firstTry = true;
    ++m_played;
    if (!playCurrent()) {
        m_running = false;
        emit runEnded();
        return;
    }
    showDifficulties();
}

bool RecognitionMode::playCurrent()
{
    const char32_t character = m_characters[m_current];
    const practice::Speeds speeds{m_settings.speeds.characterWpm, m_settings.speeds.characterWpm};
    if (!play({fromUtf32(std::u32string_view(&character, 1)), speeds.characterWpm,
               speeds.effectiveWpm, m_settings.toneHz, false, m_settings.band})) {
        return false;
    }
    // The reaction counts from the end of the character's last element as the timeline has it.
    // The player's end report is no measure of that: it comes after the silence that follows
    // the character, and after a margin that lets the output drain. Counted from now, and
    // again when the sound has begun (the sound server may take a moment).
    m_soundEndsAt = now() + practice::characterSeconds(character, speeds);
    m_controls.status->setText(
        m_lastOutcome +
        u"第 %1 个字符：听到后立即输入（空格跳过，回车结束）。打字时间 %2 秒已扣除。"_s
            .arg(m_played)
            .arg(m_typingSeconds, 0, 'f', 2));
    return true;
}

void RecognitionMode::soundStarted()
{
    if (m_running && m_stage == Stage::Listening) {
        const practice::Speeds speeds{m_settings.speeds.characterWpm,
                                      m_settings.speeds.characterWpm};
        m_soundEndsAt = now() + practice::characterSeconds(m_characters[m_current], speeds);
    }
}

// As when the character cannot be played at once: the run ends without a result.
void RecognitionMode::playFailed()
{
    m_running = false;
    emit runEnded();
}

void RecognitionMode::soundInterrupted()
{
    // The run ends with what was answered; the character cut off is nobody's fault and counts
    // for nothing.
    if (!m_running || m_stage != Stage::Listening) {
        return;
    }
    finish();
    m_controls.status->setText(soundInterruptedText() + m_controls.status->text());
}

void RecognitionMode::answered(char32_t character)
{
    const char32_t expected = m_characters[m_current];
    m_player.stop();
    if (character != expected) {
        if (m_firstTry) {
            m_run->record(m_current, practice::Recognition::Wrong, 0);
        }
        m_firstTry = false;
        m_lastOutcome = u"输入的 %1 不对，再听一遍。"_s.arg(shown(character));
        showDifficulties();
        if (!playCurrent()) {
            m_running = false;
            emit runEnded();
        }
        return;
    }
    if (m_firstTry) {
        const double reaction = practice::reactionSeconds(now() - m_soundEndsAt, m_typingSeconds);
        const practice::Recognition outcome = practice::judgeAnswer(true, reaction);
        m_run->record(m_current, outcome, reaction);
        m_lastOutcome =
            (outcome == practice::Recognition::RightInTime ? u"%1 认对，反应 %2 秒。"_s
                                                           : u"%1 认对但太慢，反应 %2 秒。"_s)
                .arg(shown(expected))
                .arg(reaction, 0, 'f', 2);
    } else {
        m_lastOutcome = u"%1 这次输对了。"_s.arg(shown(expected));
    }
    playNext();
}

void RecognitionMode::skipped()
{
    m_player.stop();
    if (m_firstTry) {
        m_run->record(m_current, practice::Recognition::Skipped, 0);
    }
    m_lastOutcome = u"跳过了 %1。"_s.arg(shown(m_characters[m_current]));
    playNext();
}

void RecognitionMode::showDifficulties()
{
    m_controls.score->setText(
        QString::fromStdU16String(practice::recognitionReport(m_run->counts(), m_typingSeconds)));
}

void RecognitionMode::end()
{
    if (!m_running) {
        return;
    }
    if (m_stage == Stage::Typing) {
        m_controls.status->setText(u"练习已结束：还没有播放任何字符，不评分。"_s);
        finishRun();
        return;
    }
    // The character still waiting for its answer counts as skipped.
    if (m_firstTry) {
        m_run->record(m_current, practice::Recognition::Skipped, 0);
    }
    finish();
}

void RecognitionMode::finish()
{
    int right = 0;
    std::vector<ChartBar> bars;
    for (const practice::RecognitionCount& count : m_run->counts()) {
        right += count.rightInTime;
        bars.push_back({shown(count.character), count.played, count.rightInTime,
                        count.meanSeconds(), count.isWeak()});
    }
    showDifficulties();
    m_controls.status->setText(
        u"单字符速认结束：共 %1 个字符，及时认对 %2 个。"_s.arg(m_played).arg(right));
    m_controls.showChart(u"及时认对次数与平均反应时间"_s, std::move(bars));
    m_controls.report(record::recognitionPractice(m_run->counts(), m_settings.lesson,
                                                  m_settings.speeds.characterWpm));
    finishRun();
}

} // namespace tinkvell::ui
