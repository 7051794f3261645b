#pragma once

// The sidetone on the module's own PulseAudio client (pulse_connection.h):
// a tone rendered without a break while the key is in use, through a gate
// that the key opens and closes with a short raised-cosine ramp. The server
// pulls the samples in small steps and the gate is read as they are
// rendered, so a key event only flips an atomic and is heard within the
// stream's small latency.
//
// Pulling small steps keeps the process awake hundreds of times a second;
// so once the key has been up for a while the stream is paused (corked, its
// short queue of silence kept), and the next key-down wakes it through an
// eventfd: the connection's thread renders the ramp after that queue at once
// and lets the stream go on, so that the key-down is heard as soon as on a
// stream that never paused.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "ui/sound_output/plugin/pulse_connection.h"
#include "ui/sound_output/sound_output_module.h"

struct pa_io_event;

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

    // True while the gate is shut (the last sample rendered was silence).
    [[nodiscard]] bool shut() const noexcept { return m_ramp == 0; }

private:
    double m_step;
    double m_amplitude;
    int m_rampSamples;
    double m_phase = 0;
    int m_ramp = 0; // samples into the ramp: 0 closed, the ramp's length open
    std::size_t m_rendered = 0;
    std::size_t m_rampStart = 0;
};

// The key as the key's thread sets it, shared with the stream (and with the
// streams opened anew after the server was away).
class SidetoneKey final {
public:
    SidetoneKey();
    ~SidetoneKey();
    SidetoneKey(const SidetoneKey&) = delete;
    SidetoneKey& operator=(const SidetoneKey&) = delete;

    // Sets the key; a key-down wakes a paused stream. Returns at once.
    void set(bool down);

    [[nodiscard]] bool down() const noexcept { return m_down.load(); }

    // The stream's side: the eventfd that a key-down writes to while the
    // stream is paused (-1 when none could be made: the stream then never pauses).
    [[nodiscard]] int wakeFd() const noexcept { return m_wake; }
    void setPaused(bool paused) noexcept { m_paused.store(paused); }
    // Empties the eventfd.
    void drain() const;

private:
    std::atomic<bool> m_down{false};
    std::atomic<bool> m_paused{false};
    int m_wake = -1;
};

// The sidetone's own stream, from open until it goes. Its calls come from
// the module's audio thread; the stream's callbacks render the tone in the
// connection's thread.
class PulseSidetoneStream final {
public:
    // `key` is the gate; `timing` is where the stream stands.
    PulseSidetoneStream(std::shared_ptr<SidetoneKey> key,
                        std::shared_ptr<ui::SidetoneTiming> timing);
    ~PulseSidetoneStream();

    PulseSidetoneStream(const PulseSidetoneStream&) = delete;
    PulseSidetoneStream& operator=(const PulseSidetoneStream&) = delete;

    // Connects (anew when the server went away since) and starts the tone,
    // gated shut unless the key is down; returns at once, the empty text when
    // that is under way, else why not. `opened` is told the outcome and
    // `broken` that the stream failed later (the server went away), both in
    // the connection's thread.
    [[nodiscard]] QString open(double toneHz, double volume,
                               std::function<void(const QString&)> opened,
                               std::function<void()> broken);

    // Gives up on the connection: it hung while the stream opened.
    void abandonConnection() { m_playback.abandonConnection(); }

    // In the connection's thread, with its lock held: a key-down came while
    // the stream was paused (or so it seemed).
    void wake();

private:
    void render(std::size_t samples);

    std::shared_ptr<SidetoneKey> m_key;
    std::shared_ptr<ui::SidetoneTiming> m_timing;
    std::unique_ptr<KeyedTone> m_tone;
    std::vector<std::int16_t> m_buffer;
    std::size_t m_quiet = 0; // samples rendered silent since the key was last down
    bool m_paused = false;
    pa_io_event* m_wakeEvent = nullptr;
    // Last, so that it goes first: no callback comes once it has gone.
    PulseStream m_playback;
};

} // namespace tinkvell::sound_output
