// Throughput of the text transforms on plain typed text, and of the decimal
// to binary conversion on a long number. Items are UTF-16 units read.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "transforms/text_transforms.h"

namespace {

using namespace tinkvell::transforms;

// `units` units of lower-case words and digits, one space between words;
// always the same text for the same length.
Text typedText(std::size_t units)
{
    static constexpr char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    Text text;
    text.reserve(units);
    while (text.size() < units) {
        if (!text.empty())
            text.push_back(u' ');
        for (std::uint32_t length = 1 + next() % 9; length > 0 && text.size() < units; --length)
            text.push_back(kLetters[next() % 36]);
    }
    text.resize(units);
    if (text.back() == u' ')
        text.back() = u'x';
    return text;
}

template <typename Transform>
void runTransform(benchmark::State& state, Transform transform)
{
    const Text text = typedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Text out = transform(text);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Reverse(benchmark::State& state)
{
    runTransform(state, [](TextView t) { return reverseText(t); });
}

void BM_Rotate(benchmark::State& state)
{
    runTransform(state,
                 [](TextView t) { return rotateText(t, t.size() / 3, RotateDirection::Forward); });
}

void BM_RailFenceInterleave(benchmark::State& state)
{
    runTransform(state, [](TextView t) { return railFenceInterleave(t); });
}

void BM_RailFenceSplit(benchmark::State& state)
{
    runTransform(state, [](TextView t) { return railFenceSplit(t); });
}

// A plain copy into a new text: the least any transform that returns a new
// text pays (allocation and first touch of the result, one read, one write).
void BM_TextCopy(benchmark::State& state)
{
    runTransform(state, [](TextView t) { return Text(t); });
}

BENCHMARK(BM_TextCopy)->Arg(65536)->Arg(16777216);
BENCHMARK(BM_Reverse)->Arg(65536)->Arg(16777216);
BENCHMARK(BM_Rotate)->Arg(65536)->Arg(16777216);
BENCHMARK(BM_RailFenceInterleave)->Arg(65536)->Arg(16777216);
BENCHMARK(BM_RailFenceSplit)->Arg(65536)->Arg(16777216);

// One conversion of a number of the given number of digits; items are
// decimal digits read.
void BM_DecimalToBinary(benchmark::State& state)
{
    const auto digits = static_cast<std::size_t>(state.range(0));
    std::uint32_t seed = 99;
    DecimalNumber number;
    number.digits.push_back('7');
    while (number.digits.size() < digits) {
        seed = seed * 1664525U + 1013904223U;
        number.digits.push_back(static_cast<char>('0' + (seed >> 8) % 10));
    }
    for (auto _ : state) {
        Text bits = decimalToBinary(number);
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(digits));
}

BENCHMARK(BM_DecimalToBinary)->Arg(100000)->Arg(1048576)->Unit(benchmark::kMillisecond);

} // namespace
