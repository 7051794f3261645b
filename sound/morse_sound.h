#pragma once

// Morse text as sound: which codes of a text are heard and when (the
// timeline), and the timeline rendered to 16-bit samples and written as a
// WAV file. Pure functions; no state is kept between calls.
//
// How a Morse text is read:
// - The text is cut into codes at every space, tab or line break and at every
//   occurrence of the whole separator string (where both start at one place,
//   the separator wins, as in the decoder).
// - A code that is the rendering of a symbol of the alphabet sounds that
//   symbol's pattern (with ambiguous symbol strings the first symbol in table
//   order wins, as in the decoder). Any other code is read from the front:
//   where the dot or the dash string starts (the longer of the two first) it
//   is an element; every other character is skipped. A code with no element
//   at all, such as "A(错误)", is silent and adds no gap.
// - Between two sounded codes lies a word gap when a separator stands
//   anywhere between them, and a letter gap otherwise. A separator after the
//   last sounded code adds a closing word gap, so that "PARIS " is 50 units.
//   Separators before the first code add nothing.
//
// Timing: a unit is 1.2 / WPM seconds at the character speed; a dot is one
// unit, a dash three, the gap inside a character one. With an effective
// speed below the character speed the letter and word gaps are stretched by
// the ARRL (Farnsworth) rule, ta = (60c - 37.2s) / (c s) seconds, letter gap
// 3 ta / 19, word gap 7 ta / 19, so that "PARIS " lasts 60 / s seconds.
//
// Sound: each element is a sine tone whose envelope rises and falls with
// raised-cosine edges centred on the element's ideal start and end, so the
// envelope crosses half height exactly where the timeline says. The clip
// starts with a lead-in of half an edge (whole samples) so the first rise is
// never cut, and ends late enough for the last fall; its first and last
// samples are 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/morse_codec.h"
#include "codec/morse_timing.h"
#include "sound/band_conditions.h"

namespace tinkvell::sound {

using TextView = std::u16string_view;

// One code of the text that is heard.
struct SoundedCode final {
    std::size_t start = 0;       // UTF-16 offset of the code in the Morse text
    std::size_t length = 0;      // its length in UTF-16 units
    std::string pattern;         // its elements: '.' for a dot, '-' for a dash
    bool afterSeparator = false; // a separator stands between it and the sounded code before
};

// The sounded codes of a Morse text, in text order.
struct MorseReading final {
    std::vector<SoundedCode> codes;
    bool closingSeparator = false; // a separator follows the last sounded code

    friend bool operator==(const MorseReading&, const MorseReading&) = default;
};

// The sounded codes of the text read with the symbol strings; nothing when
// the dot or the dash string is empty (an empty separator cuts nothing).
[[nodiscard]] MorseReading readMorse(TextView morse, const codec::SymbolSet& symbols);

// Character and effective speed in words per minute ("PARIS ").
struct Speed final {
    double characterWpm = 20;
    double effectiveWpm = 20; // Farnsworth spacing when below characterWpm
};

// The durations, in seconds, of the elements and gaps at one speed.
struct Timing final {
    double dot = 0;
    double dash = 0;
    double elementGap = 0; // between the elements of one character
    double letterGap = 0;
    double wordGap = 0;
};

// Standard timing at the character speed, with Farnsworth letter and word
// gaps when the effective speed is lower (a higher one counts as equal).
[[nodiscard]] Timing timingOf(Speed speed);

// One element as heard, in seconds from the start of the timeline.
struct SoundedElement final {
    double start = 0;
    double duration = 0;
    std::size_t codeStart = 0; // the code it belongs to, as in SoundedCode
    std::size_t codeLength = 0;
};

// The elements in time order; the gaps are the time between them.
struct Timeline final {
    std::vector<SoundedElement> elements;
    double duration = 0;    // up to the end of the closing gap, if any
    double trailingGap = 0; // silence after the last element within `duration`
};

[[nodiscard]] Timeline timelineOf(const MorseReading& reading, const Timing& timing);

// The timeline of a Morse text.
[[nodiscard]] Timeline timelineOf(TextView morse, const codec::SymbolSet& symbols, Speed speed);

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

// WAV files: RIFF, 16-bit PCM, mono. Their sizes are 32-bit byte counts, so
// a file holds at most kMaxWavSamples samples (about 12.4 hours at 48 kHz).
inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr std::uint64_t kMaxWavSamples = (0xFFFF'FFFFull - (kWavHeaderBytes - 8)) / 2;

// The size of the WAV file of `samples` samples, header included.
[[nodiscard]] constexpr std::uint64_t wavFileBytes(std::uint64_t samples) noexcept
{
    return kWavHeaderBytes + 2 * samples;
}

[[nodiscard]] constexpr bool fitsInWav(std::uint64_t samples) noexcept
{
    return samples <= kMaxWavSamples;
}

using WavHeader = std::array<std::uint8_t, kWavHeaderBytes>;

// The header of a WAV file of `samples` samples; nothing when they do not fit.
[[nodiscard]] std::optional<WavHeader> wavHeader(std::uint64_t samples, int sampleRate);

// The whole WAV file in memory; empty when the samples do not fit.
[[nodiscard]] std::vector<std::uint8_t> wavBytes(std::span<const std::int16_t> samples,
                                                 int sampleRate);

// Writes the WAV file; false when it cannot be written or the samples do not fit.
[[nodiscard]] bool writeWav(const std::filesystem::path& path,
                            std::span<const std::int16_t> samples, int sampleRate);

// The clip as a WAV file made in blocks: the header (computed up front from
// the clip's length) and then the samples, rendered and converted a block at
// a time, so that memory stays the same whatever the clip's length.
inline constexpr std::size_t kWavBlockSamples = std::size_t{1} << 16;

enum class WavWriting {
    Done,    // every byte went to the sink
    TooLong, // the clip does not fit in a WAV file; nothing went to the sink
    Stopped, // the sink asked to stop
};

// Receives the file's bytes in order; returns false to stop.
using WavSink = std::function<bool(std::span<const std::uint8_t> bytes)>;

[[nodiscard]] WavWriting writeWavBlocks(const Timeline& timeline, const ClipLayout& layout,
                                        const Voice& voice, const WavSink& sink);

} // namespace tinkvell::sound
