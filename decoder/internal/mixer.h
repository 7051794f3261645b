#pragma once

// The sound mixed down to the tone: multiplied by a phasor turning at the
// tone's frequency (I/Q) and averaged over each group of `decimation`
// samples, which gives baseband samples at about kBasebandRate. The tone can
// be moved later by what the carrier shows (see retune).

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

namespace tinkvell::decoder::internal {

// About; the decimation is a whole number.
inline constexpr double kBasebandRate = 1000;

class Mixer final {
public:
    using Complex = std::complex<double>;

    explicit Mixer(int sampleRate)
        : m_rate(sampleRate),
          m_decimation(std::max(1, static_cast<int>(std::lround(sampleRate / kBasebandRate)))),
          m_basebandRate(static_cast<double>(sampleRate) / m_decimation)
    {
    }

    // Mixes down at `hz` from now on, the phasor afresh.
    void lock(double hz)
    {
        m_tone = hz;
        const double angle = -2 * std::numbers::pi * hz / m_rate;
        m_step = Complex(std::cos(angle), std::sin(angle));
        m_phasor = Complex(1, 0);
    }

    // Moves the tone by `angle` radians per baseband sample, with the phasor
    // where it would stand had it turned at the new tone for the last
    // `samples` baseband samples.
    void retune(double angle, std::size_t samples)
    {
        m_phasor *= std::polar(1.0, -angle * static_cast<double>(samples));
        m_tone += angle * m_basebandRate / (2 * std::numbers::pi);
        const double step = -2 * std::numbers::pi * m_tone / m_rate;
        m_step = Complex(std::cos(step), std::sin(step));
    }

    // The next sample; a baseband sample at the end of each group.
    std::optional<Complex> mix(float x)
    {
        m_sum += m_phasor * static_cast<double>(x);
        m_phasor *= m_step;
        if (++m_count < m_decimation)
            return std::nullopt;
        m_count = 0;
        m_phasor /= std::abs(m_phasor);
        const Complex z = m_sum / static_cast<double>(m_decimation);
        m_sum = Complex(0, 0);
        return z;
    }

    // The tone in Hz; 0 until locked.
    [[nodiscard]] double toneHz() const noexcept { return m_tone; }
    [[nodiscard]] bool locked() const noexcept { return m_tone > 0; }
    [[nodiscard]] double basebandRate() const noexcept { return m_basebandRate; }

private:
    int m_rate;
    int m_decimation;
    double m_basebandRate;
    double m_tone = 0;
    Complex m_step{1, 0};
    Complex m_phasor{1, 0};
    Complex m_sum{0, 0};
    int m_count = 0;
};

} // namespace tinkvell::decoder::internal
