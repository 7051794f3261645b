/*
 * Runs instant-recognition practice. RecognitionRun keeps one RecognitionCount per character. draw
 * picks the next index with probability proportional to difficulty squared and counts it as
 * played. record, given that index and the judged outcome, then updates the difficulty and the
 * in-time and reaction totals. judgeAnswer and reactionSeconds turn a key press into an outcome,
 * with the typing time taken as the median of the samples. recognitionReport formats the counts as
 * a Chinese table.
 */
#include "practice/recognition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "practice/score_report.h"
#include "practice/scoring.h"

namespace tinkvell::practice {

namespace {

// Dividing a 32-bit number by 2^32 gives a value in [0, 1); the largest, 2^32 − 1, stays below 1.
constexpr double kTwoToThe32 = 4294967296.0;

std::u32string formatted(const char* format, double value)
{
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    // snprintf returns the length it would have written, so clamping to 0..31 keeps a truncated or
    // failed (negative) result inside the buffer.
    return {buffer, buffer + std::max(0, std::min(length, static_cast<int>(sizeof buffer) - 1))};
}

std::u32string padLeft(std::u32string text, std::size_t width)
{
    if (text.size() < width) {
        text.insert(0, width - text.size(), U' ');
    }
    return text;
}

} // namespace

bool RecognitionCount::isWeak() const noexcept
{
    // A character never played is not weak, so it is never suggested for more practice; the mark
    // itself comes from reachesPassMark.
    return played > 0 && !reachesPassMark(rightInTime, played);
}

Recognition judgeAnswer(bool right, double reactionSeconds) noexcept
{
    if (!right) {
        return Recognition::Wrong;
    }
    return reactionSeconds <= kAllowedReactionSeconds ? Recognition::RightInTime
                                                      : Recognition::RightLate;
}

double reactionSeconds(double afterSoundEnd, double typingSeconds) noexcept
{
    // An answer quicker than the typing time, say 0.8 s after the sound with 1.2 s typing, counts
    // as 0 s rather than as a negative time.
    return std::max(0.0, afterSoundEnd - typingSeconds);
}

double typingSeconds(std::vector<double> samples)
{
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    // Median: samples 0.9, 1.1, 3.0 give 1.1; with four samples, the middle two are averaged.
    return samples.size() % 2 == 1 ? samples[middle]
                                   : (samples[middle - 1] + samples[middle]) / 2.0;
}

double nextDifficulty(double difficulty, Recognition outcome) noexcept
{
    // From 100, one in-time answer gives 90; any other outcome, a skip included, adds 5, so a late
    // answer after that gives 95.
    return outcome == Recognition::RightInTime ? difficulty * kEasierFactor
                                               : difficulty + kHarderStep;
}

std::size_t pickBySquares(std::span<const double> difficulties, double uniform) noexcept
{
    double total = 0.0;
    for (const double d : difficulties) {
        total += d * d;
    }
    // The ticket is walked down by each square: difficulties 100 and 50 weigh 10000 and 2500, so a
    // uniform value below 0.8 picks index 0.
    double ticket = uniform * total;
    for (std::size_t i = 0; i < difficulties.size(); ++i) {
        ticket -= difficulties[i] * difficulties[i];
        if (ticket < 0.0) {
            return i;
        }
    }
    // Reached when no subtraction brings the ticket below 0, as when every difficulty is 0; an
    // empty span gives 0.
    return difficulties.empty() ? 0 : difficulties.size() - 1;
}

RecognitionRun::RecognitionRun(std::u32string_view characters)
{
    for (const char32_t c : characters) {
        m_counts.push_back({c});
    }
}

RecognitionRun::RecognitionRun(std::u32string_view characters, std::span<const double> difficulties)
    : RecognitionRun(characters)
{
    // Difficulties of the wrong length are ignored as a whole, leaving every character at 100, so
    // they are never paired with the wrong characters.
    if (difficulties.size() == m_counts.size()) {
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            m_counts[i].difficulty = difficulties[i];
        }
    }
}

std::size_t RecognitionRun::draw(Pcg32& random)
{
    std::vector<double> difficulties;
    difficulties.reserve(m_counts.size());
    for (const RecognitionCount& count : m_counts) {
        difficulties.push_back(count.difficulty);
    }
    const std::size_t index = pickBySquares(difficulties, random.next() / kTwoToThe32);
    // played counts the draw itself, before any answer, so a character drawn and then skipped
    // still counts as played.
    ++m_counts[index].played;
    return index;
}

void RecognitionRun::record(std::size_t index, Recognition outcome, double reactionSeconds)
{
    // at() throws std::out_of_range for an index outside the run.
    RecognitionCount& count = m_counts.at(index);
    count.difficulty = nextDifficulty(count.difficulty, outcome);
    if (outcome == Recognition::RightInTime) {
        ++count.rightInTime;
    }
    // Wrong and Skipped add no reaction time, so meanSeconds averages right answers only, late
    // ones included.
    if (outcome == Recognition::RightInTime || outcome == Recognition::RightLate) {
        ++count.answered;
        count.totalSeconds += reactionSeconds;
    }
}

std::u16string recognitionReport(std::span<const RecognitionCount> counts, double typingSeconds)
{
    std::u32string text = U"打字时间：" + formatted("%.2f", typingSeconds) +
                          U" 秒（已从反应时间中扣除）\n\n字符  播放  及时认对  平均反应  难度\n";
    std::u32string hard;
    for (const RecognitionCount& count : counts) {
        // The counts go through "%.0f" because formatted takes a double; a character with no timed
        // answers shows "—" in place of a mean.
        text +=
            std::u32string(1, count.character) + U"   " +
            padLeft(formatted("%.0f", count.played), 5) + U"  " +
            padLeft(formatted("%.0f", count.rightInTime), 8) + U"  " +
            (count.meanSeconds() >= 0 ? padLeft(formatted("%.2f", count.meanSeconds()), 6) + U" 秒"
                                      : std::u32string(U"       —")) +
            U"  " + padLeft(formatted("%.1f", count.difficulty), 5) + U"\n";
        // Weak characters are collected in table order, separated by spaces, for the closing line.
        if (count.isWeak()) {
            if (!hard.empty()) {
                hard += U' ';
            }
            hard += count.character;
        }
    }
    if (!hard.empty()) {
        text += U"\n下次多练：" + hard + U"\n";
    }
    return toUtf16(text);
}

} // namespace tinkvell::practice
