#pragma once

// A small seeded random generator whose numbers are the same with every
// compiler and standard library (the standard distributions are not), and
// the unbiased choice of a number below a bound from it.

#include <cstdint>

namespace tinkvell::practice {

// PCG32 (XSH RR variant, M. E. O'Neill): 64-bit state, 32-bit output.
class Pcg32 final {
public:
    // A generator on one of 2^63 streams, started from `seed`.
    explicit constexpr Pcg32(std::uint64_t seed, std::uint64_t stream = 54) noexcept
        : m_increment((stream << 1U) | 1U)
    {
        next();
        m_state += seed;
        next();
    }

    // The next 32-bit number.
    constexpr std::uint32_t next() noexcept
    {
        const std::uint64_t old = m_state;
        m_state = old * kMultiplier + m_increment;
        const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
        const auto rotation = static_cast<std::uint32_t>(old >> 59U);
        return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
    }

    // A number in [0, bound), every value equally likely; bound > 0. Numbers
    // from the short last stretch of the 32-bit range are drawn again.
    constexpr std::uint32_t below(std::uint32_t bound) noexcept
    {
        const std::uint32_t threshold = (0U - bound) % bound;
        for (;;) {
            const std::uint32_t number = next();
            if (number >= threshold) {
                return number % bound;
            }
        }
    }

private:
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

    std::uint64_t m_state = 0;
    std::uint64_t m_increment;
};

} // namespace tinkvell::practice
