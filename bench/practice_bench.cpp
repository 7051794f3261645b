// The listening practice's work when a session starts and ends: drawing the
// longest session (5 minutes at 60 wpm, lesson 40) and scoring it against a
// typed answer with slips, and against a pasted answer far longer than the
// session (with and without spaces, up to 10 MiB, with its score report):
// scoring any paste must stay well under 100 ms, since it runs when Enter is
// pressed. Items are characters sent plus characters typed. The same for
// 抄收练习: the longest run of contacts (5 minutes at 60 wpm) scored against
// its copy with slips and against a pasted 10 MiB, with its report.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "practice/copy_content.h"
#include "practice/copy_scoring.h"
#include "practice/drawing.h"
#include "practice/koch.h"
#include "practice/score_report.h"
#include "practice/scoring.h"

namespace {

using namespace tinkvell::practice;

constexpr SessionPlan kLongest{.lesson = 40, .speeds = {60, 60}, .minutes = 5};

std::vector<std::u32string> longestSession()
{
    Pcg32 random(1);
    return drawSession(random, kLongest, RunStatistics{});
}

// The session typed with a wrong character every 7, a missed one every 11
// and every 20th group left out.
std::u16string answerWithSlips(const std::vector<std::u32string>& groups)
{
    std::u16string answer;
    std::size_t count = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g % 20 == 19) {
            continue;
        }
        for (const char32_t c : groups[g]) {
            ++count;
            if (count % 11 == 0) {
                continue;
            }
            answer += count % 7 == 0 ? u'k' : static_cast<char16_t>(c);
        }
        answer += u' ';
    }
    return answer;
}

std::size_t sentCharacters(const std::vector<std::u32string>& groups)
{
    return groups.size() * kGroupSize;
}

void BM_DrawLongestSession(benchmark::State& state)
{
    std::size_t characters = 0;
    for (auto _ : state) {
        Pcg32 random(1);
        const std::vector<std::u32string> groups = drawSession(random, kLongest, RunStatistics{});
        characters = sentCharacters(groups);
        benchmark::DoNotOptimize(groups.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * characters));
    state.counters["groups"] = static_cast<double>(characters / kGroupSize);
}
BENCHMARK(BM_DrawLongestSession)->Unit(benchmark::kMicrosecond);

void BM_ScoreLongestSession(benchmark::State& state)
{
    const std::vector<std::u32string> groups = longestSession();
    const std::u16string answer = answerWithSlips(groups);
    for (auto _ : state) {
        const SessionScore score = scoreSession(groups, answer, lessonCharacters(40));
        benchmark::DoNotOptimize(score.right);
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * (sentCharacters(groups) + answer.size())));
}
BENCHMARK(BM_ScoreLongestSession)->Unit(benchmark::kMillisecond);

// A pasted answer: `range(0)` characters in groups of three, or (with `range(1)` 0) without a
// space; the score and its report, as the window makes them on Enter.
void BM_ScorePastedAnswer(benchmark::State& state)
{
    const std::vector<std::u32string> groups = longestSession();
    const bool spaced = state.range(1) != 0;
    std::u16string answer;
    while (answer.size() < static_cast<std::size_t>(state.range(0))) {
        answer += spaced ? u"kmu " : u"kmuk";
    }
    std::size_t reportSize = 0;
    for (auto _ : state) {
        const SessionScore score = scoreSession(groups, answer, lessonCharacters(40));
        const std::u16string report = scoreReport(score, U"");
        reportSize = report.size();
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * (sentCharacters(groups) + answer.size())));
    state.counters["report"] = static_cast<double>(reportSize);
}
BENCHMARK(BM_ScorePastedAnswer)
    ->ArgNames({"characters", "spaced"})
    ->Args({100'000, 1})
    ->Args({2 << 20, 1})
    ->Args({10 << 20, 1})
    ->Args({10 << 20, 0})
    ->Unit(benchmark::kMillisecond);

std::vector<std::u32string> longestContacts()
{
    Pcg32 random(1);
    return wordsOf(drawCopyItems(random, CopyContent::Contacts, {60, 60}, 5));
}

// Arguments: characters pasted after the copy (0: the copy alone, with slips), and whether
// the paste has spaces.
void BM_ScoreCopy(benchmark::State& state)
{
    const std::vector<std::u32string> words = longestContacts();
    std::u16string answer = answerWithSlips(words);
    const auto pasted = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < pasted; ++i) {
        answer += state.range(1) != 0 && i % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + i % 26);
    }
    std::size_t reportSize = 0;
    for (auto _ : state) {
        const CopyScore score = scoreCopy(words, answer);
        const CopyReport report = copyReport(score, 20.0, {});
        reportSize = report.text.size();
        benchmark::DoNotOptimize(report.text.data());
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * (sentCharacters(words) + answer.size())));
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["report"] = static_cast<double>(reportSize);
}
BENCHMARK(BM_ScoreCopy)
    ->ArgNames({"pasted", "spaced"})
    ->Args({0, 1})
    ->Args({10 << 20, 1})
    ->Args({10 << 20, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
