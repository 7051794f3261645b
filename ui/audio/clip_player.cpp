#include "ui/audio/clip_player.h"

#include <span>
#include <utility>

namespace tinkvell::ui {

ClipPlayer::~ClipPlayer()
{
    if (m_output != nullptr) {
        stop();
        m_output->setFinishedHandler({});
        m_output->setStartedHandler({});
    }
}

QString ClipPlayer::play(SoundPlayer& output, std::shared_ptr<const sound::Clip> clip,
                         Handlers handlers, SoundPlayer::Render render)
{
    stop();
    m_output = &output;
    const std::uint64_t serial = ++m_serial;
    output.setFinishedHandler([this, serial](SoundPlayer::End end) { outputEnded(serial, end); });
    output.setStartedHandler([this, serial] {
        if (serial == m_serial && m_playing && m_handlers.started) {
            m_handlers.started();
        }
    });
    const sound::Clip* rendered = clip.get();
    if (!render) {
        render = [clip](std::size_t first, std::span<std::int16_t> out) {
            sound::renderInto(clip->timeline, clip->layout, clip->voice, first, out);
        };
    }
    QString failure =
        output.start(std::move(render), rendered->layout.totalSamples, rendered->voice.sampleRate);
    if (!failure.isEmpty()) {
        ++m_serial;
        output.stop();
        return failure;
    }
    m_clip = std::move(clip);
    m_handlers = std::move(handlers);
    m_playing = true;
    return {};
}

void ClipPlayer::stop()
{
    if (!m_playing) {
        return;
    }
    m_playing = false;
    ++m_serial; // the end the fade brings belongs to no play
    m_output->stop();
}

std::size_t ClipPlayer::heardSamples() const
{
    return m_output != nullptr ? m_output->heardSamples() : 0;
}

double ClipPlayer::secondsHeard() const
{
    if (m_clip == nullptr) {
        return 0.0;
    }
    const double heard =
        static_cast<double>(heardSamples()) - static_cast<double>(m_clip->layout.leadInSamples);
    return heard / m_clip->voice.sampleRate;
}

QString ClipPlayer::failure() const
{
    return m_output != nullptr ? m_output->failure() : QString();
}

void ClipPlayer::outputEnded(std::uint64_t serial, SoundPlayer::End end)
{
    if (serial != m_serial || !m_playing) {
        return;
    }
    m_playing = false;
    const End told = end == SoundPlayer::End::Failed     ? End::Failed
                     : end == SoundPlayer::End::BrokeOff ? End::BrokeOff
                                                         : End::Heard;
    if (m_handlers.ended) {
        // The handler may start the next play, which replaces m_handlers.
        const auto ended = m_handlers.ended;
        ended(told);
    }
}

} // namespace tinkvell::ui
