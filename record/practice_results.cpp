#include "record/practice_results.h"

#include <algorithm>
#include <map>

namespace tinkvell::record {

namespace {

constexpr long long kIntLimit = 1'000'000'000LL;

std::vector<CharacterResult> sentCharacters(std::span<const practice::CharacterCount> counts)
{
    std::vector<CharacterResult> results;
    for (const practice::CharacterCount& count : counts) {
        if (count.sent > 0) {
            results.push_back(
                {.character = count.character, .sent = count.sent, .right = count.right});
        }
    }
    return results;
}

Practice scored(Mode mode, const practice::SessionScore& score, practice::Speeds speeds)
{
    Practice practice;
    practice.mode = mode;
    practice.characterWpm = speeds.characterWpm;
    practice.effectiveWpm = speeds.effectiveWpm;
    practice.right = score.right;
    practice.total = score.columns;
    practice.characters = sentCharacters(score.characters);
    return practice;
}

} // namespace

Practice kochPractice(const practice::SessionScore& score, int lesson, practice::Speeds speeds)
{
    Practice practice = scored(Mode::Koch, score, speeds);
    practice.lesson = lesson;
    practice.passed = score.passed();
    return practice;
}

Practice recognitionPractice(std::span<const practice::RecognitionCount> counts, int lesson,
                             int characterWpm)
{
    Practice practice;
    practice.mode = Mode::Recognition;
    practice.lesson = lesson;
    practice.characterWpm = characterWpm;
    practice.effectiveWpm = characterWpm;
    for (const practice::RecognitionCount& count : counts) {
        if (count.played == 0) {
            continue;
        }
        practice.right += count.rightInTime;
        practice.total += count.played;
        practice.characters.push_back(
            {.character = count.character,
             .sent = count.played,
             .right = count.rightInTime,
             .reactions = count.answered,
             .reactionSeconds = count.answered > 0 ? count.meanSeconds() : 0.0});
    }
    return practice;
}

Practice callsignPractice(std::span<const practice::CallsignCopy> copies, int startWpm)
{
    Practice practice;
    practice.mode = Mode::Callsigns;
    practice.characterWpm = startWpm;
    practice.effectiveWpm = startWpm;
    for (const practice::CallsignCopy& copy : copies) {
        ++practice.total;
        if (copy.right) {
            ++practice.right;
            practice.callsignBestWpm = std::max(practice.callsignBestWpm, copy.wpm);
        }
    }
    const std::vector<practice::CharacterCount> counts = practice::callsignCounts(copies);
    practice.characters = sentCharacters(counts);
    return practice;
}

Practice codeGroupPractice(const practice::SessionScore& score, practice::Speeds speeds)
{
    return scored(Mode::CodeGroups, score, speeds);
}

Practice echoPractice(const keyer::EchoDrill& drill)
{
    Practice practice;
    practice.mode = Mode::EchoDrill;
    practice.right = drill.rightCharacters();
    practice.total = drill.promptedCharacters();
    std::map<char32_t, CharacterResult> counts;
    for (const keyer::EchoItem& item : drill.items()) {
        for (std::size_t i = 0; i < item.prompt.size(); ++i) {
            CharacterResult& count = counts[item.prompt[i]];
            count.character = item.prompt[i];
            ++count.sent;
            count.right += i < item.right.size() && item.right[i] ? 1 : 0;
        }
    }
    for (auto& entry : counts) {
        practice.characters.push_back(std::move(entry.second));
    }
    return practice;
}

Practice fistPractice(const keyer::FistAnalysis& analysis)
{
    Practice practice;
    practice.mode = Mode::FistAnalysis;
    practice.fist = FistFigures{.wpm = analysis.wpm,
                                .dahDitRatio = analysis.dahDitRatio,
                                .ditSpread = analysis.dits.spreadUnits,
                                .dahSpread = analysis.dahs.spreadUnits,
                                .elementGapSpread = analysis.elementGaps.spreadUnits,
                                .letterGapSpread = analysis.letterGaps.spreadUnits,
                                .wordGapSpread = analysis.wordGaps.spreadUnits};
    return practice;
}

practice::RunStatistics courseStatistics(const Course& course)
{
    practice::RunStatistics statistics;
    for (const auto& [character, result] : course.characters) {
        // Counts beyond an int are far beyond any weighting; the ratio is what matters.
        const long long scale = result.sent > kIntLimit ? result.sent / kIntLimit + 1 : 1;
        statistics.add(character, static_cast<int>(result.sent / scale),
                       static_cast<int>(result.right / scale));
    }
    return statistics;
}

std::vector<double> startingDifficulties(const Course& course, std::u32string_view characters)
{
    std::vector<double> difficulties;
    for (const char32_t character : characters) {
        const auto found = course.characters.find(character);
        if (found == course.characters.end() || found->second.reactions == 0) {
            difficulties.push_back(practice::kStartDifficulty);
            continue;
        }
        difficulties.push_back(
            std::clamp(practice::kStartDifficulty * found->second.reactionSeconds /
                           practice::kAllowedReactionSeconds,
                       kEasiestFromRecord, kHardestFromRecord));
    }
    return difficulties;
}

} // namespace tinkvell::record
