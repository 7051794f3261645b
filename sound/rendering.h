#pragma once

// A timeline rendered to 16-bit samples, whole or a window at a time. Pure
// functions; no state is kept between calls.
//
// Sound: each element is a sine tone whose envelope rises and falls with
// raised-cosine edges centred on the element's ideal start and end, so the
// envelope crosses half height exactly where the timeline says. The clip
// starts with a lead-in of half an edge (whole samples) so the first rise is
// never cut, and ends late enough for the last fall; its first and last
// samples are 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/morse_timing.h"
#include "sound/band_conditions.h"
#include "sound/timeline.h"

namespace tinkvell::sound {

// The sample rate the program renders, plays and exports at.
inline constexpr int kSampleRate = 48000;
// The rise and fall time of the program's tone.
inline constexpr double kDefaultEdgeSeconds = 0.005;

// How the timeline is rendered.
struct Voice final {
    int sampleRate = kSampleRate;
    double frequency = codec::kDefaultToneHz; // Hz
    double volume = 0.8;                      // of full scale, 0 to 1
    double edgeSeconds = kDefaultEdgeSeconds; // rise and fall time; 0 keys the tone hard
    BandConditions band;                      // noise and fading, both off by default
};

// Where the timeline sits in the rendered clip.
struct ClipLayout final {
    std::size_t leadInSamples = 0; // silence before the timeline's time 0
    std::size_t totalSamples = 0;  // the whole clip; 0 for a silent timeline
    double edgeSeconds = 0;        // the edge actually used (at most one dot long)
};

[[nodiscard]] ClipLayout layoutOf(const Timeline& timeline, const Timing& timing,
                                  const Voice& voice);

// A timeline as sound: where it sits in the clip and the voice that sounds it.
struct Clip final {
    Timeline timeline;
    ClipLayout layout;
    Voice voice;
};

// Samples [first, first + out.size()) of the clip; those past its end are 0.
// Any split of the clip into windows gives the same samples.
void renderInto(const Timeline& timeline, const ClipLayout& layout, const Voice& voice,
                std::size_t first, std::span<std::int16_t> out);

// The whole clip.
[[nodiscard]] std::vector<std::int16_t> render(const Timeline& timeline, const ClipLayout& layout,
                                               const Voice& voice);

// The index of the last element that has started by the clip's sample
// `position` (its envelope at half height or above), or elements.size() when
// none has yet. The code it belongs to is the one being heard.
[[nodiscard]] std::size_t latestElementAt(const Timeline& timeline, const ClipLayout& layout,
                                          int sampleRate, std::size_t position);

} // namespace tinkvell::sound
