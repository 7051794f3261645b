#include "decoder/internal/tone_watch.h"

#include <algorithm>
#include <cmath>

#include "decoder/internal/percentile.h"
#include "decoder/internal/tone_finder.h"
#include "decoder/sound_decoder.h"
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
    // The power at a tone: the strongest bin near it.
    auto strongestNear = [&](const std::vector<double>& power, double f) {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(f / binHz));
        double most = 0;
        for (std::ptrdiff_t k = centre - 1; k <= centre + 1; ++k) {
            if (k >= 0 && static_cast<std::size_t>(k) < power.size())
                most = std::max(most, power[static_cast<std::size_t>(k)]);
        }
        return most;
    };
    if (strongestNear(sum, hz) > m_tuning.oldShare * strongestNear(sum, peak))
        return 0;
    // A tone that has gone quiet again is no signal to read: where the tone
    // being read stopped just before another station did, the second watched
    // holds that station's last characters, and read from where the quiet
    // began they are a fragment. The tone must still stand clear in the
    // latest blocks; one that is only between words is found once it keys again.
    const auto latest = std::clamp<std::size_t>(
        static_cast<std::size_t>(
            std::lround(m_tuning.keyingSeconds * m_rate / static_cast<double>(m_block))),
        1, m_blocks);
    std::vector<double> late(sum.size(), 0.0);
    for (auto block = m_watched.end() - static_cast<std::ptrdiff_t>(latest);
         block != m_watched.end(); ++block) {
        for (std::size_t k = 0; k < late.size(); ++k)
            late[k] += block->power[k];
    }
    // Over the median of the tone band, as the peak stood over the whole second's.
    const auto first = static_cast<std::size_t>(std::ceil(kMinToneHz / binHz));
    const auto last =
        std::min(late.size() - 2, static_cast<std::size_t>(std::floor(kMaxToneHz / binHz)));
    const double median =
        percentile(std::vector<double>(late.begin() + static_cast<std::ptrdiff_t>(first),
                                       late.begin() + static_cast<std::ptrdiff_t>(last) + 1),
                   0.5);
    if (!(strongestNear(late, peak) > m_tuning.clearness * median))
        return 0;
    return peak;
}

} // namespace tinkvell::decoder::internal
