#include "sound/band_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tinkvell::sound {

namespace {

// The interpolation kernel reaches this many noise values either side.
constexpr int kReach = 12;
// Table steps per noise value; the kernel is interpolated linearly between them.
constexpr int kSteps = 1024;
// Standard deviations of noise kept below full scale.
constexpr double kPeakDeviations = 5;

constexpr double kMinSnrDb = -10;
constexpr double kMaxSnrDb = 30;
constexpr double kMinFadingSeconds = 2;
constexpr double kMaxFadingSeconds = 20;

std::uint64_t scramble(std::uint64_t x) noexcept
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A uniform value in (0, 1].
double unitOf(std::uint64_t bits) noexcept
{
    return static_cast<double>((bits >> 11) + 1) * 0x1p-53;
}

struct Pair final {
    double i = 0;
    double q = 0;
};

// Two independent standard Gaussian values for noise value k (Box-Muller).
Pair gaussianPair(std::uint64_t seed, std::int64_t k) noexcept
{
    const std::uint64_t first = scramble(seed ^ scramble(static_cast<std::uint64_t>(k)));
    const std::uint64_t second = scramble(first);
    const double radius = std::sqrt(-2 * std::log(unitOf(first)));
    const double angle = 2 * std::numbers::pi * unitOf(second);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// sinc(x) under a Blackman window reaching kReach, for x >= 0.
double kernelAt(double x) noexcept
{
    if (x >= kReach)
        return 0;
    const double t = x / kReach;
    const double window =
        0.42 + 0.5 * std::cos(std::numbers::pi * t) + 0.08 * std::cos(2 * std::numbers::pi * t);
    const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return sinc * window;
}

// The kernel in table steps, and the power it passes in all and inside the
// band (|f| below half the noise value rate), per unit input variance.
struct Kernel final {
    std::vector<double> table;
    double totalPower = 0;
    double inBandPower = 0;

    Kernel() : table(kReach * kSteps + 2)
    {
        for (std::size_t j = 0; j < table.size(); ++j)
            table[j] = kernelAt(static_cast<double>(j) / kSteps);
        // Numerical integrals over x in steps of 1/64 and f in steps of 1/512.
        constexpr int kXSteps = 64;
        constexpr int kFSteps = 512;
        const double dx = 1.0 / kXSteps;
        std::vector<double> samples(kReach * kXSteps + 1);
        for (std::size_t j = 0; j < samples.size(); ++j)
            samples[j] = kernelAt(static_cast<double>(j) * dx);
        for (std::size_t j = 0; j < samples.size(); ++j)
            totalPower += (j == 0 ? 1 : 2) * samples[j] * samples[j] * dx;
        const double df = 1.0 / kFSteps;
        for (int m = 0; m <= kFSteps / 2; ++m) {
            const double f = m * df;
            double response = 0;
            for (std::size_t j = 0; j < samples.size(); ++j)
                response += (j == 0 ? 1 : 2) * samples[j] *
                            std::cos(2 * std::numbers::pi * f * static_cast<double>(j) * dx) * dx;
            const double weight = (m == 0 || m == kFSteps / 2) ? 0.5 : 1;
            inBandPower += 2 * weight * response * response * df;
        }
    }

    double at(double x) const noexcept
    {
        const double position = std::abs(x) * kSteps;
        const auto index = static_cast<std::size_t>(position);
        if (index + 1 >= table.size())
            return 0;
        const double fraction = position - static_cast<double>(index);
        return table[index] + fraction * (table[index + 1] - table[index]);
    }
};

const Kernel& kernel()
{
    static const Kernel instance;
    return instance;
}

double snrPowerRatio(const BandConditions& band)
{
    return std::pow(10.0, -std::clamp(band.snrDb, kMinSnrDb, kMaxSnrDb) / 10);
}

} // namespace

BandMix bandMixOf(const Voice& voice)
{
    if (!voice.band.noise)
        return {};
    // A tone of amplitude 1 has power 1/2; the noise's power inside its band
    // is that over the SNR as a power ratio.
    const double noiseInBand = std::sqrt(0.5 * snrPowerRatio(voice.band));
    const double deviation = noiseInBand * std::sqrt(BandNoise::totalPower());
    const double toneScale = 1 / (1 + kPeakDeviations * deviation);
    return {toneScale, toneScale * noiseInBand};
}

BandNoise::BandNoise(const Voice& voice)
    : m_lowRatePerSample(std::clamp(voice.band.noiseBandwidthHz, 10.0, voice.sampleRate / 2.0) /
                         voice.sampleRate),
      m_w(2 * std::numbers::pi * voice.frequency / voice.sampleRate), m_seed(voice.band.seed)
{
}

double BandNoise::totalPower() { return kernel().totalPower / kernel().inBandPower; }

void BandNoise::fill(std::size_t first, std::span<double> out) const
{
    if (out.empty())
        return;
    const Kernel& shape = kernel();
    const double unit = 1 / std::sqrt(shape.inBandPower);
    const auto lowIndex = [&](std::size_t n) {
        return static_cast<std::int64_t>(std::floor(static_cast<double>(n) * m_lowRatePerSample));
    };
    const std::int64_t lowest = lowIndex(first) - kReach - 1;
    const std::int64_t highest = lowIndex(first + out.size() - 1) + kReach + 1;
    std::vector<Pair> values(static_cast<std::size_t>(highest - lowest + 1));
    for (std::size_t j = 0; j < values.size(); ++j)
        values[j] = gaussianPair(m_seed, lowest + static_cast<std::int64_t>(j));
    for (std::size_t at = 0; at < out.size(); ++at) {
        const std::size_t n = first + at;
        const double u = static_cast<double>(n) * m_lowRatePerSample;
        const double base = std::floor(u);
        const double fraction = u - base;
        const auto k0 = static_cast<std::int64_t>(base);
        double i = 0;
        double q = 0;
        for (int j = -kReach + 1; j <= kReach; ++j) {
            const double weight = shape.at(fraction - j);
            const Pair& value = values[static_cast<std::size_t>(k0 + j - lowest)];
            i += weight * value.i;
            q += weight * value.q;
        }
        const double phase = m_w * static_cast<double>(n);
        out[at] = unit * (i * std::cos(phase) - q * std::sin(phase));
    }
}

namespace {

// Phases of the noise stream's kernel table per noise value.
constexpr int kPhases = 512;
constexpr int kTaps = 2 * kReach;
// Samples made per piece: their noise values fit the stack arrays below at
// the widest bandwidth (a quarter of the sample rate).
constexpr std::size_t kStreamPiece = 1024;
constexpr std::size_t kMaxValues = kStreamPiece / 4 + kTaps + 4;

// The kernel's weights at every table phase, scaled so that the noise has
// power 1 inside its band: row p holds the weights of the values k0 - kReach
// + 1 ... k0 + kReach for a sample at k0 + p / kPhases.
struct PhaseTable final {
    std::vector<float> weights;

