#pragma once

// Follows the carrier of the mixed-down tone through the marks: its phase
// and amplitude, a small drift (a loop on the carrier's turn between
// samples, within a few hertz), and whether the tone keeps its phase from
// mark to mark, as an oscillator that runs on does. Where it does, the
// envelope is the part of the filtered signal in phase with the carrier
// (coherent detection: noise at right angles drops out); otherwise its
// magnitude.

#include <complex>
#include <cstddef>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class CarrierTracker final {
public:
    using Complex = std::complex<double>;

    explicit CarrierTracker(const CarrierTuning& tuning);

    // The most the drift loop turns the carrier per baseband sample.
    [[nodiscard]] double maxDriftAngle() const noexcept { return m_maxDriftAngle; }

    // Starts from the first look: the carrier as at its first sample, the
    // mean magnitude of its marks, and the carrier's turn per sample.
    void start(const Complex& carrier, double markMagnitude, double driftAngle);

    // One sample of the dot-long filter's output: the envelope. `inMark`
    // while the slicer hears a mark, `settled` once it has lasted a filter;
    // `noiseLevel` and `markLevel` tell a clear mark, whose phase is taken
    // afresh when it stands out of phase for half a filter
    // (`filterLength`), as after a jump or a tone keyed afresh.
    double detect(const Complex& filtered, bool inMark, bool settled, double noiseLevel,
                  double markLevel, std::size_t filterLength);

    // A mark rose: whether it rose in phase with the carrier of the marks
    // before. The carrier follows each mark within a few dots, so that a
    // tone keyed afresh at every element (its phase anew each time) would
    // seem steady inside marks; only from mark to mark does it show.
    void markRose(const Complex& filtered);

    // Whether the envelope is read in phase with the carrier.
    [[nodiscard]] bool coherent() const noexcept { return m_coherent; }

    // The part of `filtered` at right angles to the carrier (noise alone, where coherent).
    [[nodiscard]] double quadrature(const Complex& filtered) const;

    // The part of `filtered` in phase with the carrier; its magnitude before there is one.
    [[nodiscard]] double inPhase(const Complex& filtered) const;

    [[nodiscard]] Complex carrier() const noexcept { return m_carrier; }

    // The mixer moved by `angle` radians per baseband sample (see
    // FrequencyLock): the drift the loop learnt moves with it.
    void mixerMoved(double angle);

    // The carrier's turn per baseband sample, as the loop has learnt it.
    [[nodiscard]] double driftAngle() const noexcept { return m_driftAngle; }

private:
    CarrierTuning m_tuning;
    double m_driftGain;         // the drift loop's gain per sample
    double m_maxDriftAngle;     // the most it turns the carrier per sample
    Complex m_carrier{0, 0};    // the filtered signal's mean over marks
    double m_markMagnitude = 0; // and the mean of its magnitude there
    bool m_coherent = false;
    double m_phaseKept = 0; // the mean cosine of a rising mark's phase against the carrier
    Complex m_drift{1, 0};  // the carrier's turn per baseband sample
    double m_driftAngle = 0;
    std::size_t m_outOfPhase = 0; // samples of a clear mark out of phase
};

} // namespace tinkvell::decoder::internal
