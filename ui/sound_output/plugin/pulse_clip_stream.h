#pragma once

// Clips played through the sound server by the module's own PulseAudio
// client (pulse_connection.h), not through Qt Multimedia, for two reasons:
//  - Qt 6.4's PulseAudio backend never reconnects once the server has been
//    away for a few seconds; here every clip started while the connection is
//    broken connects anew, so a later play works once the server is back.
//  - A stop must be heard at once. A Qt sink can only append to what it has
//    queued, so a stopped clip went on for the whole stream buffer before
//    its fade. Here the fade is written over the queued samples, from a
//    sample that the server has not yet taken, in place: the sound fades out
//    from the sample being heard, without a jump and without the stale tail.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QElapsedTimer>
#include <QString>

#include "ui/sound_output/plugin/pulse_connection.h"
#include "ui/sound_output/sound_output_module.h"

struct pa_stream;
struct pa_operation;

namespace tinkvell::sound_output {

// The clip as an endless stream: the rendered samples, then silence; faded
// out from a given sample on after a stop.
class ClipSource final {
public:
    ClipSource(ui::SoundPlayer::Render render, std::size_t totalSamples);

    // Fades out from sample `from` on over `fadeSamples` samples; nothing
    // when a fade was already set.
    void fadeOut(std::size_t from, std::size_t fadeSamples);

    [[nodiscard]] bool fading() const noexcept;

    // The last sample that will ever sound, plus one.
    [[nodiscard]] std::size_t end() const noexcept;

    // How many samples of the stream have been handed over.
    [[nodiscard]] std::size_t handed() const noexcept { return m_next; }

    // The next samples of the stream.
    void fill(std::span<std::int16_t> out);

    // The stream's samples from `first` on, as they are now (with the fade);
    // handing them over again is the caller's.
    void renderAt(std::size_t first, std::span<std::int16_t> out) const;

private:
    ui::SoundPlayer::Render m_render;
    std::size_t m_total = 0;
    std::size_t m_next = 0;
    std::optional<std::size_t> m_fadeStart;
    std::size_t m_fadeEnd = 0;
};

// One clip on its own stream of the default output device, from start until
// it has been heard to its end. Its calls come from one thread (the module's
// audio thread); the stream's own callbacks run in the connection's thread.
class PulseClipStream final {
public:
    PulseClipStream(ui::SoundPlayer::Render render, std::size_t totalSamples, int rate);
    ~PulseClipStream();

    PulseClipStream(const PulseClipStream&) = delete;
    PulseClipStream& operator=(const PulseClipStream&) = delete;

    // Connects (anew when the server went away since) and starts the
    // stream; returns at once: the empty text when that is under way, else
    // why not. `opened` is told the outcome, in the connection's thread.
    [[nodiscard]] QString open(std::function<void(const QString&)> opened);

    // In the caller's thread, once it knows the stream opened: the clip's
    // progress is watched from now on.
    void started();

    // Gives up on the connection: it hung while the stream opened.
    void abandonConnection() { m_playback.abandonConnection(); }

    // Fades out within a few milliseconds of what is being heard now.
    void fadeOut();

    // Samples heard so far, never going back.
    [[nodiscard]] std::size_t heard();

    [[nodiscard]] std::size_t handed() const;

    // Once the clip (or its fade) has been heard to its end with the margin,
    // or the stream failed or stopped making progress: how it ended.
    [[nodiscard]] std::optional<ui::SoundPlayer::End> over();

private:
    static void onTiming(pa_stream* stream, int success, void* self);

    // Writes the fade over what the server has not yet taken (in its thread).
    void writeFade();
    void write(std::size_t first, std::size_t count);

    ClipSource m_source; // guarded by the connection's lock
    int m_rate;
    pa_operation* m_timing = nullptr; // the fade's look at the read position
    bool m_fadeAsked = false;
    std::vector<std::int16_t> m_buffer;
    QElapsedTimer m_clock;
    std::size_t m_heard = 0;
    std::size_t m_lastHeard = 0;
    qint64 m_lastProgress = 0;
    // Last, so that it goes first: no callback comes once it has gone.
    PulseStream m_playback;
};

} // namespace tinkvell::sound_output
