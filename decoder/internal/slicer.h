#pragma once

// The line between mark and space: halfway between the noise and the mark
// level, with a little hysteresis, and a run of the other state must last a
// part of a dot (the debounce) before the state changes, so that noise
// neither splits a mark nor makes one. The slicer counts the samples of the
// state it is in (the run) and of the other state it may be changing to (the
// tentative ones, which join the run where they fall short).

#include <algorithm>
#include <cstddef>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class Slicer final {
public:
    Slicer(const SlicerTuning& tuning, double basebandRate)
        : m_tuning(tuning), m_basebandRate(basebandRate)
    {
    }

    // The distance between the levels the threshold lies in (never zero).
    [[nodiscard]] static double span(double noiseLevel, double markLevel) noexcept
    {
        return std::max(markLevel - noiseLevel, 1e-9);
    }

    // One sample of the envelope against the levels; `faint` takes a mark
    // from a shorter run (see LevelTracker::faint), `dot` is in seconds.
    // True where the state changes: the caller reads the run that ended
    // (run(), tentative()) and then calls flip().
    [[nodiscard]] bool step(double e, double noiseLevel, double markLevel, bool faint, double dot)
    {
        const double span = Slicer::span(noiseLevel, markLevel);
        const double middle = noiseLevel + span / 2;
        const bool raw = m_inMark ? e > middle - m_tuning.hysteresis * span
                                  : e > middle + m_tuning.hysteresis * span;
        const double debounce = !m_inMark && faint ? m_tuning.faintDebounce : m_tuning.debounce;
        const double minimum = std::max(1.0, debounce * dot * m_basebandRate);
        if (raw == m_inMark) {
            m_run += m_tentative + 1;
            m_tentative = 0;
            return false;
        }
        return ++m_tentative >= minimum;
    }

    // The state changes; the tentative samples begin the new run.
    void flip() noexcept
    {
        m_inMark = !m_inMark;
        m_run = m_tentative;
        m_tentative = 0;
    }

    [[nodiscard]] bool inMark() const noexcept { return m_inMark; }
    // Samples of the current state.
    [[nodiscard]] double run() const noexcept { return m_run; }
    // Samples of the other state since the run last grew.
    [[nodiscard]] double tentative() const noexcept { return m_tentative; }

private:
    SlicerTuning m_tuning;
    double m_basebandRate;
    bool m_inMark = false;
    double m_run = 0;
    double m_tentative = 0;
};

} // namespace tinkvell::decoder::internal
