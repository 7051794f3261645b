#include "decoder/internal/keying_clock.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tinkvell::decoder::internal {

std::optional<double> KeyingClock::addStart(double first, double readerDot, bool readerHolds)
{
    using Complex = std::complex<double>;
    if (m_dot > 0 && !readerHolds) {
        // The marks told a new speed.
        m_count = 0;
        m_dot = 0;
    }
    m_starts[m_count++ % m_starts.size()] = first;
    const std::size_t count = std::min(m_count, m_starts.size());
    if (count < m_tuning.fewest)
        return std::nullopt;
    // Looked for near the speed the marks told before it held, so that it
    // cannot wander off with the noise.
    if (m_dot <= 0)
        m_near = readerDot;
    const double near = m_near;
    // Stepped evenly in ticks per sample, each start's phasor turns by a
    // fixed step from one candidate to the next.
    const double lowest = 1 / (near * (1 + m_tuning.reach));
    const double highest = 1 / (near * (1 - m_tuning.reach));
    const double step = m_tuning.step / near;
    std::array<Complex, kStartsKept> phasors{};
    std::array<Complex, kStartsKept> turns{};
    for (std::size_t i = 0; i < count; ++i) {
        const double ago = 2 * std::numbers::pi * (m_starts[i] - first);
        phasors[i] = std::polar(1.0, ago * lowest);
        turns[i] = std::polar(1.0, ago * step);
    }
    double bestPower = 0;
    double bestDot = 0;
    for (double ticks = lowest; ticks <= highest; ticks += step) {
        Complex sum(0, 0);
        for (std::size_t i = 0; i < count; ++i) {
            sum += phasors[i];
            phasors[i] *= turns[i];
        }
        if (std::norm(sum) > bestPower) {
            bestPower = std::norm(sum);
            bestDot = 1 / ticks;
        }
    }
    const bool holds = std::sqrt(bestPower) >= m_tuning.holds * static_cast<double>(count);
    if (m_dot > 0 && !holds)
        m_count = 0;
    m_dot = holds ? bestDot : 0;
    return m_dot;
}

} // namespace tinkvell::decoder::internal
