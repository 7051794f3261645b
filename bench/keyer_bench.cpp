// The reading of key timings, which the sending window runs over the whole run
// on every key edge and every few tens of milliseconds while a letter may be
// ending: its cost grows with the run, so it is measured on long runs.

#include <benchmark/benchmark.h>

#include "keyer/fist_analysis.h"
#include "keyer/key_reader.h"
#include "tests/keyer/timeline_maker.h"

namespace {

using tinkvell::keyer::test::TimelineMaker;

// A run of `words` five-letter words at 20 字/分, timing uneven by a tenth.
TimelineMaker run(int words)
{
    TimelineMaker maker(0.1, 3);
    for (int i = 0; i < words; ++i) {
        maker.key(i % 2 == 0 ? U"paris" : U"kmurq", 20);
    }
    return maker.wait(3);
}

void BM_ReadKeying(benchmark::State& state)
{
    const TimelineMaker maker = run(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tinkvell::keyer::readKeying(maker.edges(), maker.now()));
    }
    state.counters["edges"] = static_cast<double>(maker.edges().size());
}
// 10 words; a quarter of an hour at 20 字/分 (300 words); an hour.
BENCHMARK(BM_ReadKeying)->Arg(10)->Arg(300)->Arg(1200)->Unit(benchmark::kMicrosecond);

void BM_AnalyseFist(benchmark::State& state)
{
    const TimelineMaker maker = run(static_cast<int>(state.range(0)));
    const auto reading = tinkvell::keyer::readKeying(maker.edges(), maker.now());
    for (auto _ : state) {
        const auto analysis = tinkvell::keyer::analyseFist(reading.elements);
        benchmark::DoNotOptimize(tinkvell::keyer::fistReport(analysis));
    }
}
BENCHMARK(BM_AnalyseFist)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
