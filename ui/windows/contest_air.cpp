#include "ui/windows/contest_air.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include "sound/band_noise.h"
#include "sound/rendering.h"
#include "ui/audio/sound_engine.h"

namespace tinkvell::ui {

namespace {

constexpr int kRate = 48'000;
constexpr double kSamplesPerMs = kRate / 1000.0;
// Long enough for the longest run and some; the stream is stopped at the end of the run.
constexpr std::size_t kStreamSamples = std::size_t{3} * 3600 * kRate;
constexpr double kEdgeSamples = 0.004 * kRate;
// The sum of the stations is scaled so that a few loud ones together stay under full scale.
constexpr double kStationScale = 0.3;
constexpr double kNoiseScale = 0.08;
constexpr double kFullScale = 32767.0;

// One transmission as keyed sample ranges, relative to its start.
struct Keyed final {
    int station = 0;
    double pitchHz = 600;
    double amplitude = 1;
    double fadingDepth = 0;
    double fadingRadiansPerSample = 0;
    double fadingPhase = 0;
    double startMs = 0;
    std::optional<std::size_t> startSample; // fixed when first rendered
    std::vector<std::pair<std::size_t, std::size_t>> on;
    std::size_t cutAt = std::numeric_limits<std::size_t>::max(); // relative; Esc
};

// A small generator for the fist's spread, the same for the same transmission.
double spreadOf(std::uint64_t& state)
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11U) / 9007199254740992.0 * 2 - 1;
}

Keyed keyedOf(const contest::Transmission& transmission, std::uint64_t seed)
{
    Keyed keyed;
    keyed.station = transmission.station;
    keyed.pitchHz = transmission.voice.pitchHz;
    keyed.amplitude = transmission.voice.level;
    keyed.fadingDepth = transmission.voice.fadingDepth;
    keyed.fadingRadiansPerSample =
        2 * std::numbers::pi / (std::max(transmission.voice.fadingPeriodS, 1.0) * kRate);
    keyed.startMs = transmission.startMs;
    std::uint64_t state = seed ^ (static_cast<std::uint64_t>(transmission.station) << 32U) ^
                          static_cast<std::uint64_t>(transmission.startMs);
    keyed.fadingPhase = (spreadOf(state) + 1) * std::numbers::pi;
    const double unitSamples = 1.2 / transmission.voice.wpm * kRate;
    double at = 0;
    bool down = true;
    for (const int units : contest::keyingPattern(transmission.text)) {
        const double length = units * unitSamples * (1 + transmission.voice.fist * spreadOf(state));
        if (down) {
            keyed.on.emplace_back(static_cast<std::size_t>(at),
                                  static_cast<std::size_t>(at + std::max(length, 1.0)));
        }
        at += std::max(length, 1.0);
        down = !down;
    }
    return keyed;
}

// The samples of every station and the noise, as the stream asks for them.
class Mix final {
public:
    Mix(const AirConditions& conditions, double startMs)
        : m_startMs(startMs), m_conditions(conditions),
          m_noise(sound::Voice{.sampleRate = kRate,
                               .frequency = conditions.toneHz,
                               .volume = 1,
                               .edgeSeconds = 0,
                               .band = {.noise = true,
                                        .snrDb = 10,
                                        .noiseBandwidthHz = 2400,
                                        .fading = false,
                                        .fadingDepth = 0,
                                        .fadingPeriodSeconds = 10,
                                        .seed = conditions.seed}})
    {
    }

    void add(const contest::Transmission& transmission)
    {
        Keyed keyed = keyedOf(transmission, m_conditions.seed);
        const std::lock_guard lock(m_mutex);
        m_keyed.push_back(std::move(keyed));
    }

    void cutOperator(double atMs)
    {
        const std::lock_guard lock(m_mutex);
        for (Keyed& keyed : m_keyed) {
            if (keyed.station != 0) {
                continue;
            }
            const double startSample = keyed.startSample
                                           ? static_cast<double>(*keyed.startSample)
                                           : (keyed.startMs - m_startMs) * kSamplesPerMs;
            const double cut = (atMs - m_startMs) * kSamplesPerMs - startSample;
            keyed.cutAt = std::min(keyed.cutAt, static_cast<std::size_t>(std::max(cut, 0.0)));
        }
    }

