// Encoder and decoder throughput with the default symbols, without and with
// the extended characters or the telegraph code, and the cases that once grew
// faster than the text: a long run without any delimiter, and very long symbol
// strings. The "peak_bytes_per_unit" counters hold the process's peak memory
// over the units of the input (text and symbol strings together); run such a
// benchmark alone with --benchmark_filter to read it.

#include <optional>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "bench/peak_memory.h"
#include "codec/conversion_steps.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "codec/telegraph_code.h"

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

// The peak memory counter over `units` units of input.
void reportPeak(benchmark::State& state, std::size_t units)
{
    state.counters["peak_bytes_per_unit"] =
        tinkvell::bench::peakResidentBytes() / static_cast<double>(units);
}

// One code of N dots and no delimiter at all: an unknown code as long as the text.
void BM_DecodeLongRun(benchmark::State& state)
{
    const std::u16string morse(static_cast<std::size_t>(state.range(0)), u'·');
    const SymbolSet symbols;
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
    reportPeak(state, morse.size());
}
BENCHMARK(BM_DecodeLongRun)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);

// The same run with a two-unit separator, which takes the general decoder.
void BM_DecodeLongRunLongSeparator(benchmark::State& state)
{
    const std::u16string morse(static_cast<std::size_t>(state.range(0)), u'·');
    SymbolSet symbols;
    symbols.separator = u"//";
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
    reportPeak(state, morse.size());
}
BENCHMARK(BM_DecodeLongRunLongSeparator)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);

// A two-unit text decoded with a dot string of N units.
void BM_DecodeLongDot(benchmark::State& state)
{
    SymbolSet symbols;
    symbols.dot.assign(static_cast<std::size_t>(state.range(0)), u'·');
    const std::u16string morse = u"·—";
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols);
        benchmark::DoNotOptimize(outcome);
    }
    reportPeak(state, symbols.dot.size());
}
BENCHMARK(BM_DecodeLongDot)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);

// The text "e" decoded back from its own rendering with a dot string of N units.
void BM_DecodeLongDotCode(benchmark::State& state)
{
    SymbolSet symbols;
    symbols.dot.assign(static_cast<std::size_t>(state.range(0)), u'·');
    const std::u16string morse = symbols.dot + u"/";
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * symbols.dot.size()));
    reportPeak(state, symbols.dot.size() + morse.size());
}
BENCHMARK(BM_DecodeLongDotCode)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);

// A two-character text encoded with a dot string of N units.
void BM_EncodeLongDot(benchmark::State& state)
{
    SymbolSet symbols;
    symbols.dot.assign(static_cast<std::size_t>(state.range(0)), u'·');
    const std::u16string plain = u"ab";
    std::size_t written = 0;
    for (auto _ : state) {
        Outcome outcome = encode(plain, symbols);
        written = std::get<Done>(outcome).result.text.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * written));
    reportPeak(state, symbols.dot.size() + written);
}
BENCHMARK(BM_EncodeLongDot)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);

// The same words with no option, the extended characters, the telegraph
// code or both on (index 0 to 3 of the second argument): what turning an
// option on costs.
const CodecOptions kOptions[] = {{}, {true, false}, {false, true}, {true, true}};

void BM_EncodeWithOption(benchmark::State& state)
{
    const std::u16string plain =
        tinkvell::bench::plainWords(static_cast<std::size_t>(state.range(0)));
    const SymbolSet symbols;
    const CodecOptions& options = kOptions[state.range(1)];
    std::size_t written = 0;
    for (auto _ : state) {
        Outcome outcome = encode(plain, symbols, options);
        written += std::get<Done>(outcome).result.text.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_EncodeWithOption)
    ->Args({16777216, 0})
    ->Args({16777216, 1})
    ->Args({16777216, 2})
    ->Args({16777216, 3})
    ->Unit(benchmark::kMillisecond);

void BM_DecodeWithOption(benchmark::State& state)
{
    const SymbolSet symbols;
    const Outcome encoded =
        encode(tinkvell::bench::plainWords(static_cast<std::size_t>(state.range(0))), symbols);
    const std::u16string& morse = std::get<Done>(encoded).result.text;
    const CodecOptions& options = kOptions[state.range(1)];
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols, options);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
}
BENCHMARK(BM_DecodeWithOption)
    ->Args({16777216, 0})
    ->Args({16777216, 1})
    ->Args({16777216, 2})
    ->Args({16777216, 3})
    ->Unit(benchmark::kMillisecond);