    PhaseTable() : weights(static_cast<std::size_t>(kPhases) * kTaps)
    {
        const Kernel& shape = kernel();
        const double unit = 1 / std::sqrt(shape.inBandPower);
        for (int p = 0; p < kPhases; ++p) {
            const double fraction = (p + 0.5) / kPhases;
            for (int j = -kReach + 1; j <= kReach; ++j)
                weights[static_cast<std::size_t>(p * kTaps + j + kReach - 1)] =
                    static_cast<float>(unit * shape.at(fraction - j));
        }
    }
};

const PhaseTable& phaseTable()
{
    static const PhaseTable instance;
    return instance;
}

} // namespace

NoiseStream::NoiseStream(double centreHz, double bandwidthHz, int sampleRate, std::uint64_t seed)
    : m_lowRatePerSample(std::clamp(bandwidthHz, 10.0, sampleRate / 4.0) / sampleRate),
      m_w(2 * std::numbers::pi * centreHz / sampleRate), m_seed(scramble(seed ^ 0x5EEDull))
{
}

void NoiseStream::addInto(std::uint64_t first, std::span<float> out, float scale) const
{
    const float* table = phaseTable().weights.data();
    std::array<float, kMaxValues> lowI;
    std::array<float, kMaxValues> lowQ;
    for (std::size_t from = 0; from < out.size(); from += kStreamPiece) {
        const std::size_t count = std::min(kStreamPiece, out.size() - from);
        const std::uint64_t n0 = first + from;
        const auto lowAt = [&](std::uint64_t n) {
            return static_cast<std::int64_t>(
                std::floor(static_cast<double>(n) * m_lowRatePerSample));
        };
        const std::int64_t lowest = lowAt(n0) - kReach + 1;
        const std::int64_t highest = lowAt(n0 + count - 1) + kReach;
        const auto values = static_cast<std::size_t>(highest - lowest + 1);
        for (std::size_t j = 0; j < values; ++j) {
            const Pair pair = gaussianPair(m_seed, lowest + static_cast<std::int64_t>(j));
            lowI[j] = static_cast<float>(pair.i);
            lowQ[j] = static_cast<float>(pair.q);
        }
        // The carrier by rotation from its exact value at the piece's start.
        const double phase0 = m_w * static_cast<double>(n0);
        double c = std::cos(phase0);
        double s = std::sin(phase0);
        const double stepC = std::cos(m_w);
        const double stepS = std::sin(m_w);
        for (std::size_t at = 0; at < count; ++at) {
            const double u = static_cast<double>(n0 + at) * m_lowRatePerSample;
            const double base = std::floor(u);
            const auto phase = static_cast<int>((u - base) * kPhases);
            const float* w = table + static_cast<std::ptrdiff_t>(phase) * kTaps;
            const std::size_t offset =
                static_cast<std::size_t>(static_cast<std::int64_t>(base) - lowest - kReach + 1);
            const float* vi = lowI.data() + offset;
            const float* vq = lowQ.data() + offset;
            float i = 0;
            float q = 0;
            for (int j = 0; j < kTaps; ++j) {
                i += w[j] * vi[j];
                q += w[j] * vq[j];
            }
            out[from + at] += scale * static_cast<float>(i * c - q * s);
            const double nextC = c * stepC - s * stepS;
            s = s * stepC + c * stepS;
            c = nextC;
        }
    }
}

Fading::Fading(const Voice& voice)
    : m_on(voice.band.fading), m_depth(std::clamp(voice.band.fadingDepth, 0.0, 1.0)),
      m_radiansPerSample(
          2 * std::numbers::pi /
          (std::clamp(voice.band.fadingPeriodSeconds, kMinFadingSeconds, kMaxFadingSeconds) *
           voice.sampleRate)),
      m_phase(2 * std::numbers::pi * unitOf(scramble(voice.band.seed ^ 0xFADEull)))
{
}

double Fading::gain(std::size_t n) const
{
    if (!m_on)
        return 1;
    return 1 - m_depth * (1 - std::cos(m_radiansPerSample * static_cast<double>(n) + m_phase)) / 2;
}

} // namespace tinkvell::sound
