#pragma once

// Measurements of float mixes (full scale 1), written without reference to
// how the sound library makes them: the envelope of one tone by quadrature
// mixing and a moving average, the keyed spans where it stands above half its
// peak, the strongest frequency of a stretch, and the moments that tell
// impulsive sound from Gaussian noise.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "signal_analysis.h"

namespace tinkvell::sound::test {

// The amplitude of the tone of `frequency` Hz in `samples`: the signal mixed
// down to 0 Hz and smoothed twice by a moving average of `window` samples
// (a triangle twice as long, whose low side lobes keep other keyed tones
// out); 0 near the ends. A window of whole periods of the tone leaves no
// ripple at twice its frequency.
inline std::vector<double> toneEnvelope(const std::vector<float>& samples, int rate,
                                        double frequency, std::size_t window)
{
    const double w = 2 * std::numbers::pi * frequency / rate;
    std::vector<std::complex<double>> mixed(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        mixed[n] = static_cast<double>(samples[n]) * std::polar(1.0, -w * static_cast<double>(n));
    }
    const auto smooth = [&](const std::vector<std::complex<double>>& in) {
        std::vector<std::complex<double>> sum(in.size() + 1);
        for (std::size_t n = 0; n < in.size(); ++n) {
            sum[n + 1] = sum[n] + in[n];
        }
        std::vector<std::complex<double>> out(in.size());
        const std::size_t half = window / 2;
        for (std::size_t n = half; n + window - half <= in.size(); ++n) {
            out[n] = (sum[n + window - half] - sum[n - half]) / static_cast<double>(window);
        }
        return out;
    };
    const std::vector<std::complex<double>> smoothed = smooth(smooth(mixed));
    std::vector<double> out(samples.size(), 0.0);
    for (std::size_t n = window; n + window < samples.size(); ++n) {
        out[n] = 2 * std::abs(smoothed[n]);
    }
    return out;
}

// A span where the envelope stood at or above the threshold, in samples.
struct Keyed final {
    std::size_t on;
    std::size_t off;
};

// Spans apart by less than `bridge` samples are joined, and spans shorter
// than it dropped, so that other tones leaking into the envelope do not break
// a slow crossing into several.
inline std::vector<Keyed> keyedSpans(const std::vector<double>& env, double threshold,
                                     std::size_t bridge = 0)
{
    std::vector<Keyed> out;
    bool up = false;
    std::size_t from = 0;
    for (std::size_t n = 0; n < env.size(); ++n) {
        if (!up && env[n] >= threshold) {
            up = true;
            from = n;
        } else if (up && env[n] < threshold) {
            up = false;
            if (!out.empty() && from - out.back().off < bridge) {
                out.back().off = n;
            } else {
                out.push_back({from, n});
            }
        }
    }
    std::erase_if(out, [&](const Keyed& k) { return k.off - k.on < bridge; });
    return out;
}

struct Peak final {
    double frequency = 0;
    double magnitude = 0;
};

// The magnitudes of the spectrum of `count` samples from `from` (a power of
// two), with a Hann window; bin k is k * rate / count Hz.
inline std::vector<double> magnitudes(const std::vector<float>& samples, std::size_t from,
                                      std::size_t count)
{
    std::vector<std::complex<double>> values(count);
    for (std::size_t n = 0; n < count; ++n) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) /
                                                 static_cast<double>(count));
        values[n] = hann * static_cast<double>(samples[from + n]);
    }
    fft(values);
    std::vector<double> out(count / 2);
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = std::abs(values[k]);
    }
    return out;
}

// The strongest bin of a spectrum made by magnitudes() between `low` and `high` Hz.
inline Peak strongestIn(const std::vector<double>& spectrum, int rate, double low, double high)
{
    const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
    Peak best;
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        const double f = static_cast<double>(k) * binHz;
        if (f >= low && f <= high && spectrum[k] > best.magnitude) {
            best = {f, spectrum[k]};
        }
    }
    return best;
}

// The strongest bin of `count` samples from `from` between `low` and `high` Hz.
inline Peak strongestFrequency(const std::vector<float>& samples, std::size_t from,
                               std::size_t count, int rate, double low, double high)
{
    return strongestIn(magnitudes(samples, from, count), rate, low, high);
}

// Mean power of the samples.
inline double meanPower(const std::vector<float>& samples)
{
    double sum = 0;
    for (const float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return sum / static_cast<double>(samples.size());
}

// E[x^4] / E[x^2]^2: 3 for Gaussian noise, far more for sparse bursts.
inline double kurtosis(const std::vector<float>& samples)
{
    double second = 0;
    double fourth = 0;
    for (const float s : samples) {
        const double x2 = static_cast<double>(s) * s;
        second += x2;
        fourth += x2 * x2;
    }
    const auto n = static_cast<double>(samples.size());
    return (fourth / n) / ((second / n) * (second / n));
}

// Peak over RMS: about 4 to 5 for Gaussian noise of a few seconds.
inline double crestFactor(const std::vector<float>& samples)
{
    double peak = 0;
    for (const float s : samples) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    }
    return peak / std::sqrt(meanPower(samples));
}

} // namespace tinkvell::sound::test
