/*
 * Turns a run of read key elements into timing figures, a text report and a histogram. analyseFist
 * sorts the dits, dahs and three kinds of gap into separate lists, takes the unit from the mean
 * dit (or a third of the mean dah), then measures every list against that unit. fistReport turns
 * those figures into one line per kind, judging each mean against an Ideal range and its spread
 * against kUnsteady. histogramOf bins the same elements by length in units. Pauses are left out
 * everywhere.
 */
#include "keyer/fist_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tinkvell::keyer {

namespace {

constexpr double kDahUnits = 3;

// A value outside [low, high] units is off; so is a spread above
// kUnsteady of the mean.
struct Ideal final {
    std::u16string_view name;
    double low;
    double high;
};

// The dit is the unit itself, so its mean is 1 unit whenever there are dits; the open range means
// only the steadiness check can flag it.
constexpr Ideal kDitIdeal{u"点", 0, 1e9};
constexpr Ideal kDahIdeal{u"划", 2.5, 3.5};
constexpr Ideal kElementGapIdeal{u"码内间隔", 0.6, 1.5};
constexpr Ideal kLetterGapIdeal{u"字间隔", 2.5, 4};
constexpr Ideal kWordGapIdeal{u"词间隔", 5.5, 9};
constexpr double kUnsteady = 0.25;

// Mean and standard deviation over all values. The unit fields stay 0 when unit is 0, which the
// raw pass in analyseFist relies on. Example: 60 and 80 ms give a mean of 70 and a spread of 10;
// with a unit of 70 that is 1.00 and 0.14 units.
Lengths lengthsOf(const std::vector<Millis>& values, Millis unit)
{
    Lengths lengths;
    lengths.count = static_cast<int>(values.size());
    if (values.empty()) {
        return lengths;
    }
    double sum = 0;
    for (const Millis v : values) {
        sum += v;
    }
    lengths.meanMs = sum / lengths.count;
    double squares = 0;
    for (const Millis v : values) {
        squares += (v - lengths.meanMs) * (v - lengths.meanMs);
    }
    lengths.spreadMs = std::sqrt(squares / lengths.count);
    if (unit > 0) {
        lengths.meanUnits = lengths.meanMs / unit;
        lengths.spreadUnits = lengths.spreadMs / unit;
    }
    return lengths;
}

// ASCII from printf-style formatting, as UTF-16.
template <typename... Args>
std::u16string format(const char* pattern, Args... args)
{
    char buffer[64];
    // snprintf returns the length it would have written, so the loop also stops at the buffer's
    // last slot; a negative result gives empty text.
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    std::u16string text;
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) {
        text.push_back(static_cast<char16_t>(buffer[i]));
    }
    return text;
}

// Gives "name：无" when there is no value; otherwise the figures and at most one verdict. Too short
// or too long is checked before steadiness. Example: dahs averaging 2.4 units fall below 2.5 and
// end with "划太短（2.4 点）".
std::u16string line(const Ideal& ideal, const Lengths& lengths)
{
    std::u16string text(ideal.name);
    text += u"：";
    if (lengths.count == 0) {
        return text + u"无";
    }
    text += u"平均 " + format("%.0f", lengths.meanMs) + u" ms（" +
            format("%.2f", lengths.meanUnits) + u" 点），波动 ±" +
            format("%.0f", lengths.spreadMs) + u" ms（±" + format("%.2f", lengths.spreadUnits) +
            u" 点），共 " + format("%d", lengths.count) + u" 个";
    const std::u16string units = format("%.1f", lengths.meanUnits);
    // Appended piece by piece: GCC 12 at -O3 warns -Wrestrict (falsely) on a
    // literal plus a temporary string.
    const auto remark = [&](std::u16string_view what, const std::u16string& value) {
        text += u"。";
        text += ideal.name;
        text += what;
        text += value;
        text += u" 点）";
    };
    if (lengths.meanUnits < ideal.low) {
        remark(u"太短（", units);
    } else if (lengths.meanUnits > ideal.high) {
        remark(u"太长（", units);
    } else if (lengths.count > 1 && lengths.spreadMs > kUnsteady * lengths.meanMs) {
        remark(u"长短不稳（波动 ±", format("%.1f", lengths.spreadUnits));
    }
    return text;
}

} // namespace

