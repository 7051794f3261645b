// The keyer library on random input: the iambic keyer under random paddle
// events keeps its timing (marks of one or three units, spaces of at least
// one, edges alternating in time order); the reading of random key timings
// gives one element per closed mark and space, a text of known characters
// and single spaces, the same text when read as it grew, and an analysis and
// histogram without faults.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "keyer/fist_analysis.h"
#include "keyer/iambic_keyer.h"
#include "keyer/key_reader.h"

using namespace tinkvell::keyer;

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void fuzzKeyer(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return;
    }
    const IambicMode mode = (data[0] & 1U) != 0 ? IambicMode::B : IambicMode::A;
    IambicKeyer keyer(mode, 5 + data[1] % 46);
    Millis now = 0;
    for (std::size_t i = 2; i < size; ++i) {
        now += (data[i] >> 2U) * 7.0;
        keyer.setPaddle((data[i] & 1U) != 0 ? Paddle::Dah : Paddle::Dit, (data[i] & 2U) != 0, now);
    }
    keyer.advance(now + 100 * keyer.unit()); // a paddle still held keeps it sending
    const KeyTimeline& edges = keyer.edges();
    const Millis unit = keyer.unit();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        check(edges[i].down == (i % 2 == 0));
        if (i + 1 < edges.size()) {
            const Millis length = edges[i + 1].at - edges[i].at;
            if (edges[i].down) {
                check(std::abs(length - unit) < 1e-6 || std::abs(length - 3 * unit) < 1e-6);
            } else {
                check(length >= unit - 1e-6);
            }
        }
    }
}

void fuzzReader(const std::uint8_t* data, std::size_t size)
{
    KeyTimeline edges;
    Millis now = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        now += (data[i] | (data[i + 1] << 8U)) / 10.0;
        edges.push_back({now, edges.size() % 2 == 0});
    }
    const Millis end = now + (size % 3) * 500.0;
    const KeyReading reading = readKeying(edges, end);
    // Read as it grew, edge by edge, the run reads the same.
    KeyReader grown;
    for (std::size_t n = 1; n <= edges.size(); ++n) {
        (void)grown.read({edges.data(), n}, edges[n - 1].at);
    }
    check(grown.read(edges, end).text == reading.text);
    // Every closed mark, and the space after each but a last mark let go.
    check(edges.empty() || reading.elements.size() == edges.size() - 1);
    // Every space follows a letter.
    for (std::size_t i = 0; i < reading.text.size(); ++i) {
        check(reading.text[i] != u' ' || (i > 0 && reading.text[i - 1] != u' '));
    }
    const FistAnalysis analysis = analyseFist(reading.elements);
    (void)fistReport(analysis);
    (void)histogramOf(reading.elements, analysis.unit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzKeyer(data, size);
    fuzzReader(data, size);
    return 0;
}
