#include "decoder/internal/boxcar_filter.h"

#include <algorithm>

#include "decoder/spectrum.h"

namespace tinkvell::decoder::internal {

BoxcarFilter::BoxcarFilter(std::size_t longest) : m_ring(nextPowerOfTwo(longest), Complex(0, 0)) {}

void BoxcarFilter::setLength(std::size_t length)
{
    m_length = std::clamp<std::size_t>(length, 1, m_ring.size() - 1);
    m_sum = Complex(0, 0);
    for (std::size_t i = 1; i <= m_length; ++i)
        m_sum += m_ring[(m_pos - i) & (m_ring.size() - 1)];
}

std::vector<BoxcarFilter::Complex> boxcarFiltered(std::span<const BoxcarFilter::Complex> samples,
                                                  std::size_t length)
{
    BoxcarFilter filter(std::max<std::size_t>(length, 1) + 1);
    filter.setLength(length);
    std::vector<BoxcarFilter::Complex> out;
    out.reserve(samples.size());
    for (const BoxcarFilter::Complex& z : samples)
        out.push_back(filter.push(z));
    return out;
}

} // namespace tinkvell::decoder::internal