FistAnalysis analyseFist(std::span<const KeyElement> elements)
{
    // Indexed by ElementKind, so the order Dit, Dah, ElementGap, LetterGap, WordGap must map to
    // 0..4; Pause is kept out.
    std::vector<Millis> values[5];
    for (const KeyElement& e : elements) {
        if (e.kind != ElementKind::Pause) {
            values[static_cast<int>(e.kind)].push_back(e.length);
        }
    }
    FistAnalysis analysis;
    // A first pass with unit 0 gives only the millisecond means from which the unit is chosen;
    // every list is measured again with it below.
    const Lengths rawDits = lengthsOf(values[0], 0);
    const Lengths rawDahs = lengthsOf(values[1], 0);
    if (rawDits.count > 0) {
        analysis.unit = rawDits.meanMs;
    } else if (rawDahs.count > 0) {
        analysis.unit = rawDahs.meanMs / kDahUnits;
    } else {
        // The unit stays 0, which fistReport reads as nothing keyed.
        return analysis;
    }
    analysis.wpm = wpmOfUnit(analysis.unit);
    if (rawDits.count > 0 && rawDahs.count > 0) {
        analysis.dahDitRatio = rawDahs.meanMs / rawDits.meanMs;
    }
    analysis.dits = lengthsOf(values[0], analysis.unit);
    analysis.dahs = lengthsOf(values[1], analysis.unit);
    analysis.elementGaps = lengthsOf(values[2], analysis.unit);
    analysis.letterGaps = lengthsOf(values[3], analysis.unit);
    analysis.wordGaps = lengthsOf(values[4], analysis.unit);
    return analysis;
}

std::u16string fistReport(const FistAnalysis& analysis)
{
    if (analysis.unit <= 0) {
        return {};
    }
    std::u16string text = u"速度：" + format("%.1f", analysis.wpm) + u" 字/分（点长 " +
                          format("%.0f", analysis.unit) + u" ms）\n";
    text += u"划点比：";
    // The ratio stays 0 unless both dits and dahs were keyed, and then shows as a dash.
    text += analysis.dahDitRatio > 0 ? format("%.2f", analysis.dahDitRatio) : u"—";
    text += u"（理想 3）\n";
    text += line(kDitIdeal, analysis.dits) + u'\n';
    text += line(kDahIdeal, analysis.dahs) + u'\n';
    text += line(kElementGapIdeal, analysis.elementGaps) + u'\n';
    text += line(kLetterGapIdeal, analysis.letterGaps) + u'\n';
    text += line(kWordGapIdeal, analysis.wordGaps);
    return text;
}

Histogram histogramOf(std::span<const KeyElement> elements, Millis unit)
{
    Histogram histogram;
    if (unit <= 0) {
        return histogram;
    }
    for (const KeyElement& e : elements) {
        if (e.kind == ElementKind::Pause) {
            continue;
        }
        // Example: a unit of 60 ms and a 180 ms dah give 3 units, i.e. place 12 and bin 12; a
        // 20-unit length gives 80 and is clamped into bin 39.
        const double place = e.length / unit / kHistogramBinUnits;
        // A length that is no number or below zero (a timeline out of order) counts as zero.
        const auto bin = static_cast<std::size_t>(
            place >= 0 ? std::min(place, double{kHistogramBins - 1}) : 0.0);
        const bool mark = e.kind == ElementKind::Dit || e.kind == ElementKind::Dah;
        ++(mark ? histogram.marks : histogram.gaps)[bin];
    }
    return histogram;
}

} // namespace tinkvell::keyer
