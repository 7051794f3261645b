#pragma once

// The pieces of band conditions that the renderer lays over the clean tone.
// Each sample is a pure function of its index, the voice and the seed, so
// any split of a clip into windows gives the same samples.
//
// Noise: pairs of independent Gaussian values at a rate equal to the noise
// bandwidth, interpolated by a windowed-sinc kernel into a low-pass pair
// (I, Q) and mixed up to the tone: I cos(wn) - Q sin(wn). Its spectrum is
// flat across the bandwidth centred on the tone and falls away outside; it
// is scaled so that its power inside the bandwidth is exactly what the SNR
// asks for.
//
// Fading: the signal's amplitude follows 1 - depth (1 - cos(2 pi t / period
// + phase)) / 2, with a phase drawn from the seed; the noise does not fade.
//
// Headroom: with noise on, the tone is scaled down so that its peak plus five
// standard deviations of the noise reaches the chosen volume; the rare larger
// noise peaks (under one sample in a million) saturate at full scale.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/rendering.h"

namespace tinkvell::sound {

// How loud the tone and the noise are, relative to the clean tone's amplitude.
struct BandMix final {
    double toneScale = 1;  // of the clean tone
    double noiseScale = 0; // of the unit noise below
};

[[nodiscard]] BandMix bandMixOf(const Voice& voice);

// Noise whose power inside its bandwidth around the tone is 1, for the
// voice's seed, tone and bandwidth.
class BandNoise final {
public:
    explicit BandNoise(const Voice& voice);

    // Samples [first, first + out.size()) of the noise.
    void fill(std::size_t first, std::span<double> out) const;

    // The noise's whole power, above the 1 inside its bandwidth.
    [[nodiscard]] static double totalPower();

private:
    double m_lowRatePerSample; // noise values per sample: bandwidth / sample rate
    double m_w;                // the tone, in radians per sample
    std::uint64_t m_seed;
};

// Band noise for the streamed renderer and the station mixer: the spectrum
// of BandNoise (power 1 inside `bandwidthHz` around `centreHz`, falling away
// outside), from its own draws, in single precision and many times faster:
// the kernel is applied at four points per noise value only, and cubic
// interpolation reaches the sample rate from there. Each sample depends only
// on its index and the seed (to the last bit when calls start on multiples of
// 1024 samples). Adding never allocates.
class NoiseStream final {
public:
    // `bandwidthHz` is held within 10 Hz and a quarter of the sample rate.
    NoiseStream(double centreHz, double bandwidthHz, int sampleRate, std::uint64_t seed);

    // Adds `scale` times samples [first, first + out.size()) of the noise to `out`.
    void addInto(std::uint64_t first, std::span<float> out, float scale) const;

private:
    double m_lowRatePerSample;
    double m_w;
    std::uint64_t m_seed;
};

// The fading of the signal, 1 when fading is off.
class Fading final {
public:
    explicit Fading(const Voice& voice);

    [[nodiscard]] double gain(std::size_t n) const;

private:
    bool m_on;
    double m_depth;
    double m_radiansPerSample;
    double m_phase;
};

} // namespace tinkvell::sound
