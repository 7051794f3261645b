#include "sound/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace tinkvell::sound {

namespace {

constexpr double kMinRate = 1;
constexpr double kMaxRate = 600;
constexpr double kAttackSeconds = 0.0003;
constexpr double kMinDecaySeconds = 0.002;
constexpr double kMaxDecaySeconds = 0.025;
// A crash ends when its envelope has fallen this far below its peak.
constexpr double kEndLevel = 1e-4;

} // namespace

StaticCrashes::StaticCrashes(double crashesPerMinute, double peak, int sampleRate,
                             std::uint64_t seed)
    : m_samplesPerCrash(60.0 * sampleRate / std::clamp(crashesPerMinute, kMinRate, kMaxRate)),
      m_peak(peak), m_sampleRate(sampleRate), m_seed(internal::scramble(seed ^ 0xC4A5ull))
{
    m_nextAt = -std::log(internal::unitOf(internal::drawOf(m_seed, 0))) * m_samplesPerCrash;
}

void StaticCrashes::startCrash()
{
    const std::uint64_t index = ++m_crashes;
    const std::uint64_t draw = internal::drawOf(m_seed, index);
    // Most crashes are weak and a few loud: the strength is the square of
    // a uniform draw, between a tenth of the peak and the peak.
    const double strength = internal::uniformOf(internal::scramble(draw ^ 1), 0.316, 1.0);
    const double decaySeconds =
        internal::uniformOf(internal::scramble(draw ^ 2), kMinDecaySeconds, kMaxDecaySeconds);
    Crash* slot = &m_active[0];
    for (Crash& crash : m_active) {
        if (!crash.active) {
            slot = &crash;
            break;
        }
        if (crash.gain < slot->gain)
            slot = &crash;
    }
    *slot = Crash{m_peak * strength * strength,
                  std::exp(-1.0 / (decaySeconds * m_sampleRate)),
                  0,
                  0,
                  internal::FastRandom(draw),
                  true};
    m_nextAt += -std::log(internal::unitOf(internal::scramble(draw ^ 3))) * m_samplesPerCrash;
}

void StaticCrashes::addInto(std::span<float> out)
{
    const double attackStep = 1.0 / (kAttackSeconds * m_sampleRate);
    std::size_t at = 0;
    while (at < out.size()) {
        // Up to the next crash's start, or the block's end.
        std::size_t stop = out.size();
        const double next = m_nextAt - static_cast<double>(m_position);
        if (next < static_cast<double>(out.size() - at))
            stop = at + static_cast<std::size_t>(std::max(0.0, std::ceil(next)));
        for (Crash& crash : m_active) {
            if (!crash.active)
                continue;
            for (std::size_t n = at; n < stop; ++n) {
                // A gentle low-pass: static is wideband but not harsh.
                crash.smoothed += 0.6f * (crash.noise.symmetric() - crash.smoothed);
                const double envelope = crash.gain * crash.attack;
                out[n] += static_cast<float>(envelope) * crash.smoothed;
                crash.attack = std::min(1.0, crash.attack + attackStep);
                crash.gain *= crash.decay;
            }
            if (crash.gain < kEndLevel * m_peak)
                crash.active = false;
        }
        m_position += stop - at;
        at = stop;
        if (static_cast<double>(m_position) >= m_nextAt)
            startCrash();
    }
}

} // namespace tinkvell::sound
