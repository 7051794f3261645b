#pragma once

// Reading what the private sound server's sink has played: its file of s16le
// mono samples at 48 kHz, the bursts of tone in it, their length and their
// frequency. Every test that listens at the sink reads it through here.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest/QTest>

namespace tinkvell::test {

// The sink's sample rate.
inline constexpr int kSinkRate = 48000;

// The samples the sink has written so far; none when the file cannot be read.
[[nodiscard]] inline std::vector<std::int16_t> sinkSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// A stretch of tone in the sink's samples: [start, end).
struct Burst final {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The tone's bursts from `from` on: runs of sound joined across silences shorter
// than `join` samples (a zero crossing, or the server running dry a moment).
[[nodiscard]] inline std::vector<Burst> burstsOf(const std::vector<std::int16_t>& samples,
                                                 std::size_t from, std::size_t join)
{
    std::vector<Burst> bursts;
    for (std::size_t n = from; n < samples.size(); ++n) {
        if (std::abs(samples[n]) < 200) {
            continue;
        }
        if (!bursts.empty() && n - bursts.back().end < join) {
            bursts.back().end = n + 1;
        } else {
            bursts.push_back({n, n + 1});
        }
    }
    return bursts;
}

// The sink's file of the private server in `serverDir`.
[[nodiscard]] inline QString sinkPath(const QString& serverDir)
{
    return serverDir + QStringLiteral("/sink.raw");
}

// The frequency of the tone in a burst, in Hz, from its spectrum. The burst
// is cut at the silences of a millisecond or more that only the server puts
// in (when a busy machine let the stream run dry; a tone's zero crossing is
// one sample), since the tone's phase need not go on across them; the power
// spectra of the Hann-windowed pieces of 10 ms or more are summed, and the
// peak between `low` and `high` Hz is found on a 5 Hz grid and refined by
// halving steps around it. A drop-out neither moves that peak nor counts as
// a missing half period, as it would in a count of zero crossings.
[[nodiscard]] inline double toneFrequency(const std::vector<std::int16_t>& samples,
                                          const Burst& burst, double low = 100, double high = 3000)
{
    constexpr std::size_t kServerSilence = kSinkRate / 1000;
    constexpr std::size_t kShortestPiece = kSinkRate / 100;
    std::vector<std::vector<double>> pieces;
    std::size_t pieceStart = burst.start;
    std::size_t zeros = 0;
    const auto cut = [&](std::size_t end) {
        const std::size_t length = end > pieceStart ? end - pieceStart : 0;
        if (length >= kShortestPiece) {
            std::vector<double> piece(length);
            for (std::size_t n = 0; n < length; ++n) {
                const double hann =
                    0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) /
                                         static_cast<double>(length - 1));
                piece[n] = hann * samples[pieceStart + n];
            }
            pieces.push_back(std::move(piece));
        }
    };
    for (std::size_t n = burst.start; n < burst.end; ++n) {
        zeros = samples[n] == 0 ? zeros + 1 : 0;
        if (zeros == kServerSilence) {
            cut(n + 1 - kServerSilence);
        }
        if (zeros >= kServerSilence) {
            pieceStart = n + 1;
        }
    }
    cut(burst.end);
    if (pieces.empty()) {
        return 0;
    }
    const auto power = [&](double hz) {
        // Each piece's bin by Goertzel's recurrence.
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / kSinkRate);
        double sum = 0;
        for (const std::vector<double>& piece : pieces) {
            double s1 = 0;
            double s2 = 0;
            for (const double x : piece) {
                const double s0 = x + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            sum += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        }
        return sum;
    };
    double best = low;
    double bestPower = -1;
    for (double hz = low; hz <= high; hz += 5) {
        const double p = power(hz);
        if (p > bestPower) {
            best = hz;
            bestPower = p;
        }
    }
    for (double step = 2.5; step > 0.01; step /= 2) {
        for (const double hz : {best - step, best + step}) {
            const double p = power(hz);
            if (p > bestPower) {
                best = hz;
                bestPower = p;
            }
        }
    }
    return best;
}

// What the sink of the private server in a folder plays from a moment on:
// made at its present end, read again while waiting for bursts.
class SinkCapture final {
public:
    explicit SinkCapture(const QString& serverDir)
        : m_path(sinkPath(serverDir)), m_start(sinkSamples(m_path).size())
    {
    }

    // Begins again at the sink's present end.
    void restart()
    {
        m_start = sinkSamples(m_path).size();
        m_samples.clear();
        m_bursts.clear();
    }

    // Waits until tone has reached the sink since the start; false when none
    // has within `timeoutMs`.
    [[nodiscard]] bool waitForTone(int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                m_samples = sinkSamples(m_path);
                m_bursts = burstsOf(m_samples, m_start, 1);
                return !m_bursts.empty();
            },
            timeoutMs);
    }

    // Waits until at least `count` bursts (runs of tone joined across silences
    // shorter than `join` samples) have sounded since the start and the sink
    // has gone on a tenth of a second past the last one; false when that has
    // not happened within `timeoutMs`.
    [[nodiscard]] bool waitForBursts(std::size_t count, int timeoutMs = 5000,
                                     std::size_t join = kSinkRate / 20)
    {
        return QTest::qWaitFor(
            [&] {
                m_samples = sinkSamples(m_path);
                m_bursts = burstsOf(m_samples, m_start, join);
                return m_bursts.size() >= count &&
                       m_samples.size() > m_bursts.back().end + kSinkRate / 10;
            },
            timeoutMs);
    }

    // The sink's samples as last read, from its beginning.
    [[nodiscard]] const std::vector<std::int16_t>& samples() const { return m_samples; }
    // The bursts found by the last wait.
    [[nodiscard]] const std::vector<Burst>& bursts() const { return m_bursts; }
    // The length of a burst in milliseconds, from its first sound to its last.
    [[nodiscard]] static double milliseconds(const Burst& burst)
    {
        return static_cast<double>(burst.end - burst.start) * 1000 / kSinkRate;
    }
    // The tone's frequency in a burst (toneFrequency).
    [[nodiscard]] double frequency(const Burst& burst) const
    {
        return toneFrequency(m_samples, burst);
    }

private:
    QString m_path;
    std::size_t m_start = 0;
    std::vector<std::int16_t> m_samples;
    std::vector<Burst> m_bursts;
};

} // namespace tinkvell::test
