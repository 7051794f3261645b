#pragma once

// The interface of the sound output module: the one part of the program that
// links the PulseAudio client library. It is a Qt plugin
// that the program loads only when sound is first played (see
// sound_output_loader.h), so that starting the program never pays for the
// sound system.
//
// Plain C++ interfaces, without signals, so that nothing of the module's
// meta-objects is needed on the program's side.
//
// None of the module's sound runs on the GUI thread, so a busy GUI thread
// never starves it: clips and the sidetone are rendered when the sound
// server asks for them, and the microphone's samples are taken as they
// come, in the thread of the module's PulseAudio connection. The program's
// side talks to them through queued calls and atomics, and never waits for
// the sound server: starting a clip, the sidetone or the microphone returns
// at once, and the outcome follows (a server that does not answer within a
// second and a half counts as failed).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include <QString>
#include <QtPlugin>

namespace tinkvell::ui {

// Plays one clip of 16-bit mono samples at a time, rendered on demand.
class SoundPlayer {
public:
    // Fills `out` with the clip's samples from index `first` on.
    using Render = std::function<void(std::size_t first, std::span<std::int16_t> out)>;

    virtual ~SoundPlayer() = default;

    // Starts playing a clip of `totalSamples` samples; stops one still playing
    // (without a fade). Returns at once: the empty text when the clip is on
    // its way, else why it cannot play. Should it turn out later that it
    // cannot, the finished handler is told End::Failed, and failure() why.
    [[nodiscard]] virtual QString start(Render render, std::size_t totalSamples,
                                        int sampleRate) = 0;

    // Why the last clip could not start (End::Failed); empty otherwise.
    [[nodiscard]] virtual QString failure() const = 0;

    // Fades out within a few milliseconds of the sample being heard and
    // then stops; nothing when nothing plays.
    virtual void stop() = 0;

    // How a clip ended.
    enum class End {
        Heard,    // to its end
        Stopped,  // by stop(): the fade has been heard
        BrokeOff, // the sound server failed or stopped taking samples
        Failed,   // it never started: no sound server, or none that answered in time
    };

    // True from start() until the clip or the fade has been heard to its end
    // (or it failed to start).
    [[nodiscard]] virtual bool playing() const = 0;

    // How many samples of the clip have been heard (the sink's processed time).
    [[nodiscard]] virtual std::size_t heardSamples() const = 0;

    // How many samples have been handed to the sink so far. Both stay at the
    // last clip's figures after it ended, until the next start.
    [[nodiscard]] virtual std::size_t handedSamples() const = 0;

    // Called once, from the event loop of the thread that made the player,
    // when playing ends.
    virtual void setFinishedHandler(std::function<void(End)> handler) = 0;

    // Called from that event loop when the clip of the last start() has begun
    // to play: the sound server has taken its stream. Not for a clip that
    // failed or was stopped before.
    virtual void setStartedHandler(std::function<void()> handler) = 0;

protected:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = default;
    SoundPlayer& operator=(const SoundPlayer&) = default;
};

// Where the module's sidetone stands, in samples of its stream, for
// benchmarks measuring how soon a key is heard.
struct SidetoneTiming final {
    std::atomic<std::size_t> heard{0};     // the stream's processed samples (read less latency)
    std::atomic<std::size_t> handed{0};    // written to the stream
    std::atomic<std::size_t> keyDownAt{0}; // the first sample of the latest key-down's ramp
    static constexpr int kSampleRate = 48000;
};

// A continuous tone on its own low-latency stream, gated by a key with a
// short raised-cosine ramp (the program's sidetone, see ui/audio/live_audio.h).
class SidetoneOutput {
public:
    virtual ~SidetoneOutput() = default;

    // Told, on the thread that opened the sidetone, why it cannot sound.
    using Failed = std::function<void(const QString& why)>;

    // Opens the stream at this tone (Hz) and volume (0 to 1); returns at
    // once: the empty text when it is on its way, else why it cannot sound.
    // Should it turn out later that it cannot, `failed` is told why, once.
    // While the server is away, a key-down tries again, silently.
    [[nodiscard]] virtual QString open(double toneHz, double volume, Failed failed) = 0;

    // Flips the gate; returns at once. Nothing when not open.
    virtual void setKeyDown(bool down) = 0;

    virtual void close() = 0;

    [[nodiscard]] virtual const SidetoneTiming& timing() const = 0;

protected:
    SidetoneOutput() = default;
    SidetoneOutput(const SidetoneOutput&) = default;
    SidetoneOutput& operator=(const SidetoneOutput&) = default;
};

// The default input device (the program's microphone, see ui/audio/live_audio.h).
class SoundInput {
public:
    // Called on the thread that started the input, with mono samples in -1 to 1.
    using Samples = std::function<void(std::span<const float> mono, int sampleRate)>;
    // Called on that thread, with why, when recording broke off by itself (the
    // device or the sound server went away; `recorded` true) or could not start
    // at all (`recorded` false); nothing is delivered after it.
    using Lost = std::function<void(const QString& why, bool recorded)>;

    virtual ~SoundInput() = default;

    // Starts recording; returns at once: the empty text when recording is on
    // its way, else why not (a later failure to start goes to `onLost`).
    [[nodiscard]] virtual QString start(Samples onSamples, Lost onLost) = 0;

    // Stops recording; no samples are delivered after it returns.
    virtual void stop() = 0;

protected:
    SoundInput() = default;
    SoundInput(const SoundInput&) = default;
    SoundInput& operator=(const SoundInput&) = default;
};

class SoundOutputModule {
public:
    virtual ~SoundOutputModule() = default;

    // A new player; it plays on the default output device of the moment.
    [[nodiscard]] virtual std::unique_ptr<SoundPlayer> createPlayer() = 0;

    // A keyed tone on its own low-latency stream of the default output device.
    [[nodiscard]] virtual std::unique_ptr<SidetoneOutput> createSidetone() = 0;

    // The default input device.
    [[nodiscard]] virtual std::unique_ptr<SoundInput> createMicrophone() = 0;

protected:
    SoundOutputModule() = default;
    SoundOutputModule(const SoundOutputModule&) = default;
    SoundOutputModule& operator=(const SoundOutputModule&) = default;
};

} // namespace tinkvell::ui

#define TINKVELL_SOUND_OUTPUT_MODULE_IID "org.tinkvell.SoundOutputModule/4"
Q_DECLARE_INTERFACE(tinkvell::ui::SoundOutputModule, TINKVELL_SOUND_OUTPUT_MODULE_IID)
