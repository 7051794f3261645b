#pragma once

// The analysis of a fist: how long the sender's dits, dahs and gaps are, in
// milliseconds and in units of the sender's own mean dit, how much they vary,
// and where they are off from the ideal 1, 3, 1, 3 and 7 units. Pauses (two
// seconds or more) separate runs and are left out.

#include <array>
#include <span>
#include <string>

#include "keyer/key_reader.h"

namespace tinkvell::keyer {

// The lengths of one kind of element. The spread is the standard deviation
// of the lengths (over all of them, not an estimate of a larger sample).
struct Lengths final {
    int count = 0;
    Millis meanMs = 0;
    Millis spreadMs = 0;
    double meanUnits = 0;
    double spreadUnits = 0;
};

struct FistAnalysis final {
    Millis unit = 0;        // the mean dit (a third of the mean dah when there is no dit)
    double wpm = 0;         // 1200 ms / unit; 0 when nothing was keyed
    double dahDitRatio = 0; // mean dah / mean dit; 0 unless both were keyed
    Lengths dits;
    Lengths dahs;
    Lengths elementGaps; // inside letters
    Lengths letterGaps;
    Lengths wordGaps;
};

// The figures of these elements.
[[nodiscard]] FistAnalysis analyseFist(std::span<const KeyElement> elements);

// The analysis as lines of text: the speed, the ratio, then one line per kind
// with its figures and, where a value is off, a verdict such as
// "划太短（2.4 点）". Empty when nothing was keyed.
[[nodiscard]] std::u16string fistReport(const FistAnalysis& analysis);

// The lengths in units, counted in bins of kHistogramBinUnits from 0; longer
// lengths count in the last bin.
inline constexpr double kHistogramBinUnits = 0.25;
inline constexpr std::size_t kHistogramBins = 40; // up to 10 units

struct Histogram final {
    std::array<int, kHistogramBins> marks{}; // dits and dahs
    std::array<int, kHistogramBins> gaps{};  // element, letter and word gaps
};

[[nodiscard]] Histogram histogramOf(std::span<const KeyElement> elements, Millis unit);

} // namespace tinkvell::keyer