    void render(std::size_t first, std::span<std::int16_t> out)
    {
        m_buffer.assign(out.size(), 0.0);
        if (m_conditions.qrn) {
            m_noiseBuffer.resize(out.size());
            m_noise.fill(first, m_noiseBuffer);
            for (std::size_t i = 0; i < out.size(); ++i) {
                m_buffer[i] = kNoiseScale * m_noiseBuffer[i];
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            const std::size_t last = first + out.size();
            for (Keyed& keyed : m_keyed) {
                if (!keyed.startSample) {
                    const double wanted = (keyed.startMs - m_startMs) * kSamplesPerMs;
                    keyed.startSample =
                        std::max(first, static_cast<std::size_t>(std::max(wanted, 0.0)));
                }
                addKeyed(keyed, first, last);
            }
            std::erase_if(m_keyed, [first](const Keyed& keyed) {
                return keyed.startSample &&
                       (keyed.on.empty() || *keyed.startSample + keyed.on.back().second < first);
            });
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(m_buffer[i], -1.0, 1.0) * kFullScale));
        }
    }

private:
    void addKeyed(const Keyed& keyed, std::size_t first, std::size_t last)
    {
        const std::size_t start = *keyed.startSample;
        const double w = 2 * std::numbers::pi * keyed.pitchHz / kRate;
        for (const auto& [onAt, offAt] : keyed.on) {
            const std::size_t from = start + onAt;
            const std::size_t to = start + std::min(offAt, keyed.cutAt);
            if (to <= first || from >= last || from >= to) {
                continue;
            }
            const double length = static_cast<double>(to - from);
            for (std::size_t n = std::max(from, first); n < std::min(to, last); ++n) {
                const double intoElement = static_cast<double>(n - from);
                const double edge = std::min(
                    {1.0, intoElement / kEdgeSamples, (length - intoElement) / kEdgeSamples});
                const double envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * edge);
                double gain = keyed.amplitude * kStationScale * envelope;
                if (keyed.fadingDepth > 0) {
                    gain *=
                        1 -
                        keyed.fadingDepth *
                            (1 - std::cos(keyed.fadingRadiansPerSample * static_cast<double>(n) +
                                          keyed.fadingPhase)) /
                            2;
                }
                m_buffer[n - first] += gain * std::sin(w * static_cast<double>(n));
            }
        }
    }

    double m_startMs;
    AirConditions m_conditions;
    sound::BandNoise m_noise;
    std::mutex m_mutex;
    std::vector<Keyed> m_keyed;
    std::vector<double> m_buffer;
    std::vector<double> m_noiseBuffer;
};

// The air through the sound engine's clip player: one long stream rendered as the server asks.
class PlayerAir final : public ContestAir {
public:
    ~PlayerAir() override { stop(); }

    QString start(const AirConditions& conditions, double nowMs, Failed failed) override
    {
        stop();
        if (!m_player) {
            m_player = makeSoundPlayer();
        }
        if (!m_player) {
            return QStringLiteral("无法播放声音：声音模块没有载入。");
        }
        m_mix = std::make_shared<Mix>(conditions, nowMs);
        m_player->setFinishedHandler([this, failed](SoundPlayer::End end) {
            if (end == SoundPlayer::End::Failed || end == SoundPlayer::End::BrokeOff) {
                logSoundFailure(QStringLiteral("the contest cannot play"), m_player->failure());
                if (failed) {
                    failed(QStringLiteral("无法播放声音：%1").arg(m_player->failure()));
                }
            }
        });
        const std::shared_ptr<Mix> mix = m_mix;
        const QString failure = m_player->start(
            [mix](std::size_t first, std::span<std::int16_t> out) { mix->render(first, out); },
            kStreamSamples, kRate);
        if (!failure.isEmpty()) {
            logSoundFailure(QStringLiteral("the contest cannot play"), failure);
            m_mix.reset();
            return QStringLiteral("无法播放声音：%1").arg(failure);
        }
        return {};
    }

    void transmit(const contest::Transmission& transmission) override
    {
        if (m_mix) {
            m_mix->add(transmission);
        }
    }

    void stopOperator(double atMs) override
    {
        if (m_mix) {
            m_mix->cutOperator(atMs);
        }
    }

    void stop() override
    {
        if (m_mix && m_player) {
            m_player->setFinishedHandler({});
            m_player->stop();
        }
        m_mix.reset();
    }

private:
    std::unique_ptr<SoundPlayer> m_player;
    std::shared_ptr<Mix> m_mix;
};

} // namespace

std::unique_ptr<ContestAir> makeProgramAir() { return std::make_unique<PlayerAir>(); }

} // namespace tinkvell::ui
