#pragma once

// Power spectra of short stretches of sound: how the decoder finds the tone
// and what the window's spectrum view draws.

#include <cstddef>
#include <span>
#include <vector>

namespace tinkvell::decoder {

// The smallest power of two at or above n (n at most 2^30).
[[nodiscard]] std::size_t nextPowerOfTwo(std::size_t n) noexcept;

// The power of each frequency bin 0 .. size/2 of `samples` (its size a power
// of two) under a Hann window; bin k lies at k * sampleRate / size Hz.
[[nodiscard]] std::vector<double> powerSpectrum(std::span<const float> samples);

// The power of one frequency (Hz) in `samples`, as the bin of a Hann-windowed
// spectrum at exactly that frequency would hold it (any length, any frequency).
[[nodiscard]] double powerAt(std::span<const float> samples, double sampleRate, double hz);

// The Hann window of `n` samples that powerSpectrum and powerAt weigh with.
[[nodiscard]] std::vector<double> hannWindow(std::size_t n);

// powerAt with its window made beforehand (hannWindow of the samples' size):
// the same figure, for looking at many frequencies in stretches of one length.
[[nodiscard]] double powerAt(std::span<const float> samples, std::span<const double> window,
                             double sampleRate, double hz);

} // namespace tinkvell::decoder
