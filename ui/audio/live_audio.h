#pragma once

// The live sound of the sending and decoding windows: a sidetone that follows a
// key, and the microphone. The windows are written against these interfaces and
// take a factory, so that their tests use stand-ins; the program's
// implementations belong to the audio engine.

#include <functional>
#include <memory>
#include <span>

#include <QString>

namespace tinkvell::ui {

// A continuous tone gated by a key: key-down starts it (with a short ramp),
// key-up ends it. setKeyDown() returns at once and never waits for a buffer;
// nothing here waits for the sound server.
class Sidetone {
public:
    // Called on the thread that opened the sidetone, with a message for the
    // user, when it turned out that it cannot sound.
    using Failed = std::function<void(const QString& message)>;

    virtual ~Sidetone() = default;

    // Opens the output at this tone (Hz) and volume (0 to 1 of full scale) and
    // returns at once: the empty text when it is on its way, else why it
    // cannot sound (for the user). Should it turn out later that it cannot,
    // `failed` is told why, once (not after close()).
    [[nodiscard]] virtual QString open(double toneHz, double volume, Failed failed) = 0;

    // Key down (tone on) or up (tone off); nothing when not open.
    virtual void setKeyDown(bool down) = 0;

    // Closes the output; nothing when not open.
    virtual void close() = 0;

protected:
    Sidetone() = default;
    Sidetone(const Sidetone&) = default;
    Sidetone& operator=(const Sidetone&) = default;
};

// The default input device, delivering mono samples as they are recorded.
class Microphone {
public:
    // Called on the thread that started the microphone, with samples in -1 to 1.
    using Samples = std::function<void(std::span<const float> mono, int sampleRate)>;
    // Called on that thread, with a message for the user, when recording broke
    // off by itself (the device or the sound server went away) or turned out
    // not to start at all; nothing is delivered after it, and start() may be
    // tried again.
    using Lost = std::function<void(const QString& message)>;

    virtual ~Microphone() = default;

    // Starts recording and returns at once, never waiting for the sound
    // server: the empty text when recording is on its way, else why it cannot
    // (for the user); a failure found later goes to `onLost`.
    [[nodiscard]] virtual QString start(Samples onSamples, Lost onLost) = 0;

    // Stops recording; no samples are delivered after it returns.
    virtual void stop() = 0;

protected:
    Microphone() = default;
    Microphone(const Microphone&) = default;
    Microphone& operator=(const Microphone&) = default;
};

using SidetoneFactory = std::function<std::unique_ptr<Sidetone>()>;
using MicrophoneFactory = std::function<std::unique_ptr<Microphone>()>;

// The program's sidetone, on the default output device.
[[nodiscard]] std::unique_ptr<Sidetone> makeProgramSidetone();

// The program's microphone: the default input device.
[[nodiscard]] std::unique_ptr<Microphone> makeProgramMicrophone();

} // namespace tinkvell::ui
