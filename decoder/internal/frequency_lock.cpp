#include "decoder/internal/frequency_lock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decoder/internal/mixer.h"

namespace tinkvell::decoder::internal {

FrequencyLock::FrequencyLock(const FrequencyLockTuning& tuning) : m_tuning(tuning) {}

double FrequencyLock::markEnded(double dots, double over, std::size_t filterSamples)
{
    const Complex turns = m_turns;
    m_turns = Complex(0, 0);
    m_samples = 0;
    if (dots < m_tuning.shortestMark || std::abs(turns) <= 0 || filterSamples == 0 || over <= 0)
        return 0;
    // The filter's first null lies a turn of 2 pi over its length away.
    const double widest =
        m_tuning.widestShare * 2 * std::numbers::pi / static_cast<double>(filterSamples);
    m_lastTurn = std::clamp(std::arg(turns), -widest, widest);
    const double sure = std::min(1.0, std::pow(over / m_tuning.sureOver, 2));
    const double most = 2 * std::numbers::pi * m_tuning.mostStepHz / kBasebandRate;
    return std::clamp(m_tuning.gain * sure * m_lastTurn, -most, most);
}

} // namespace tinkvell::decoder::internal
