#pragma once

// Plain, slow measurements of rendered samples, written without reference to
// how the sound library renders: a reference timeline walked from a pattern
// string, an envelope by quadrature demodulation, a direct DFT, zero crossings.

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace tinkvell::sound::test {

// An ideal element: where the tone should switch on and off, in seconds.
struct IdealElement final {
    double on;
    double off;
};

// The ideal timeline of a pattern written with '.', '-', ' ' (letter gap) and
// '/' (word gap), in units of `unit` seconds, with letter and word gaps given
// in seconds.
inline std::vector<IdealElement> idealTimeline(std::string_view pattern, double unit,
                                               double letterGap, double wordGap)
{
    std::vector<IdealElement> out;
    double t = 0;
    bool previousWasElement = false;
    for (const char c : pattern) {
        if (c == '.' || c == '-') {
            if (previousWasElement) {
                t += unit;
            }
            const double length = c == '.' ? unit : 3 * unit;
            out.push_back({t, t + length});
            t += length;
            previousWasElement = true;
        } else if (c == ' ') {
            t += letterGap;
            previousWasElement = false;
        } else if (c == '/') {
            t += wordGap;
            previousWasElement = false;
        }
    }
    return out;
}

// The amplitude envelope of a tone of `frequency` Hz whose period is a whole
// number of samples: the magnitude of the signal mixed down to 0 Hz and
// averaged over one period centred on each sample.
inline std::vector<double> envelope(const std::vector<std::int16_t>& samples, int rate,
                                    double frequency)
{
    const auto period = static_cast<std::size_t>(std::lround(rate / frequency));
    const double w = 2 * std::numbers::pi * frequency / rate;
    std::vector<std::complex<double>> mixed(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        mixed[n] = static_cast<double>(samples[n]) * std::polar(1.0, -w * static_cast<double>(n));
    }
    // Prefix sums make each moving average one subtraction.
    std::vector<std::complex<double>> sum(samples.size() + 1);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        sum[n + 1] = sum[n] + mixed[n];
    }
    std::vector<double> out(samples.size(), 0.0);
    const std::size_t half = period / 2;
    for (std::size_t n = half; n + period - half <= samples.size(); ++n) {
        const std::complex<double> average =
            (sum[n + period - half] - sum[n - half]) / static_cast<double>(period);
        out[n] = 2 * std::abs(average);
    }
    return out;
}

// Where the envelope crosses `level`, in seconds, by linear interpolation;
// `rising` picks the direction. For an even period the window above is
// centred half a sample late, which `shift` takes back.
inline std::vector<double> crossings(const std::vector<double>& env, int rate, double level,
                                     bool rising, double shift)
{
    std::vector<double> out;
    for (std::size_t n = 1; n < env.size(); ++n) {
        const double a = env[n - 1] - level;
        const double b = env[n] - level;
        if (rising ? (a < 0 && b >= 0) : (a >= 0 && b < 0)) {
            const double fraction = a / (a - b);
            out.push_back((static_cast<double>(n - 1) + fraction - shift) / rate);
        }
    }
    return out;
}

// |X(f)| of the samples by a direct sum.
inline double dftMagnitude(const std::vector<std::int16_t>& samples, int rate, double frequency)
{
    const double w = 2 * std::numbers::pi * frequency / rate;
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        sum += static_cast<double>(samples[n]) * std::polar(1.0, -w * static_cast<double>(n));
    }
    return std::abs(sum);
}

// The largest |X(f)| for f in [low, high], in steps of `step` Hz.
inline double peakMagnitude(const std::vector<std::int16_t>& samples, int rate, double low,
                            double high, double step)
{
    double peak = 0;
    for (double f = low; f <= high + 1e-9; f += step) {
        peak = std::max(peak, dftMagnitude(samples, rate, f));
    }
    return peak;
}

// The frequency of the tone in samples [from, to) from its upward zero
// crossings (interpolated): crossings minus one periods between the first and last.
inline double zeroCrossingFrequency(const std::vector<std::int16_t>& samples, int rate,
                                    std::size_t from, std::size_t to)
{
    double first = -1;
    double last = -1;
    int count = 0;
    for (std::size_t n = from + 1; n < to; ++n) {
        const double a = samples[n - 1];
        const double b = samples[n];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(n - 1) + a / (a - b);
            if (first < 0) {
                first = at;
            }
            last = at;
            ++count;
        }
    }
    if (count < 2) {
        return 0;
    }
    return (count - 1) * rate / (last - first);
}

// The discrete Fourier transform of a power-of-two number of values, in place
// (iterative radix-2).
inline void fft(std::vector<std::complex<double>>& values)
{
    const std::size_t size = values.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::complex<double> step =
            std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> turn = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * turn;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                turn *= step;
            }
        }
    }
}

// The mean power of real values within [low, high] Hz (both signs of
// frequency), from their spectrum; their count must be a power of two.
inline double bandPower(const std::vector<double>& values, int rate, double low, double high)
{
    std::vector<std::complex<double>> spectrum(values.begin(), values.end());
    fft(spectrum);
    const auto size = static_cast<double>(values.size());
    double power = 0;
    for (std::size_t k = 1; k < values.size() / 2; ++k) {
        const double f = static_cast<double>(k) * rate / size;
        if (f >= low && f <= high) {
            power += 2 * std::norm(spectrum[k]) / (size * size);
        }
    }
    return power;
}

} // namespace tinkvell::sound::test
