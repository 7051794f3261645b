#include "decoder/internal/envelope_history.h"

#include "decoder/spectrum.h"

namespace tinkvell::decoder::internal {

EnvelopeHistory::EnvelopeHistory(std::size_t samples) : m_ring(nextPowerOfTwo(samples), 0.0) {}

} // namespace tinkvell::decoder::internal
