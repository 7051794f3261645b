#pragma once

// One clip at a time on one of the sound engine's players, for the windows
// that play Morse: the clip is kept alive while the audio thread renders it,
// an end is told only for the play it belongs to (not for one replaced or
// stopped since), and the listener's place is read on the clip's timeline.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "sound/rendering.h"
#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::ui {

class ClipPlayer final {
public:
    // How a play ended; a stop() is not told.
    enum class End {
        Heard,    // to its end
        BrokeOff, // the sound server failed or stopped taking samples
        Failed,   // it never started (the reason is in failure())
    };

    struct Handlers final {
        std::function<void()> started;  // the server took the clip (optional)
        std::function<void(End)> ended; // once, from the event loop
    };

    ClipPlayer() = default;
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    // Starts `clip` on `output` (which must outlive this player, its next
    // play or detach()), replacing whatever this player plays. Returns at once: the empty
    // text when the clip is on its way, else why it cannot play (nothing is
    // told then). `render`, when given, makes the clip's samples in place of
    // sound::renderInto() (a clip streamed with band conditions); the clip
    // still tells where its timeline lies.
    [[nodiscard]] QString play(SoundPlayer& output, std::shared_ptr<const sound::Clip> clip,
                               Handlers handlers, SoundPlayer::Render render = {});

    // Fades out what plays; no end is told. Nothing when nothing plays.
    void stop();

    [[nodiscard]] bool playing() const noexcept { return m_playing; }

    // The clip playing, or the last one played; nullptr before the first.
    [[nodiscard]] const sound::Clip* clip() const noexcept { return m_clip.get(); }

    // Samples of the clip heard so far (the sink's processed time).
    [[nodiscard]] std::size_t heardSamples() const;

    // Seconds of the clip's timeline heard so far (its first element starts
    // at 0; negative in the lead-in).
    [[nodiscard]] double secondsHeard() const;

    // Why the last play failed (End::Failed).
    [[nodiscard]] QString failure() const;

    // The player it plays on (nullptr before the first play).
    [[nodiscard]] SoundPlayer* output() const noexcept { return m_output; }

    // Lets go of the player without touching it (it is gone); nothing plays then.
    void detach() noexcept
    {
        m_output = nullptr;
        m_playing = false;
    }

private:
    void outputEnded(std::uint64_t serial, SoundPlayer::End end);

    SoundPlayer* m_output = nullptr;
    std::shared_ptr<const sound::Clip> m_clip;
    Handlers m_handlers;
    std::uint64_t m_serial = 0;
    bool m_playing = false;
};

} // namespace tinkvell::ui
