#include "decoder/internal/carrier_tracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decoder/internal/mixer.h"

namespace tinkvell::decoder::internal {

CarrierTracker::CarrierTracker(const CarrierTuning& tuning)
    : m_tuning(tuning), m_driftGain(tuning.driftGainShare * tuning.follow * tuning.follow),
      m_maxDriftAngle(2 * std::numbers::pi * tuning.maxDriftHz / kBasebandRate)
{
}

void CarrierTracker::start(const Complex& carrier, double markMagnitude, double driftAngle)
{
    m_carrier = carrier;
    m_markMagnitude = markMagnitude;
    m_coherent = std::abs(m_carrier) / m_markMagnitude > m_tuning.coherentOn;
    m_phaseKept = m_coherent ? 1 : 0;
    m_driftAngle = driftAngle;
    m_drift = std::polar(1.0, driftAngle);
}

double CarrierTracker::detect(const Complex& filtered, bool inMark, bool settled, double noiseLevel,
                              double markLevel, std::size_t filterLength)
{
    const double magnitude = std::abs(filtered);
    // The carrier turns on at the frequency offset the loop has learnt, so
    // that its phase is still right after a long space.
    m_carrier *= m_drift;
    if (inMark && settled) {
        const Complex error = filtered * std::conj(m_carrier);
        if (std::abs(error) > 0) {
            m_driftAngle += m_driftGain * std::arg(error);
            m_driftAngle = std::clamp(m_driftAngle, -m_maxDriftAngle, m_maxDriftAngle);
            m_drift = std::polar(1.0, m_driftAngle);
        }
    }
    if (inMark) {
        m_carrier += m_tuning.follow * (filtered - m_carrier);
        m_markMagnitude += m_tuning.follow * (magnitude - m_markMagnitude);
        const double coherence = std::abs(m_carrier) / std::max(m_markMagnitude, 1e-12);
        if (coherence > m_tuning.coherentOn && m_phaseKept > m_tuning.phaseKeptOn)
            m_coherent = true;
        else if (coherence < m_tuning.coherentOff || m_phaseKept < m_tuning.phaseKeptOff)
            m_coherent = false;
    }
    double e = m_coherent ? inPhase(filtered) : magnitude;
    if (m_coherent) {
        // A clear mark out of phase: the phase was lost (a jump, or a tone
        // keyed afresh); take the mark's phase.
        const bool outOfPhase =
            magnitude > noiseLevel + m_tuning.lostPhaseClear * (markLevel - noiseLevel) &&
            e < m_tuning.lostPhaseInPhase * magnitude;
        m_outOfPhase = outOfPhase ? m_outOfPhase + 1 : 0;
        if (m_outOfPhase > filterLength / 2) {
            m_phaseKept += m_tuning.phaseFollow * (e / magnitude - m_phaseKept);
            m_carrier = std::abs(m_carrier) * filtered / magnitude;
            m_outOfPhase = 0;
            e = magnitude;
        }
    }
    return e;
}

void CarrierTracker::mixerMoved(double angle)
{
    m_driftAngle = std::clamp(m_driftAngle - angle, -m_maxDriftAngle, m_maxDriftAngle);
    m_drift = std::polar(1.0, m_driftAngle);
}

void CarrierTracker::markRose(const Complex& filtered)
{
    const double size = std::abs(filtered) * std::abs(m_carrier);
    if (size > 0)
        m_phaseKept +=
            m_tuning.phaseFollow * ((filtered * std::conj(m_carrier)).real() / size - m_phaseKept);
}

double CarrierTracker::quadrature(const Complex& filtered) const
{
    const double carrier = std::abs(m_carrier);
    if (carrier <= 0)
        return 0;
    return (filtered.imag() * m_carrier.real() - filtered.real() * m_carrier.imag()) / carrier;
}

double CarrierTracker::inPhase(const Complex& filtered) const
{
    const double carrier = std::abs(m_carrier);
    if (carrier <= 0)
        return std::abs(filtered);
    return (filtered.real() * m_carrier.real() + filtered.imag() * m_carrier.imag()) / carrier;
}

} // namespace tinkvell::decoder::internal