// The first part of a conversion in steps, as the translation window makes
// it before it paints the start of a long result: 10 MiB of words, a part of
// 65536 units, with no option, the extended characters, the telegraph code
// or both (index 0 to 3 of the argument).
void BM_FirstStepEncode(benchmark::State& state)
{
    const std::u16string plain = tinkvell::bench::plainWords(std::size_t{10} << 20);
    const SymbolSet symbols;
    const CodecOptions& options = kOptions[state.range(0)];
    for (auto _ : state) {
        std::optional<ConversionSteps> steps = encodeInSteps(plain, symbols, options);
        std::u16string part;
        steps->next(part, std::size_t{1} << 16);
        benchmark::DoNotOptimize(part);
    }
}
BENCHMARK(BM_FirstStepEncode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FirstStepDecode(benchmark::State& state)
{
    const SymbolSet symbols;
    const CodecOptions& options = kOptions[state.range(0)];
    const Outcome encoded =
        encode(tinkvell::bench::plainWords(std::size_t{10} << 20), symbols, options);
    const std::u16string& morse = std::get<Done>(encoded).result.text;
    for (auto _ : state) {
        std::optional<ConversionSteps> steps = decodeInSteps(morse, symbols, options);
        std::u16string part;
        if (steps)
            steps->next(part, std::size_t{1} << 16);
        else
            part = std::get<Done>(decode(morse, symbols, options)).result.text;
        benchmark::DoNotOptimize(part);
    }
}
BENCHMARK(BM_FirstStepDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Chinese text with both options: characters with telegraph codes, marks,
// upper-case words and numbers, in the proportions of an ordinary message.
std::u16string chineseText(std::size_t length)
{
    std::vector<std::u16string> pieces;
    for (std::int32_t code = 1; code < 10000; code += 7) {
        if (const char32_t c = characterOfTelegraphCode(code); c != 0 && c < 0x10000)
            pieces.emplace_back(1, static_cast<char16_t>(c));
    }
    const std::u16string others[] = {u"，", u"。", u" ", u"Morse", u"2026", u"<AR>", u"？"};
    std::mt19937 random(42);
    std::u16string text;
    text.reserve(length + 8);
    while (text.size() < length) {
        if (random() % 6 == 0)
            text += others[random() % std::size(others)];
        else
            text += pieces[random() % pieces.size()];
    }
    text.resize(length);
    if (text.back() == u' ')
        text.back() = u'中';
    return text;
}

void BM_EncodeChinese(benchmark::State& state)
{
    const std::u16string plain = chineseText(static_cast<std::size_t>(state.range(0)));
    const SymbolSet symbols;
    std::size_t written = 0;
    for (auto _ : state) {
        Outcome outcome = encode(plain, symbols, kOptions[3]);
        written += std::get<Done>(outcome).result.text.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_EncodeChinese)->Arg(2097152)->Unit(benchmark::kMillisecond);

void BM_DecodeChinese(benchmark::State& state)
{
    const SymbolSet symbols;
    const Outcome encoded =
        encode(chineseText(static_cast<std::size_t>(state.range(0))), symbols, kOptions[3]);
    const std::u16string& morse = std::get<Done>(encoded).result.text;
    for (auto _ : state) {
        Outcome outcome = decode(morse, symbols, kOptions[3]);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * morse.size()));
}
BENCHMARK(BM_DecodeChinese)->Arg(2097152)->Unit(benchmark::kMillisecond);

} // namespace
