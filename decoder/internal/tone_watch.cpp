#include "decoder/internal/tone_watch.h"

#include <algorithm>
#include <cmath>

#include "decoder/internal/tone_finder.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder::internal {

ToneWatch::ToneWatch(int sampleRate, std::size_t block, const ToneWatchTuning& tuning)
    : m_tuning(tuning), m_rate(sampleRate), m_block(block),
      m_blocks(std::max<std::size_t>(
          1, static_cast<std::size_t>(
                 std::lround(tuning.watchSeconds * sampleRate / static_cast<double>(block)))))
{
}

void ToneWatch::addBlock(std::span<const float> block)
{
    m_watched.push_back({std::vector<float>(block.begin(), block.end()), {}});
    if (m_watched.size() > m_blocks)
        m_watched.pop_front();
}

double ToneWatch::elsewhere(double hz)
{
    if (m_watched.size() < m_blocks)
        return 0;
    std::vector<double> sum;
    for (Block& block : m_watched) {
        if (block.power.empty())
            block.power = powerSpectrum(block.sound);
        if (sum.empty())
            sum.assign(block.power.size(), 0.0);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += block.power[k];
    }
    const double binHz = static_cast<double>(m_rate) / static_cast<double>(m_block);
    const double peak = ToneFinder::clearPeak(sum, binHz, m_tuning.clearness);
    if (peak <= 0 || std::abs(peak - hz) < m_tuning.sameHz)
        return 0;
    // The power at the tone being read: the strongest bin near it.
    auto strongestNear = [&](double f) {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(f / binHz));
        double most = 0;
        for (std::ptrdiff_t k = centre - 1; k <= centre + 1; ++k) {
            if (k >= 0 && static_cast<std::size_t>(k) < sum.size())
                most = std::max(most, sum[static_cast<std::size_t>(k)]);
        }
        return most;
    };
    if (strongestNear(hz) > m_tuning.oldShare * strongestNear(peak))
        return 0;
    return peak;
}

} // namespace tinkvell::decoder::internal
