#pragma once

// The detector's input (the filtered envelope) kept for the last few
// seconds, by position: the level tracker measures marks on it after they
// end, and the evidence lays readings of a character on it.

#include <cstddef>
#include <vector>

namespace tinkvell::decoder::internal {

class EnvelopeHistory final {
public:
    // Keeps at least `samples` (a power of two at or above it).
    explicit EnvelopeHistory(std::size_t samples);

    void push(double e) { m_ring[m_pushed++ & (m_ring.size() - 1)] = e; }

    // The samples pushed so far: the position after the newest.
    [[nodiscard]] std::size_t pushed() const noexcept { return m_pushed; }

    // The samples kept.
    [[nodiscard]] std::size_t size() const noexcept { return m_ring.size(); }

    // The envelope at position `i` (one of the last size() pushed).
    [[nodiscard]] double at(std::size_t i) const { return m_ring[i & (m_ring.size() - 1)]; }

    // The envelope `samples` before the newest.
    [[nodiscard]] double ago(std::size_t samples) const { return at(m_pushed - 1 - samples); }

private:
    std::vector<double> m_ring;
    std::size_t m_pushed = 0;
};

} // namespace tinkvell::decoder::internal
