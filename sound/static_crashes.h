#pragma once

// Static crashes (QRN): short bursts of wideband noise at random times, each
// rising within a fraction of a millisecond and dying away over a few to
// some tens of milliseconds, of random strength up to a peak level. Their
// times follow a Poisson process at the set rate. Made block by block, in
// order; the same seed gives the same crashes.

#include <array>
#include <cstdint>
#include <span>

#include "sound/internal/draws.h"

namespace tinkvell::sound {

class StaticCrashes final {
public:
    // `crashesPerMinute` on average (held within 1 to 600), the loudest
    // reaching `peak` (of full scale).
    StaticCrashes(double crashesPerMinute, double peak, int sampleRate, std::uint64_t seed);

    // Adds the next out.size() samples of the crashes to `out`; never allocates.
    void addInto(std::span<float> out);

    // Samples made so far.
    [[nodiscard]] std::uint64_t position() const noexcept { return m_position; }

private:
    struct Crash final {
        double gain = 0;    // the envelope's level now
        double decay = 1;   // its factor per sample
        double attack = 0;  // the rise's level now, 0 to 1
        float smoothed = 0; // the noise, gently low-passed
        internal::FastRandom noise{1};
        bool active = false;
    };

    void startCrash();

    double m_samplesPerCrash;
    double m_peak;
    int m_sampleRate;
    std::uint64_t m_seed;
    std::uint64_t m_position = 0;
    std::uint64_t m_crashes = 0; // started so far
    double m_nextAt = 0;         // the next crash's sample
    std::array<Crash, 8> m_active;
};

} // namespace tinkvell::sound
