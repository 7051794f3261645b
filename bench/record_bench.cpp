// The learner's record at 10,000 practices: reading it from its text (the
// part of opening a record that does not draw), saving it the first time
// after opening, and adding one practice and saving it as every finished
// practice does (goal: at most 20 ms). BM_ParseJsonOnly is the JSON parser
// building its whole tree of the same text, which the reader does without.

#include <string>

#include <benchmark/benchmark.h>

#include "record/learner_record.h"

namespace {

using namespace tinkvell::record;

constexpr int kPractices = 10'000;
constexpr char32_t kCharacters[] = U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x";

// A Koch practice of lesson 20: the lesson's 21 characters each with its counts.
Practice kochPractice(int index)
{
    Practice practice;
    practice.time = "2026-03-01T20:15:03+08:00";
    practice.mode = index % 4 == 0 ? Mode::Recognition : Mode::Koch;
    practice.lesson = 20;
    practice.characterWpm = 20;
    practice.effectiveWpm = 10;
    practice.right = 230 + index % 20;
    practice.total = 250;
    practice.passed = index % 7 == 0;
    for (int i = 0; i < 21; ++i) {
        practice.characters.push_back(
            {.character = kCharacters[i],
             .sent = 12,
             .right = 10 + (index + i) % 3,
             .reactions = practice.mode == Mode::Recognition ? 3 : 0,
             .reactionSeconds = practice.mode == Mode::Recognition ? 0.625 : 0.0});
    }
    return practice;
}

const std::string& recordText()
{
    static const std::string text = [] {
        Record record;
        for (int i = 0; i < kPractices; ++i) {
            record.addPractice(kochPractice(i));
        }
        return record.toText();
    }();
    return text;
}

void BM_OpenRecord(benchmark::State& state)
{
    const std::string& text = recordText();
    for (auto _ : state) {
        ReadResult read = readRecord(text);
        benchmark::DoNotOptimize(read);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_OpenRecord)->Unit(benchmark::kMillisecond);

// The JSON parser building its whole tree of the same text, for comparison.
void BM_ParseJsonOnly(benchmark::State& state)
{
    const std::string& text = recordText();
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

void BM_FirstSaveAfterOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Record record = *readRecord(recordText()).record;
        state.ResumeTiming();
        record.addPractice(kochPractice(1));
        benchmark::DoNotOptimize(record.toText());
    }
}
BENCHMARK(BM_FirstSaveAfterOpen)->Unit(benchmark::kMillisecond);

void BM_AddPracticeAndSave(benchmark::State& state)
{
    Record record = *readRecord(recordText()).record;
    benchmark::DoNotOptimize(record.toText());
    int index = 0;
    for (auto _ : state) {
        record.addPractice(kochPractice(++index));
        std::string text = record.toText();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_AddPracticeAndSave)->Unit(benchmark::kMillisecond);

} // namespace
