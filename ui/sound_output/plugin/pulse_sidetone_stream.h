#pragma once

// The sidetone on the module's own PulseAudio client (pulse_connection.h):
// a tone rendered without a break for as long as the sidetone is open,
// through a gate that the key opens and closes with a short raised-cosine
// ramp. The server pulls the samples in small steps and the gate is read
// as they are rendered, so a key event only flips an atomic and is heard
// within the stream's small latency.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "ui/sound_output/plugin/pulse_connection.h"
#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::sound_output {

// The tone and its gate, sample by sample.
class KeyedTone final {
public:
    KeyedTone(double toneHz, double volume, int rate);

    // Renders the next samples with the key as `down`. The first sample of a
    // key-down's ramp is `rampStart()` from then on.
    void fill(std::span<std::int16_t> out, bool down);

    // How many samples have been rendered.
    [[nodiscard]] std::size_t rendered() const noexcept { return m_rendered; }

    // The first sample of the latest key-down's ramp.
    [[nodiscard]] std::size_t rampStart() const noexcept { return m_rampStart; }

private:
    double m_step;
    double m_amplitude;
    int m_rampSamples;
    double m_phase = 0;
    int m_ramp = 0; // samples into the ramp: 0 closed, the ramp's length open
    std::size_t m_rendered = 0;
    std::size_t m_rampStart = 0;
};

// The sidetone's own stream, from open until it goes. Its calls come from
// the module's audio thread; the stream's callbacks render the tone in the
// connection's thread.
class PulseSidetoneStream final {
public:
    // `key` is the gate, as the key's own thread sets it; `timing` is where
    // the stream stands; `broken` is called in the connection's thread once
    // the stream failed (the server went away).
    PulseSidetoneStream(std::shared_ptr<const std::atomic<bool>> key,
                        std::shared_ptr<ui::SidetoneTiming> timing, PulsePlayback::Broken broken);

    PulseSidetoneStream(const PulseSidetoneStream&) = delete;
    PulseSidetoneStream& operator=(const PulseSidetoneStream&) = delete;
    ~PulseSidetoneStream() = default;

    // Connects (anew when the server went away since) and starts the tone,
    // gated shut unless the key is down; the empty text when it sounds, else why not.
    [[nodiscard]] QString open(double toneHz, double volume);

private:
    void render(std::size_t samples);

    std::shared_ptr<const std::atomic<bool>> m_key;
    std::shared_ptr<ui::SidetoneTiming> m_timing;
    PulsePlayback::Broken m_broken;
    std::unique_ptr<KeyedTone> m_tone;
    std::vector<std::int16_t> m_buffer;
    // Last, so that it goes first: no callback comes once it has gone.
    PulsePlayback m_playback;
};

} // namespace tinkvell::sound_output
