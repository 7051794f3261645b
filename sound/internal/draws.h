#pragma once

// Random draws that are pure functions of a seed and a counter, so that a
// station, a crash or a hand sounds the same however a clip is cut into
// blocks, and the same seed always gives the same sound.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tinkvell::sound::internal {

// SplitMix64's finaliser: 64 well-mixed bits of x.
[[nodiscard]] constexpr std::uint64_t scramble(std::uint64_t x) noexcept
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Draw `index` of the stream `seed`.
[[nodiscard]] constexpr std::uint64_t drawOf(std::uint64_t seed, std::uint64_t index) noexcept
{
    return scramble(seed ^ scramble(index));
}

// A uniform value in (0, 1].
[[nodiscard]] constexpr double unitOf(std::uint64_t bits) noexcept
{
    return static_cast<double>((bits >> 11) + 1) * 0x1p-53;
}

// A uniform value in [lo, hi].
[[nodiscard]] constexpr double uniformOf(std::uint64_t bits, double lo, double hi) noexcept
{
    return lo + (hi - lo) * unitOf(bits);
}

// A standard Gaussian value (Box-Muller on two draws of `bits`).
[[nodiscard]] inline double gaussianOf(std::uint64_t bits) noexcept
{
    const std::uint64_t second = scramble(bits);
    return std::sqrt(-2 * std::log(unitOf(bits))) * std::cos(2 * std::numbers::pi * unitOf(second));
}

// A Gaussian value limited to +-2.5 and scaled back to a standard deviation of 1,
// so that a spread drawn with it never turns a length negative at the
// spreads a hand has, and still has the standard deviation it was set to.
[[nodiscard]] inline double boundedGaussianOf(std::uint64_t bits) noexcept
{
    // The standard deviation of a standard Gaussian limited to +-2.5.
    constexpr double kCutDeviation = 0.9887163311;
    return std::clamp(gaussianOf(bits), -2.5, 2.5) / kCutDeviation;
}

// A small and fast generator for noise made sample by sample (xoshiro-like
// quality is not needed; xorshift64* is plenty for audio).
class FastRandom final {
public:
    explicit constexpr FastRandom(std::uint64_t seed) noexcept : m_state(scramble(seed) | 1) {}

    constexpr std::uint64_t next() noexcept
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }

    // Uniform in [-1, 1).
    constexpr float symmetric() noexcept
    {
        return static_cast<float>(static_cast<std::int64_t>(next()) >> 40) * 0x1p-23f;
    }

private:
    std::uint64_t m_state;
};

} // namespace tinkvell::sound::internal
