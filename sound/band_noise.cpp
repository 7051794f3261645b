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

// The noise stream computes its band-limited pair at kMid points per noise
// value with the exact kernel (so only kMid phases are ever needed), and
// reaches the sample rate from there by cubic (Catmull-Rom) interpolation:
// at four times the bandwidth the pair is smooth enough for that to leave its
// spectrum as it was, with images some 40 dB down.
constexpr int kMid = 4;
constexpr int kTaps = 2 * kReach;
// Samples made per piece, on multiples of it; the arrays below hold one
// piece's values at the widest bandwidth (a quarter of the sample rate, one
// mid point per sample).
constexpr std::size_t kStreamPiece = 1024;
constexpr std::size_t kMaxMids = kStreamPiece + 4;
constexpr std::size_t kMaxLows = kMaxMids / kMid + kTaps + 4;

// Row p holds the weights of the values k - kReach + 1 ... k + kReach for the
// mid point k + p / kMid, scaled so that the noise has power 1 inside its band.
struct MidTable final {
    std::array<float, static_cast<std::size_t>(kMid) * kTaps> weights{};

    MidTable()
    {
        const Kernel& shape = kernel();
        const double unit = 1 / std::sqrt(shape.inBandPower);
        for (int p = 0; p < kMid; ++p) {
            const double fraction = static_cast<double>(p) / kMid;
            for (int j = -kReach + 1; j <= kReach; ++j)
                weights[static_cast<std::size_t>(p * kTaps + j + kReach - 1)] =
                    static_cast<float>(unit * kernelAt(std::abs(fraction - j)));
        }
    }
};

const MidTable& midTable()
{
    static const MidTable instance;
    return instance;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

NoiseStream::NoiseStream(double centreHz, double bandwidthHz, int sampleRate, std::uint64_t seed)
    : m_lowRatePerSample(std::clamp(bandwidthHz, 10.0, sampleRate / 4.0) / sampleRate),
      m_w(2 * std::numbers::pi * centreHz / sampleRate), m_seed(scramble(seed ^ 0x5EEDull))
{
}

void NoiseStream::addInto(std::uint64_t first, std::span<float> out, float scale) const
{
    const float* table = midTable().weights.data();
    const double midPerSample = m_lowRatePerSample * kMid;
    std::array<float, kMaxLows> lowI;
    std::array<float, kMaxLows> lowQ;
    std::array<float, kMaxMids> midI;
    std::array<float, kMaxMids> midQ;
    const std::uint64_t end = first + out.size();
    for (std::uint64_t n0 = first; n0 < end;) {
        const std::uint64_t n1 = std::min(end, n0 - n0 % kStreamPiece + kStreamPiece);
        const auto count = static_cast<std::size_t>(n1 - n0);
        // Mid points m0 - 1 ... m1 + 2 around the piece's samples.
        const auto midAt = [&](std::uint64_t n) {
            return static_cast<std::int64_t>(std::floor(static_cast<double>(n) * midPerSample));
        };
        const std::int64_t m0 = midAt(n0) - 1;
        const std::int64_t m1 = midAt(n1 - 1) + 2;
        const std::int64_t k0 = floorDiv(m0, kMid) - kReach + 1;
        const std::int64_t k1 = floorDiv(m1, kMid) + kReach;
        for (std::int64_t k = k0; k <= k1; ++k) {
            const Pair pair = gaussianPair(m_seed, k);
            lowI[static_cast<std::size_t>(k - k0)] = static_cast<float>(pair.i);
            lowQ[static_cast<std::size_t>(k - k0)] = static_cast<float>(pair.q);
        }
        for (std::int64_t m = m0; m <= m1; ++m) {
            const std::int64_t k = floorDiv(m, kMid);
            const float* w = table + (m - k * kMid) * kTaps;
            const auto offset = static_cast<std::size_t>(k - kReach + 1 - k0);
            float i = 0;
            float q = 0;
            for (int j = 0; j < kTaps; ++j) {
                i += w[j] * lowI[offset + static_cast<std::size_t>(j)];
                q += w[j] * lowQ[offset + static_cast<std::size_t>(j)];
            }
            midI[static_cast<std::size_t>(m - m0)] = i;
            midQ[static_cast<std::size_t>(m - m0)] = q;
        }
        // The band-limited pair at every sample of the piece.
        std::array<float, kStreamPiece> pairI;
        std::array<float, kStreamPiece> pairQ;
        for (std::size_t at = 0; at < count; ++at) {
            const double v = static_cast<double>(n0 + at) * midPerSample;
            const auto whole = static_cast<std::int64_t>(v); // v >= 0: truncation is floor
            const auto x = static_cast<float>(v - static_cast<double>(whole));
            const auto m = static_cast<std::size_t>(whole - 1 - m0);
            const float x2 = x * x;
            const float x3 = x2 * x;
            const float w0 = 0.5f * (-x3 + 2 * x2 - x);
            const float w1 = 0.5f * (3 * x3 - 5 * x2 + 2);
            const float w2 = 0.5f * (-3 * x3 + 4 * x2 + x);
            const float w3 = 0.5f * (x3 - x2);
            pairI[at] = w0 * midI[m] + w1 * midI[m + 1] + w2 * midI[m + 2] + w3 * midI[m + 3];
            pairQ[at] = w0 * midQ[m] + w1 * midQ[m + 1] + w2 * midQ[m + 2] + w3 * midQ[m + 3];
        }
        // Mixed up to the carrier, carried in four lanes by rotation from its
        // exact values, so that no sample waits on the one before.
        double c[4];
        double s[4];
        for (int lane = 0; lane < 4; ++lane) {
            const double phase = m_w * static_cast<double>(n0 + static_cast<std::uint64_t>(lane));
            c[lane] = std::cos(phase);
            s[lane] = std::sin(phase);
        }
        const double stepC = std::cos(4 * m_w);
        const double stepS = std::sin(4 * m_w);
        float* o = out.data() + (n0 - first);
        std::size_t at = 0;
        for (; at + 4 <= count; at += 4) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                o[at + lane] += scale * static_cast<float>(pairI[at + lane] * c[lane] -
                                                           pairQ[at + lane] * s[lane]);
                const double nextC = c[lane] * stepC - s[lane] * stepS;
                s[lane] = s[lane] * stepC + c[lane] * stepS;
                c[lane] = nextC;
            }
        }
        for (std::size_t lane = 0; at < count; ++at, ++lane)
            o[at] += scale * static_cast<float>(pairI[at] * c[lane] - pairQ[at] * s[lane]);
        n0 = n1;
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
