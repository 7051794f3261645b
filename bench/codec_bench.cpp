// Encoder and decoder throughput with the default symbols.

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "codec/morse_codec.h"

namespace {

using namespace tinkvell::codec;

void BM_Encode(benchmark::State& state)
{
    const std::u16string plain =
        tinkvell::bench::plainWords(static_cast<std::size_t>(state.range(0)));
    const SymbolSet symbols;
    std::size_t written = 0;
    for (auto _ : state) {
        Outcome outcome = encode(plain, symbols);
        written += std::get<Done>(outcome).result.text.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_Encode)->Arg(65536)->Arg(16777216)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state)
{
    const SymbolSet symbols;
    const Outcome encoded =
        encode(tinkvell::bench::plainWords(static_cast<std::size_t>(state.range(0))), symbols);
    const std::u16string& morse = std::get<Done>(encoded).result.text;
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
}
BENCHMARK(BM_Decode)->Arg(65536)->Arg(16777216)->Unit(benchmark::kMillisecond);

} // namespace
