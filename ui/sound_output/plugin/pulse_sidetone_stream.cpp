#include "ui/sound_output/plugin/pulse_sidetone_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

#include <pulse/pulseaudio.h>

namespace tinkvell::sound_output {

namespace {

constexpr int kSidetoneRate = ui::SidetoneTiming::kSampleRate;

// The whole latency the stream asks of the server, its sink's part included,
// and how often the server asks for samples: a key-down is heard after at
// most the first plus the second.
constexpr int kSidetoneLatencyMilliseconds = 10;
constexpr int kSidetoneRequestMilliseconds = 2;

// The gate's ramp: short enough to feel at once, long enough not to click.
constexpr double kSidetoneRampSeconds = 0.005;

// How long the key stays up before the stream pauses: longer than the
// spaces between a sender's words, so that keying goes on without pauses.
constexpr std::size_t kPauseAfterSamples = kSidetoneRate * 3 / 2;

} // namespace

KeyedTone::KeyedTone(double toneHz, double volume, int rate)
    : m_step(2 * std::numbers::pi * toneHz / rate),
      m_amplitude(std::clamp(volume, 0.0, 1.0) * 32767),
      m_rampSamples(static_cast<int>(kSidetoneRampSeconds * rate))
{
}

void KeyedTone::fill(std::span<std::int16_t> out, bool down)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (down && m_ramp < m_rampSamples) {
            if (m_ramp == 0) {
                m_rampStart = m_rendered + i;
            }
            ++m_ramp;
        } else if (!down && m_ramp > 0) {
            --m_ramp;
        }
        const double gain =
            0.5 - 0.5 * std::cos(std::numbers::pi * m_ramp / static_cast<double>(m_rampSamples));
        out[i] = static_cast<std::int16_t>(std::lround(m_amplitude * gain * std::sin(m_phase)));
        m_phase += m_step;
        if (m_phase > 2 * std::numbers::pi) {
            m_phase -= 2 * std::numbers::pi;
        }
    }
    m_rendered += out.size();
}

SidetoneKey::SidetoneKey() : m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SidetoneKey::~SidetoneKey()
{
    if (m_wake >= 0) {
        close(m_wake);
    }
}

// Sequentially consistent on both sides: either this sees the stream paused
// and wakes it, or the stream, pausing, sees the key down and does not pause.
void SidetoneKey::set(bool down)
{
    m_down.store(down);
    if (down && m_paused.load() && m_wake >= 0) {
        const eventfd_t one = 1;
        (void)eventfd_write(m_wake, one);
    }
}

void SidetoneKey::drain() const
{
    eventfd_t count = 0;
    (void)eventfd_read(m_wake, &count);
}

PulseSidetoneStream::PulseSidetoneStream(std::shared_ptr<SidetoneKey> key,
                                         std::shared_ptr<ui::SidetoneTiming> timing)
    : m_key(std::move(key)), m_timing(std::move(timing)),
      m_playback(PulseStream::Direction::Playback, kSidetoneRate,
                 {kSidetoneLatencyMilliseconds, kSidetoneRequestMilliseconds, true})
{
}

PulseSidetoneStream::~PulseSidetoneStream()
{
    if (m_wakeEvent != nullptr) {
        const PulseConnection::Lock lock(m_playback.connection());
        m_playback.connection().api()->io_free(m_wakeEvent);
    }
    m_key->setPaused(false);
}

QString PulseSidetoneStream::open(double toneHz, double volume,
                                  std::function<void(const QString&)> opened,
                                  std::function<void()> broken)
{
    m_tone = std::make_unique<KeyedTone>(toneHz, volume, kSidetoneRate);
    m_timing->heard = 0;
    m_timing->handed = 0;
    m_timing->keyDownAt = 0;
    // It opens playing (silence), and pauses once the key has been up for a
    // while: a stream that has played sets the server's latency for it, so
    // the first key-down after a pause is heard as soon as any other; one
    // that never played would start late by the server's default latency.
    m_paused = false;
    m_key->setPaused(false);
    PulseStream::Handlers handlers;
    handlers.wanted = [this](std::size_t samples) { render(samples); };
    handlers.opened = std::move(opened);
    handlers.broken = std::move(broken);
    QString failure = m_playback.open("Sidetone", std::move(handlers));
    if (!failure.isEmpty() || m_key->wakeFd() < 0) {
        return failure;
    }
    const PulseConnection::Lock lock(m_playback.connection());
    m_wakeEvent = m_playback.connection().api()->io_new(
        m_playback.connection().api(), m_key->wakeFd(), PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
            static_cast<PulseSidetoneStream*>(self)->wake();
        },
        this);
    return {};
}

void PulseSidetoneStream::wake()
{
    m_key->drain();
    if (!m_paused || !m_playback.opened() || !m_key->down()) {
        return;
    }
    m_paused = false;
    m_key->setPaused(false);
    m_quiet = 0;
    render(m_playback.writable());
    m_playback.resume();
}

// In the connection's thread, with its lock held.
void PulseSidetoneStream::render(std::size_t samples)
{
    if (m_paused) {
        // Paused: only a key-down starts it again.
        if (!m_key->down()) {
            return;
        }
        m_paused = false;
        m_key->setPaused(false);
        m_playback.resume();
    }
    if (const std::optional<std::size_t> processed = m_playback.processed()) {
        m_timing->heard = std::min(*processed, m_tone->rendered());
    }
    const bool down = m_key->down();
    m_buffer.resize(samples);
    m_tone->fill(m_buffer, down);
    m_playback.write(m_buffer);
    m_timing->keyDownAt = m_tone->rampStart();
    m_timing->handed = m_tone->rendered();
    m_quiet = down || !m_tone->shut() ? 0 : m_quiet + samples;
    if (m_quiet < kPauseAfterSamples || m_key->wakeFd() < 0) {
        return;
    }
    // Paused, the server stops asking; what is queued (silence) plays first
    // once the stream goes on, so a key-down then waits no longer than now.
    m_key->setPaused(true);
    if (m_key->down()) {
        m_key->setPaused(false);
        return;
    }
    m_paused = true;
    m_playback.pause();
}

} // namespace tinkvell::sound_output
