#include "ui/sound_output/plugin/pulse_clip_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <pulse/pulseaudio.h>

namespace tinkvell::sound_output {

namespace {

using End = ui::SoundPlayer::End;

// The samples queued at the server for the stream. Since a stop writes its
// fade over them, their length no longer delays a stop: it only keeps the
// sound going while this process waits for the processor on a loaded machine.
constexpr int kClipBufferMilliseconds = 100;

// The server asks for samples as soon as this much of the queue has been
// played, and sets the sink's own latency (the part a stop cannot take back,
// where the sink cannot rewind) to it; the sink also reads the queue in
// blocks of this length.
constexpr int kClipRequestMilliseconds = 5;

// The fade of a stopped clip: short enough to feel at once, long enough not to click.
constexpr double kFadeSeconds = 0.010;

// How far past the server's read position the fade starts: one block the
// sink may read while the fade is on its way, and the time for the fade to
// reach the server. Samples of the fade that it has read already are
// dropped, and the sound would then jump into the middle of the fade.
constexpr double kFadeLeadSeconds = (kClipRequestMilliseconds + 2) / 1000.0;

// The stream's processed time is the server's read position less the sink's
// latency; the clip is followed by silence and the stream ends only this
// long after that time has passed the clip's (or the fade's) end, so that
// nothing still on its way to the speaker is cut.
constexpr int kEndMarginMilliseconds = 250;

// How long a stream may make no progress before the sound is taken to have
// broken off (a sound server suspended or stalled).
constexpr qint64 kStallMilliseconds = 3000;

} // namespace

ClipSource::ClipSource(ui::SoundPlayer::Render render, std::size_t totalSamples)
    : m_render(std::move(render)), m_total(totalSamples)
{
}

void ClipSource::fadeOut(std::size_t from, std::size_t fadeSamples)
{
    if (m_fadeStart.has_value()) {
        return;
    }
    m_fadeStart = from;
    m_fadeEnd = std::min(m_total, from + fadeSamples);
}

bool ClipSource::fading() const noexcept { return m_fadeStart.has_value(); }

std::size_t ClipSource::end() const noexcept
{
    return m_fadeStart.has_value() ? std::max(m_fadeEnd, *m_fadeStart) : m_total;
}

void ClipSource::fill(std::span<std::int16_t> out)
{
    renderAt(m_next, out);
    m_next += out.size();
}

void ClipSource::renderAt(std::size_t first, std::span<std::int16_t> out) const
{
    std::fill(out.begin(), out.end(), std::int16_t{0});
    const std::size_t stop = end();
    if (first < stop && m_render) {
        m_render(first, out);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t n = first + i;
        if (n >= stop) {
            out[i] = 0;
        } else if (m_fadeStart.has_value() && n >= *m_fadeStart) {
            const double x = static_cast<double>(n - *m_fadeStart) /
                             static_cast<double>(m_fadeEnd - *m_fadeStart);
            const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
            out[i] = static_cast<std::int16_t>(std::lround(out[i] * gain));
        }
    }
}

PulseClipStream::PulseClipStream(ui::SoundPlayer::Render render, std::size_t totalSamples, int rate)
    : m_source(std::move(render), totalSamples), m_rate(rate),
      m_playback(PulseStream::Direction::Playback, rate,
                 {kClipBufferMilliseconds, kClipRequestMilliseconds})
{
}

PulseClipStream::~PulseClipStream()
{
    if (!m_playback.opened()) {
        return;
    }
    const PulseConnection::Lock lock(m_playback.connection());
    if (m_timing != nullptr) {
        pa_operation_cancel(m_timing);
        pa_operation_unref(m_timing);
    }
}

QString PulseClipStream::open(std::function<void(const QString&)> opened)
{
    PulseStream::Handlers handlers;
    handlers.wanted = [this](std::size_t samples) { write(m_source.handed(), samples); };
    handlers.opened = std::move(opened);
    return m_playback.open("Morse", std::move(handlers));
}

void PulseClipStream::started()
{
    m_clock.start();
    m_lastProgress = 0;
}

// Hands over `count` samples from `first` on: the next ones, or, after a
// fade was set, the ones from the fade on in place of those queued.
void PulseClipStream::write(std::size_t first, std::size_t count)
{
    if (count == 0) {
        return;
    }
    m_buffer.resize(count);
    if (first == m_source.handed()) {
        m_source.fill(m_buffer);
        m_playback.write(m_buffer);
    } else {
        m_source.renderAt(first, m_buffer);
        m_playback.write(m_buffer, first);
    }
}

void PulseClipStream::fadeOut()
{
    if (!m_playback.opened()) {
        return;
    }
    const PulseConnection::Lock lock(m_playback.connection());
    if (m_fadeAsked) {
        return;
    }
    m_fadeAsked = true;
    // The server's read position as of now, not as of its last report.
    m_timing = pa_stream_update_timing_info(m_playback.stream(), &PulseClipStream::onTiming, this);
    if (m_timing == nullptr) {
        writeFade();
    }
}

void PulseClipStream::onTiming(pa_stream* /*stream*/, int /*success*/, void* self)
{
    auto* clip = static_cast<PulseClipStream*>(self);
    if (clip->m_timing != nullptr) {
        pa_operation_unref(clip->m_timing);
        clip->m_timing = nullptr;
    }
    clip->writeFade();
}

void PulseClipStream::writeFade()
{
    const std::size_t handed = m_source.handed();
    std::size_t from = handed; // without the read position: after all that is queued
    const pa_timing_info* timing = pa_stream_get_timing_info(m_playback.stream());
    if (timing != nullptr && timing->read_index_corrupt == 0 && timing->read_index >= 0) {
        const auto read = static_cast<std::size_t>(timing->read_index / 2);
        from = std::min(handed,
                        read + static_cast<std::size_t>(std::lround(kFadeLeadSeconds * m_rate)));
    }
    m_source.fadeOut(from, static_cast<std::size_t>(std::lround(kFadeSeconds * m_rate)));
    write(from, handed - from);
}

std::size_t PulseClipStream::heard()
{
    if (!m_playback.opened()) {
        return m_heard;
    }
    const PulseConnection::Lock lock(m_playback.connection());
    if (const std::optional<std::size_t> processed = m_playback.processed()) {
        m_heard = std::max(m_heard, std::min(*processed, m_source.handed()));
    }
    return m_heard;
}

std::size_t PulseClipStream::handed() const
{
    if (!m_playback.opened()) {
        return 0;
    }
    const PulseConnection::Lock lock(m_playback.connection());
    return m_source.handed();
}

std::optional<End> PulseClipStream::over()
{
    const std::size_t now = heard();
    if (now != m_lastHeard) {
        m_lastHeard = now;
        m_lastProgress = m_clock.elapsed();
    }
    const PulseConnection::Lock lock(m_playback.connection());
    const auto margin = static_cast<std::size_t>(m_rate) * kEndMarginMilliseconds / 1000;
    if (now >= m_source.end() + margin) {
        return m_source.fading() ? End::Stopped : End::Heard;
    }
    if (m_playback.broken() || m_clock.elapsed() - m_lastProgress > kStallMilliseconds) {
        return End::BrokeOff;
    }
    return std::nullopt;
}

} // namespace tinkvell::sound_output
