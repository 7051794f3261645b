#include "decoder/internal/acquisition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "decoder/character_reader.h"
#include "decoder/internal/boxcar_filter.h"
#include "decoder/internal/carrier_tracker.h"
#include "decoder/internal/mixer.h"
#include "decoder/internal/percentile.h"
#include "decoder/internal/slicer.h"

namespace tinkvell::decoder::internal {

namespace {

// The marks and spaces of an envelope through the slicer at fixed levels.
struct Runs final {
    std::vector<double> marks;  // samples
    std::vector<double> spaces; // samples, only those between marks
};
Runs runsOf(const std::vector<double>& envelope, double low, double high, double dot,
            const SlicerTuning& tuning, double basebandRate)
{
    Slicer slicer(tuning, basebandRate);
    Runs runs;
    bool seenMark = false;
    for (double e : envelope) {
        if (!slicer.step(e, low, high, false, dot))
            continue;
        if (slicer.inMark())
            runs.marks.push_back(slicer.run());
        else if (seenMark)
            runs.spaces.push_back(slicer.run());
        seenMark = seenMark || slicer.inMark();
        slicer.flip();
    }
    return runs;
}

} // namespace

Acquisition::Acquisition(const AcquisitionTuning& tuning, const SlicerTuning& slicer,
                         double basebandRate)
    : m_tuning(tuning), m_slicer(slicer), m_basebandRate(basebandRate)
{
}

bool Acquisition::add(const Complex& z)
{
    m_look.push_back(z);
    const auto seconds = static_cast<double>(m_look.size()) / m_basebandRate;
    return seconds >= m_tuning.firstLookSeconds &&
           m_look.size() % static_cast<std::size_t>(m_tuning.firstLookSeconds * m_basebandRate) ==
               0;
}

bool Acquisition::atLongest() const noexcept
{
    return static_cast<double>(m_look.size()) / m_basebandRate >= m_tuning.longestLookSeconds;
}

std::vector<Acquisition::Complex> Acquisition::takeLook()
{
    std::vector<Complex> look;
    look.swap(m_look);
    return look;
}

Acquisition::Look Acquisition::lookWith(double dot) const
{
    Look look;
    const std::size_t length =
        std::max<std::size_t>(1, static_cast<std::size_t>(dot * m_basebandRate));
    std::vector<double> envelope;
    envelope.reserve(m_look.size());
    for (const Complex& z : boxcarFiltered(m_look, length))
        envelope.push_back(std::abs(z));
    const double low = percentile(envelope, m_tuning.lowPercentile);
    const double high = percentile(envelope, m_tuning.highPercentile);
    const double middle = (low + high) / 2;
    const Runs runs = runsOf(envelope, low, high, dot, m_slicer, m_basebandRate);
    if (runs.marks.empty())
        return look;
    std::vector<Element> elements;
    for (double mark : runs.marks)
        elements.push_back({mark / m_basebandRate, false});
    for (double space : runs.spaces) {
        look.spaces.push_back(space / m_basebandRate);
        elements.push_back({space / m_basebandRate, true});
    }
    double score = 0;
    look.dot = bestDot(elements, 1.0, &score);
    look.fit = score;
    look.marks = runs.marks.size();
    std::vector<double> below;
    std::vector<double> above;
    for (double e : envelope)
        (e > middle ? above : below).push_back(e);
    const double quiet = percentile(below, 0.5);
    const double spread = quiet - percentile(below, m_tuning.spreadPercentile);
    look.clarity = spread > 0 ? (percentile(above, 0.5) - quiet) / spread
                              : std::numeric_limits<double>::infinity();
    return look;
}

std::optional<Acquisition::Settled> Acquisition::settle(bool last, bool moveTone, Mixer& mixer,
                                                        CarrierTracker& carrier, double knownDot)
{
    if (knownDot > 0) {
        Settled settled;
        settled.found = true;
        settled.dot = knownDot;
        settleLevels(knownDot, moveTone, mixer, carrier, settled);
        settled.spaces = lookWith(knownDot).spaces;
        return settled;
    }
    std::vector<Look> looks;
    for (double start : m_tuning.startDots) {
        Look look = lookWith(start);
        bool settled = false;
        for (int round = 0; round < m_tuning.refineRounds && look.dot > 0 && !settled; ++round) {
            Look next = lookWith(look.dot);
            settled = std::abs(next.dot - look.dot) < m_tuning.settledChange * look.dot;
            look = std::move(next);
        }
        if (look.dot > 0)
            looks.push_back(std::move(look));
    }
    // A filter so long that it merged nearly everything fits the few marks
    // left perfectly and says nothing: where some looks saw enough marks,
    // only those count.
    const std::size_t fewest = m_tuning.fewestMarks;
    const bool enough = std::any_of(looks.begin(), looks.end(),
                                    [fewest](const Look& look) { return look.marks >= fewest; });
    std::erase_if(looks,
                  [enough, fewest](const Look& look) { return enough && look.marks < fewest; });
    // Noise alone through a filter far too short makes runs of all lengths
    // that fit some fast speed too, and a filter far too long smears weak
    // marks into a few that fit a slow one: where some look stands clearly
    // above the noise, only such looks count.
    const double heard = m_tuning.heardLook;
    const bool anyHeard = std::any_of(looks.begin(), looks.end(),
                                      [heard](const Look& look) { return look.clarity >= heard; });
    std::erase_if(looks,
                  [anyHeard, heard](const Look& look) { return anyHeard && look.clarity < heard; });
    double bestFit = std::numeric_limits<double>::infinity();
    for (const Look& look : looks)
        bestFit = std::min(bestFit, look.fit);
    // A filter far too long merges whole characters into marks that can fit
    // a slow speed about as well; of the looks that fit nearly as well as the
    // best, the fastest is the truth.
    Look best;
    for (Look& look : looks) {
        const bool nearlyBest = look.fit <= std::max(m_tuning.nearlyBestRatio * bestFit,
                                                     bestFit + m_tuning.nearlyBestMargin);
        if (nearlyBest && (best.dot == 0 || look.dot < best.dot))
            best = std::move(look);
    }
    if (!last && best.clarity < m_tuning.clearLook)
        return std::nullopt;
    Settled settled;
    settled.found = best.dot > 0;
    if (settled.found) {
        settled.dot = best.dot;
        settleLevels(best.dot, moveTone, mixer, carrier, settled);
    }
    settled.spaces = std::move(best.spaces);
    return settled;
}

// The carrier, the detection (coherent when the tone keeps its phase from
// mark to mark, as an oscillator that runs on does) and the two levels,
// measured on the look with the filter of the found dot.
void Acquisition::settleLevels(double dot, bool moveTone, Mixer& mixer, CarrierTracker& carrier,
                               Settled& settled)
{
    const std::size_t length =
        std::max<std::size_t>(1, static_cast<std::size_t>(dot * m_basebandRate));
    std::vector<Complex> filtered = boxcarFiltered(m_look, length);
    std::vector<double> magnitude;
    magnitude.reserve(filtered.size());
    for (const Complex& z : filtered)
        magnitude.push_back(std::abs(z));
    const double middle = (percentile(magnitude, m_tuning.lowPercentile) +
                           percentile(magnitude, m_tuning.highPercentile)) /
                          2;
    // The tone found may lie a little off: its turn from one half dot to the
    // next inside marks tells how far, so that the carrier is followed from
    // the start.
    const std::size_t lag = std::max<std::size_t>(1, length / 2);
    Complex turn(0, 0);
    for (std::size_t i = lag; i < filtered.size(); ++i) {
        if (magnitude[i] > middle && magnitude[i - lag] > middle)
            turn += filtered[i] * std::conj(filtered[i - lag]);
    }
    double angle = std::abs(turn) > 0
                       ? std::clamp(std::arg(turn) / static_cast<double>(lag),
                                    -carrier.maxDriftAngle(), carrier.maxDriftAngle())
                       : 0.0;
    if (moveTone && angle != 0) {
        // A tone found in the sound is moved there at once, so that the
        // dot-long filter passes it whole; the look is heard again as if
        // mixed down at the new tone all along.
        for (std::size_t i = 0; i < m_look.size(); ++i) {
            const Complex back = std::polar(1.0, -angle * static_cast<double>(i));
            m_look[i] *= back;
            filtered[i] *= back;
        }
        mixer.retune(angle, m_look.size());
        angle = 0;
    }
    Complex sum(0, 0);
    double markMagnitude = 0;
    double count = 0;
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        if (magnitude[i] > middle) {
            sum += filtered[i] * std::polar(1.0, -angle * static_cast<double>(i));
            markMagnitude += magnitude[i];
            ++count;
        }
    }
    if (count == 0 || markMagnitude <= 0)
        return;
    // The carrier as at the first sample, from where the look is heard again.
    carrier.start(sum / count, markMagnitude / count, angle);
    const bool coherent = carrier.coherent();
    std::vector<double> below;
    std::vector<double> above;
    const Complex first = carrier.carrier();
    const double carrierSize = std::abs(first);
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        const Complex unit = first / carrierSize * std::polar(1.0, angle * static_cast<double>(i));
        const double e = coherent ? (filtered[i] * std::conj(unit)).real() : magnitude[i];
        (magnitude[i] > middle ? above : below).push_back(e);
    }
    settled.noiseLevel = percentile(below, 0.5);
    settled.markLevel = percentile(above, 0.5);
    // The lower half of the spread only: the edges of marks lie above.
    const double spread = settled.noiseLevel - percentile(below, m_tuning.spreadPercentile);
    settled.noiseVariance = spread * spread;
}

} // namespace tinkvell::decoder::internal
