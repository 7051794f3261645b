#include "decoder/internal/tone_finder.h"

#include <algorithm>
#include <cmath>

#include "decoder/internal/percentile.h"
#include "decoder/sound_decoder.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder::internal {

namespace {

// The means of each group of `group` samples (a shorter last group dropped).
std::vector<float> average(std::span<const float> sound, std::size_t group)
{
    std::vector<float> averaged(sound.size() / group);
    for (std::size_t i = 0; i < averaged.size(); ++i) {
        double sum = 0;
        for (std::size_t k = 0; k < group; ++k)
            sum += sound[i * group + k];
        averaged[i] = static_cast<float>(sum / static_cast<double>(group));
    }
    return averaged;
}

} // namespace

ToneFinder::ToneFinder(int sampleRate, std::size_t block, const ToneFinderTuning& tuning)
    : m_tuning(tuning), m_rate(sampleRate), m_block(block),
      m_decimation(static_cast<std::size_t>(std::max(1, sampleRate / kTuningRate))),
      m_tuningRate(static_cast<double>(sampleRate) / static_cast<double>(m_decimation)),
      m_tuningBlock(block / m_decimation), m_window(hannWindow(m_tuningBlock))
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
        const double hz = clearPeak(m_average, binHz, m_tuning.clearness);
        // Where another signal stands clear beside it, the one that began
        // keying first may have had more time to show: both are heard a
        // while longer, and the stronger wins.
        const bool waitForRival =
            hz > 0 && !last && static_cast<double>(m_searched) < m_tuning.rivalSeconds * m_rate &&
            rivalOf(m_average, binHz, hz, m_tuning.clearness, m_tuning.rivalApartHz) > 0;
        if (hz > 0 && !waitForRival) {
            std::vector<float> averaged;
            std::span<const float> sound(m_waiting);
            if (m_decimation > 1) {
                averaged = average(m_waiting, m_decimation);
                sound = averaged;
            }
            Found found{fineTune(sound, hz), {}};
            const std::size_t start = toneStart(sound, found.hz) * m_decimation;
            found.sound.swap(m_waiting);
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

double ToneFinder::rivalOf(std::span<const double> power, double binHz, double hz, double clearness,
                           double apartHz)
{
    std::vector<double> others(power.begin(), power.end());
    for (std::size_t k = 0; k < others.size(); ++k) {
        if (std::abs(static_cast<double>(k) * binHz - hz) < apartHz)
            others[k] = 0;
    }
    // The median stays that of the whole band: a few bins cleared hardly move it.
    return clearPeak(others, binHz, clearness);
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

// The frequency near `hz` where `sound` (the sound waiting, at the tuning
// rate) holds the most power.
// A keyed tone's sidebands lie a few hertz off the carrier, and the first
// peak may be one of them; but in any stretch of sound the carrier is the
// strongest (keying only takes power away from it), so the power of short
// blocks summed finds it within a few bins, with little noise, and the power
// of all the sound at once then places it far finer than a bin.
double ToneFinder::fineTune(std::span<const float> sound, double hz)
{
    const double binHz = m_tuningRate / static_cast<double>(m_tuningBlock);
    auto blockPower = [&](double f) {
        double sum = 0;
        for (std::size_t at = 0; at + m_tuningBlock <= sound.size(); at += m_tuningBlock / 2) {
            sum += powerAt(sound.subspan(at, m_tuningBlock), m_window, m_tuningRate, f);
            m_tuningWork += m_tuningBlock;
        }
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
    const std::vector<double> window = hannWindow(sound.size());
    double best = coarse;
    bestPower = -1;
    for (double f = coarse - binHz / 2; f <= coarse + binHz / 2; f += step) {
        const double power = powerAt(sound, window, m_tuningRate, f);
        m_tuningWork += sound.size();
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// Where the tone begins in `sound` (the sound waiting, at the tuning rate;
// in its samples): the first level and speed are measured
// on what follows, and noise before a tone that starts late would only
// mislead them. A block before the first block whose power at the tone
// stands far above the middle block's.
std::size_t ToneFinder::toneStart(std::span<const float> sound, double hz)
{
    const std::size_t half = m_tuningBlock / 2;
    std::vector<double> powers;
    for (std::size_t at = 0; at + m_tuningBlock <= sound.size(); at += half) {
        powers.push_back(powerAt(sound.subspan(at, m_tuningBlock), m_window, m_tuningRate, hz));
        m_tuningWork += m_tuningBlock;
    }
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
