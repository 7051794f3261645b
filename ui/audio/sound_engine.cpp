#include "ui/audio/sound_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include "ui/framework/log.h"
#include "ui/sound_output/sound_output_loader.h"

namespace tinkvell::ui {

namespace {

constexpr double kNullFadeSeconds = 0.010;
constexpr int kNullTickMilliseconds = 10;

SoundPlayerFactory& chosenFactory()
{
    static SoundPlayerFactory factory;
    return factory;
}

// Takes the samples as time passes, renders them into a scratch buffer and
// drops them.
class NullSoundPlayer final : public QObject, public SoundPlayer {
public:
    NullSoundPlayer()
    {
        m_tick.setInterval(kNullTickMilliseconds);
        connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
    }

    QString start(Render render, std::size_t totalSamples, int sampleRate) override
    {
        m_render = std::move(render);
        m_total = totalSamples;
        m_end = totalSamples;
        m_rate = sampleRate;
        m_handed = 0;
        m_stopped = false;
        m_playing = true;
        m_begun = false;
        m_clock.start();
        m_tick.start();
        return {};
    }

    QString failure() const override { return {}; }

    void stop() override
    {
        if (m_playing && !m_stopped) {
            m_stopped = true;
            m_end = std::min(m_total,
                             heardSamples() + static_cast<std::size_t>(kNullFadeSeconds * m_rate));
        }
    }

    bool playing() const override { return m_playing; }

    std::size_t heardSamples() const override
    {
        if (!m_playing) {
            return m_handed;
        }
        const auto now = static_cast<std::size_t>(m_clock.nsecsElapsed() / 1000 * m_rate / 1000000);
        return std::min(now, m_end);
    }

    std::size_t handedSamples() const override { return m_handed; }

    void setFinishedHandler(std::function<void(End)> handler) override
    {
        m_finished = std::move(handler);
    }

    void setStartedHandler(std::function<void()> handler) override
    {
        m_started = std::move(handler);
    }

private:
    void tick()
    {
        if (!m_begun) {
            m_begun = true;
            if (m_started) {
                m_started();
            }
        }
        const std::size_t heard = heardSamples();
        if (heard > m_handed && m_render) {
            m_scratch.resize(heard - m_handed);
            m_render(m_handed, m_scratch);
            m_handed = heard;
        }
        if (heard >= m_end) {
            m_tick.stop();
            m_playing = false;
            if (m_finished) {
                m_finished(m_stopped ? End::Stopped : End::Heard);
            }
        }
    }

    Render m_render;
    std::size_t m_total = 0;
    std::size_t m_end = 0;
    std::size_t m_handed = 0;
    int m_rate = 48000;
    bool m_playing = false;
    bool m_stopped = false;
    bool m_begun = false; // the started handler has been told of this clip
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::vector<std::int16_t> m_scratch;
    std::function<void(End)> m_finished;
    std::function<void()> m_started;
};

} // namespace

std::unique_ptr<SoundPlayer> makeSoundPlayer()
{
    if (chosenFactory()) {
        return chosenFactory()();
    }
    SoundOutputModule* module = loadSoundOutputModule(); // logs why it cannot
    if (module == nullptr) {
        return nullptr;
    }
    return module->createPlayer();
}

void setSoundPlayerFactory(SoundPlayerFactory factory) { chosenFactory() = std::move(factory); }

std::unique_ptr<SoundPlayer> makeNullSoundPlayer() { return std::make_unique<NullSoundPlayer>(); }

void logSoundFailure(const QString& what, const QString& reason)
{
    qCWarning(lcTinkvell).noquote() << QStringLiteral("%1: %2").arg(what, reason);
}

} // namespace tinkvell::ui
