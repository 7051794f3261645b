#pragma once

// Reading what the private sound server's sink has played: its file of s16le
// mono samples at 48 kHz, and the bursts of tone in it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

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

} // namespace tinkvell::test
