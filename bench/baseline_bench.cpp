// The physical floor the other benchmarks are measured against: a plain copy
// of the same number of UTF-16 units.

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

namespace {

void BM_MemcpyBaseline(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    const std::u16string source(units, u'·');
    std::u16string target(units, u'\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), units * sizeof(char16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * units));
}
BENCHMARK(BM_MemcpyBaseline)->Arg(65536)->Arg(16777216);

} // namespace
