/*
 * Measures how much power a stretch of sound holds at each frequency, under a Hann window.
 * powerSpectrum covers every frequency at once: it weighs the samples, runs an in-place radix-2
 * transform on them and keeps the squared magnitude of each bin up to half the size. powerAt looks
 * at a single frequency by summing the weighted samples against a rotating phasor, so its stretch
 * can be any length. Both weigh sample i at its centre, i + 0.5, so a bin from either holds the
 * same figure.
 */
#include "decoder/spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tinkvell::decoder {

namespace {

using Complex = std::complex<double>;

// In-place radix-2 transform; data.size() is a power of two.
void fft(std::vector<Complex>& data)
{
    const std::size_t n = data.size();
    // Bit-reversal reordering: j holds i with its bits reversed, and adding one to j runs from its
    // top bit down. Swapping only when i < j moves each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Butterfly stages, with the block length doubling each time; w steps round by
    // e^(-2πi/length), so for a length of 4 the step is -i.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            Complex w(1, 0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex a = data[start + k];
                const Complex b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

double hann(std::size_t i, std::size_t n)
{
    // With n = 4 the weights are 0.146, 0.854, 0.854, 0.146, symmetric about the middle.
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                static_cast<double>(n));
}

} // namespace

std::size_t nextPowerOfTwo(std::size_t n) noexcept
{
    std::size_t p = 1;
    // With n = 0 this gives 1; with n = 5 it gives 8.
    while (p < n)
        p <<= 1;
    return p;
}

std::vector<double> powerSpectrum(std::span<const float> samples)
{
    const std::size_t n = samples.size();
    std::vector<Complex> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = Complex(samples[i] * hann(i, n), 0);
    fft(data);
    // Real input makes the upper half of the bins mirror the lower half, so only bins 0 to n/2 are
    // kept.
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(data[k]);
    return power;
}

double powerAt(std::span<const float> samples, double sampleRate, double hz)
{
    return powerAt(samples, hannWindow(samples.size()), sampleRate, hz);
}

std::vector<double> hannWindow(std::size_t n)
{
    std::vector<double> window(n);
    for (std::size_t i = 0; i < n; ++i)
        window[i] = hann(i, n);
    return window;
}

// The window is read at every sample index, so it needs at least samples.size() values.
double powerAt(std::span<const float> samples, std::span<const double> window, double sampleRate,
               double hz)
{
    // A rotating phasor instead of a cosine per sample; renormalised now and
    // then so that rounding does not let it drift off the unit circle.
    const double angle = -2 * std::numbers::pi * hz / sampleRate;
    const Complex step(std::cos(angle), std::sin(angle));
    Complex phasor(1, 0);
    Complex sum(0, 0);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        sum += phasor * (samples[i] * window[i]);
        phasor *= step;
        // The phasor is renormalised every 1024 samples.
        if ((i & 1023) == 1023)
            phasor /= std::abs(phasor);
    }
    return std::norm(sum);
}

} // namespace tinkvell::decoder
