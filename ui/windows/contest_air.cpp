#include "ui/windows/contest_air.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "contest/air_mix.h"
#include "ui/audio/sound_engine.h"

namespace tinkvell::ui {

namespace {

constexpr int kRate = sound::kSampleRate;
// Long enough for the longest run and some; the stream is stopped at the end of the run.
constexpr std::size_t kStreamSamples = std::size_t{3} * 3600 * kRate;
constexpr double kFullScale = 32767.0;

// The mix shared by the window's thread, which gives it transmissions, and the audio thread,
// which takes its samples; one lock around each call.
class SharedMix final {
public:
    explicit SharedMix(const AirConditions& conditions) : m_mix(conditions, kRate) {}

    void transmit(const contest::Transmission& transmission)
    {
        const std::lock_guard lock(m_mutex);
        m_mix.transmit(transmission);
    }

    void cutOperator()
    {
        const std::lock_guard lock(m_mutex);
        m_mix.cutOperator();
    }

    // The server asks for samples in order; a request again for samples it had (a fade written
    // over what is queued) gets the band as it goes on, which is as good as the same.
    void render(std::span<std::int16_t> out)
    {
        m_block.assign(out.size(), 0.0F);
        {
            const std::lock_guard lock(m_mutex);
            m_mix.mixInto(m_block);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(static_cast<double>(m_block[i]), -1.0, 1.0) * kFullScale));
        }
    }

private:
    std::mutex m_mutex;
    contest::AirMix m_mix;
    std::vector<float> m_block; // the audio thread's own
};

// The air through the sound engine's clip player: one long stream rendered as the server asks.
class PlayerAir final : public ContestAir {
public:
    ~PlayerAir() override { stop(); }

    QString start(const AirConditions& conditions, double /*nowMs*/, Failed failed) override
    {
        stop();
        if (!m_player) {
            m_player = makeSoundPlayer();
        }
        if (!m_player) {
            return QStringLiteral("无法播放声音：声音模块没有载入。");
        }
        m_mix = std::make_shared<SharedMix>(conditions);
        m_player->setFinishedHandler([this, failed](SoundPlayer::End end) {
            if (end == SoundPlayer::End::Failed || end == SoundPlayer::End::BrokeOff) {
                logSoundFailure(QStringLiteral("the contest cannot play"), m_player->failure());
                if (failed) {
                    failed(QStringLiteral("无法播放声音：%1").arg(m_player->failure()));
                }
            }
        });
        const std::shared_ptr<SharedMix> mix = m_mix;
        const QString failure = m_player->start(
            [mix](std::size_t /*first*/, std::span<std::int16_t> out) { mix->render(out); },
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
            m_mix->transmit(transmission);
        }
    }

    void stopOperator(double /*atMs*/) override
    {
        if (m_mix) {
            m_mix->cutOperator();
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
    std::shared_ptr<SharedMix> m_mix;
};

} // namespace

std::unique_ptr<ContestAir> makeProgramAir() { return std::make_unique<PlayerAir>(); }

} // namespace tinkvell::ui
