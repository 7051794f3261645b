// The reading of key timings. The sending window reads the run again on every
// key edge and every few tens of milliseconds while a letter may be ending,
// through a KeyReader that keeps what it read up to the last closed mark: the
// cost of one such reading must not grow with the run. readKeying() reads a
// whole run from its start.

#include <cstdint>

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

// A run read as the sending window reads it, once at every edge: the cost per
// edge (items) stays the same however long the run.
void BM_ReadKeyingEachEdge(benchmark::State& state)
{
    const TimelineMaker maker = run(static_cast<int>(state.range(0)));
    const auto& edges = maker.edges();
    for (auto _ : state) {
        tinkvell::keyer::KeyReader reader;
        for (std::size_t n = 1; n <= edges.size(); ++n) {
            benchmark::DoNotOptimize(reader.read({edges.data(), n}, edges[n - 1].at));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(edges.size()));
}
BENCHMARK(BM_ReadKeyingEachEdge)->Arg(10)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

// The reading while the key rests at the end of a long run, as the window
// repeats it every few tens of milliseconds until a pause.
void BM_ReadKeyingWhileResting(benchmark::State& state)
{
    const TimelineMaker maker = run(static_cast<int>(state.range(0)));
    tinkvell::keyer::KeyReader reader;
    const double lastUp = maker.edges().back().at;
    double since = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.read(maker.edges(), lastUp + since));
        since = since < 1900 ? since + 30 : 0;
    }
}
BENCHMARK(BM_ReadKeyingWhileResting)->Arg(10)->Arg(1200)->Unit(benchmark::kMicrosecond);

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
