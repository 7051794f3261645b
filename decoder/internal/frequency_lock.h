#pragma once

// The frequency-locked loop on the mixer (AFC): over each mark, the turn of
// the filtered signal from one sample to the next (the phase of the sum of
// each sample times the one before, so that strong samples count the most)
// tells how far the tone lies from the mixer; after the mark the mixer is
// moved a share of the way, the share smaller the weaker the mark. It follows a tone that drifts by
// tens of hertz a second, where the carrier tracker alone holds only a few hertz.

#include <complex>
#include <cstddef>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class FrequencyLock final {
public:
    using Complex = std::complex<double>;

    explicit FrequencyLock(const FrequencyLockTuning& tuning);

    // One sample of the filter's output; `inMark` while the slicer hears a mark.
    void add(const Complex& filtered, bool inMark)
    {
        if (inMark) {
            m_turns += filtered * std::conj(m_previous);
            ++m_samples;
        }
        m_previous = filtered;
    }

    // A mark ended after `dots` dots, standing `over` the noise's spreads
    // above the noise level, the filter `filterSamples` long: how far to
    // move the mixer, in radians per baseband sample (positive: the tone
    // lies above the mixer); 0 after a mark too short to tell. A weak mark
    // moves it little (its turn is mostly noise, and a mixer that wanders
    // spoils the carrier's phase), and no mark claims an offset the filter
    // would not pass.
    [[nodiscard]] double markEnded(double dots, double over, std::size_t filterSamples);

    // The tone's offset the last mark showed, radians per sample.
    [[nodiscard]] double lastTurn() const noexcept { return m_lastTurn; }

private:
    FrequencyLockTuning m_tuning;
    Complex m_previous{0, 0};
    Complex m_turns{0, 0};
    std::size_t m_samples = 0;
    double m_lastTurn = 0;
};

} // namespace tinkvell::decoder::internal
