#include "ui/sound_output/plugin/pulse_sidetone_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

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

PulseSidetoneStream::PulseSidetoneStream(std::shared_ptr<const std::atomic<bool>> key,
                                         std::shared_ptr<ui::SidetoneTiming> timing,
                                         PulsePlayback::Broken broken)
    : m_key(std::move(key)), m_timing(std::move(timing)), m_broken(std::move(broken)),
      m_playback(kSidetoneRate, {kSidetoneLatencyMilliseconds, kSidetoneRequestMilliseconds, true})
{
}

QString PulseSidetoneStream::open(double toneHz, double volume)
{
    m_tone = std::make_unique<KeyedTone>(toneHz, volume, kSidetoneRate);
    m_timing->heard = 0;
    m_timing->handed = 0;
    m_timing->keyDownAt = 0;
    return m_playback.open(
        "Sidetone", [this](std::size_t samples) { render(samples); }, m_broken);
}

// In the connection's thread, with its lock held.
void PulseSidetoneStream::render(std::size_t samples)
{
    if (const std::optional<std::size_t> processed = m_playback.processed()) {
        m_timing->heard = std::min(*processed, m_tone->rendered());
    }
    m_buffer.resize(samples);
    m_tone->fill(m_buffer, m_key->load(std::memory_order_relaxed));
    m_playback.write(m_buffer);
    m_timing->keyDownAt = m_tone->rampStart();
    m_timing->handed = m_tone->rendered();
}

} // namespace tinkvell::sound_output
