#pragma once

// A clip rendered block by block with every band condition on: the copied
// station (its fist, chirp, flutter and fading), other stations keying other
// text near it (QRM), band noise and static crashes (QRN). Memory does not
// grow with the clip's length: the elements are keyed as they are needed and
// only the last 65536 samples (over a second at 48 kHz) are kept, to answer a
// player that asks again for samples it already had (a fade written over what
// is queued). The read text itself is kept, as the caller gave it.
//
// With every condition of OnAirConditions off the samples are exactly those of
// renderInto() for the same text, speed and voice: the same elements and the
// same rendering steps, a window of elements at a time. With any of them on,
// the sound is mixed in single precision and the noise comes from the faster
// NoiseStream (the same spectrum, other draws).
//
// Only renderInto() changes the clip: layout(), sendingStyle() and
// keyedTimeline() may be called from another thread while it runs (a window
// highlighting what the audio thread plays).
//
// Headroom with conditions on: the copied tone is scaled so that its
// amplitude, the other stations' amplitudes and five standard deviations of
// the noise add up to the chosen volume; crashes louder than that saturate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/keying.h"
#include "sound/on_air.h"
#include "sound/rendering.h"
#include "sound/timeline.h"

namespace tinkvell::sound {

class StreamedClip final {
public:
    StreamedClip(MorseReading reading, Speed speed, const Voice& voice,
                 const OnAirConditions& conditions = {});
    ~StreamedClip();
    StreamedClip(const StreamedClip&) = delete;
    StreamedClip& operator=(const StreamedClip&) = delete;

    // Where the timeline sits in the clip and how long the clip is.
    [[nodiscard]] const ClipLayout& layout() const noexcept { return m_layout; }

    // How the copied station keys: keyedTimelineOf(reading, sendingStyle())
    // is the timeline heard, for highlighting and scoring.
    [[nodiscard]] const SendingStyle& sendingStyle() const noexcept { return m_style; }

    // The timeline heard, whole (it grows with the text; for highlighting
    // with latestElementAt()).
    [[nodiscard]] Timeline keyedTimeline() const;

    // Samples [first, first + out.size()) of the clip; those past its end are
    // 0. Any split of the clip into calls gives the same samples. Calls in
    // order are the cheapest; a call up to 61440 samples back is answered from
    // the samples kept, one further back renders again from the start, one
    // ahead renders the samples between.
    void renderInto(std::size_t first, std::span<std::int16_t> out);

private:
    struct State;

    void restart();
    void renderNext();
    void renderExact(std::span<std::int16_t> out);
    void renderOnAir(std::span<std::int16_t> out);

    MorseReading m_reading;
    Timing m_timing;
    Voice m_voice;
    OnAirConditions m_conditions;
    SendingStyle m_style;
    ClipLayout m_layout;
    bool m_onAir;
    std::unique_ptr<State> m_state;
    std::size_t m_next = 0;              // the next sample renderNext() makes
    std::vector<std::int16_t> m_history; // the samples made last, sample n at n % size
};

} // namespace tinkvell::sound
