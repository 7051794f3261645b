#include "decoder/internal/tone_finder.h"

#include <algorithm>
#include <cmath>

#include "decoder/internal/percentile.h"
#include "decoder/sound_decoder.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder::internal {

ToneFinder::ToneFinder(int sampleRate, std::size_t block, const ToneFinderTuning& tuning)
    : m_tuning(tuning), m_rate(sampleRate), m_block(block)
{
}

std::optional<ToneFinder::Found> ToneFinder::add(float x)
{
    m_waiting.push_back(x);
    if (m_waiting.size() == m_searched + m_block)
        return search(false);
    return std::nullopt;
}

std::optional<ToneFinder::Found> ToneFinder::finish() { return search(true); }

std::optional<ToneFinder::Found> ToneFinder::search(bool last)
{
    const std::size_t block = m_block;
    while (m_waiting.size() >= m_searched + block) {
        const std::vector<double> power =
            powerSpectrum(std::span<const float>(m_waiting).subspan(m_searched, block));
        if (m_average.empty())
            m_average.assign(power.size(), 0.0);
        for (std::size_t k = 0; k < power.size(); ++k)
            m_average[k] += power[k];
        m_searched += block;
    }
    const bool enough = static_cast<double>(m_searched) >= m_tuning.searchSeconds * m_rate;
    if ((enough || last) && !m_average.empty()) {
        const double binHz = static_cast<double>(m_rate) / static_cast<double>(m_block);
        if (const double hz = clearPeak(m_average, binHz, m_tuning.clearness); hz > 0) {
            Found found{fineTune(hz), {}};
            found.sound.swap(m_waiting);
            const std::size_t start = toneStart(found.sound, found.hz);
            found.sound.erase(found.sound.begin(),
                              found.sound.begin() + static_cast<std::ptrdiff_t>(start));
            m_average.clear();
            m_searched = 0;
            return found;
        }
    }
    if (static_cast<double>(m_waiting.size()) > m_tuning.giveUpSeconds * m_rate) {
        // Keep the newer half, so that a tone that starts late is still found.
        const std::size_t drop = m_searched / 2 / block * block;
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(drop));
        m_average.clear();
        m_searched = 0;
        return search(last);
    }
    return std::nullopt;
}

double ToneFinder::clearPeak(std::span<const double> power, double binHz, double clearness)
{
    if (power.size() < 3)
        return 0;
    const auto first = static_cast<std::size_t>(std::ceil(kMinToneHz / binHz));
    const auto last =
        std::min(power.size() - 2, static_cast<std::size_t>(std::floor(kMaxToneHz / binHz)));
    if (first < 1 || first >= last)
        return 0;
    std::vector<double> band(power.begin() + static_cast<std::ptrdiff_t>(first),
                             power.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    const double median = percentile(band, 0.5);
    std::size_t peak = first;
    for (std::size_t k = first; k <= last; ++k) {
        if (power[k] > power[peak])
            peak = k;
    }
    if (!(power[peak] > clearness * median) || power[peak] <= 0)
        return 0;
    // The top of a parabola through the peak and its neighbours.
    const double a = power[peak - 1];
    const double b = power[peak];
    const double c = power[peak + 1];
    const double denominator = a - 2 * b + c;
    const double shift = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
    return (static_cast<double>(peak) + std::clamp(shift, -0.5, 0.5)) * binHz;
}

// The frequency near `hz` where the sound waiting holds the most power.
// A keyed tone's sidebands lie a few hertz off the carrier, and the first
// peak may be one of them; but in any stretch of sound the carrier is the
// strongest (keying only takes power away from it), so the power of short
// blocks summed finds it within a few bins, with little noise, and the power
// of all the sound at once then places it far finer than a bin.
double ToneFinder::fineTune(double hz) const
{
    const double binHz = static_cast<double>(m_rate) / static_cast<double>(m_block);
    const std::span<const float> all(m_waiting);
    auto blockPower = [&](double f) {
        double sum = 0;
        for (std::size_t at = 0; at + m_block <= all.size(); at += m_block / 2)
            sum += powerAt(all.subspan(at, m_block), m_rate, f);
        return sum;
    };
    const double reach = m_tuning.reachBins * binHz;
    double coarse = hz;
    double bestPower = -1;
    for (double f = std::max(kMinToneHz, hz - reach); f <= std::min(kMaxToneHz, hz + reach);
         f += binHz / m_tuning.coarseStepsPerBin) {
        const double power = blockPower(f);
        if (power > bestPower) {
            bestPower = power;
            coarse = f;
        }
    }
    const double seconds = static_cast<double>(m_waiting.size()) / m_rate;
    const double step = std::max(m_tuning.finestStepHz, m_tuning.fineStepCycles / seconds);
    double best = coarse;
    bestPower = -1;
    for (double f = coarse - binHz / 2; f <= coarse + binHz / 2; f += step) {
        const double power = powerAt(all, m_rate, f);
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// Where the tone begins in `waiting`: the first level and speed are measured
// on what follows, and noise before a tone that starts late would only
// mislead them. A block before the first block whose power at the tone
// stands far above the middle block's.
std::size_t ToneFinder::toneStart(const std::vector<float>& waiting, double hz) const
{
    const std::size_t half = m_block / 2;
    std::vector<double> powers;
    for (std::size_t at = 0; at + m_block <= waiting.size(); at += half)
        powers.push_back(powerAt(std::span<const float>(waiting).subspan(at, m_block), m_rate, hz));
    if (powers.size() < 4)
        return 0;
    const double quiet = percentile(powers, 0.5);
    for (std::size_t b = 0; b < powers.size(); ++b) {
        if (powers[b] > m_tuning.overQuiet * quiet)
            return b > 1 ? (b - 2) * half : 0;
    }
    return 0;
}

} // namespace tinkvell::decoder::internal
