#pragma once

// The filter matched to a mark: the mean of the last `length` samples of the
// mixed-down sound (a boxcar one dot long passes a dot whole and lets through
// the least noise). Kept as a ring, so that its length can change with the
// speed and the sum is made again from the samples it holds.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace tinkvell::decoder::internal {

class BoxcarFilter final {
public:
    using Complex = std::complex<double>;

    // Holds enough samples for a length of `longest`.
    explicit BoxcarFilter(std::size_t longest);

    // The length in samples, clamped to 1 .. the longest; the sum is made
    // again from the samples held (zeros before the first).
    void setLength(std::size_t length);

    [[nodiscard]] std::size_t length() const noexcept { return m_length; }

    // The mean of the last length() samples, `z` the newest.
    Complex push(const Complex& z)
    {
        const std::size_t mask = m_ring.size() - 1;
        m_sum += z - m_ring[(m_pos - m_length) & mask];
        m_ring[m_pos++ & mask] = z;
        return m_sum / static_cast<double>(m_length);
    }

private:
    std::vector<Complex> m_ring; // a power of two long
    std::size_t m_pos = 0;
    std::size_t m_length = 1;
    Complex m_sum{0, 0};
};

// `samples` through a filter `length` long from silence: element i is the
// mean of samples i - length + 1 .. i.
[[nodiscard]] std::vector<BoxcarFilter::Complex>
boxcarFiltered(std::span<const BoxcarFilter::Complex> samples, std::size_t length);

} // namespace tinkvell::decoder::internal
