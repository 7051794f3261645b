#pragma once

// The reading of key timings as text: the marks (key down) and spaces (key
// up) of a timeline read by the same character reader that reads Morse heard
// in sound (decoder/character_reader.h), so that a letter keyed here reads
// as it would read on the air, with a speed that follows the sender.
//
// The speed is not set beforehand. The reader starts from the unit taken
// from the shortest durations among the first marks and spaces (a dit or the
// space inside a letter is one unit at any speed), so a learner at 8 字/分 and
// one at 25 字/分 are both read from their first letter; from there it
// follows the sender's marks. A space of two units ends a letter, and one of
// four and a half units a word (half-way between the letter gap of 3 and the
// word gap of 7, a little short of it, as learners' word gaps tend to be).
//
// Two rules belong to keying alone. A silence of two seconds or more is a
// pause: it ends a word and is left out of the analysis. So is a key held
// down that long, with the spaces on either side of it: it reads as nothing,
// and the speed does not follow it.
//
// readKeying() is a pure function of the whole timeline and the current
// time, so the live text is the same as the text of the finished timeline;
// KeyReader gives the same reading for a timeline that grows, at the cost of
// the edges added since its last reading.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "keyer/keying.h"

namespace tinkvell::keyer {

enum class ElementKind { Dit, Dah, ElementGap, LetterGap, WordGap, Pause };

// One closed mark or space of the timeline, as read.
struct KeyElement final {
    ElementKind kind;
    Millis length;
};

// A silence this long or longer is a pause between runs.
inline constexpr Millis kPauseMillis = 2000;

// What readKeying() made of the key edges.
struct KeyReading final {
    std::u16string text; // characters as the codec reads patterns (a pattern that is
                         // none as "(错误)"), and one space for every word gap or pause
    std::vector<KeyElement> elements; // the closed marks and spaces in order, each
                                      // mark as the character it was read in has it
    Millis unit = 0;                  // the reader's unit (its dot) at the end
    bool letterOpen = false;          // a letter has begun and has not ended yet
};

// The timeline read up to `now` (not earlier than its last edge). A mark still
// held, and a letter whose closing space is not yet two units long, are not
// in the text yet; a trailing silence long enough for a word gap shows as a
// word space.
[[nodiscard]] KeyReading readKeying(std::span<const KeyEdge> edges, Millis now);

// The reading of a timeline as it grows: read() gives what readKeying() gives
// for the same edges and time, keeping what it read up to the last closed
// mark, so that reading a long run again after each edge stays cheap.
class KeyReader final {
public:
    KeyReader();
    ~KeyReader();
    KeyReader(KeyReader&&) noexcept;
    KeyReader& operator=(KeyReader&&) noexcept;

    // The timeline read up to `now`, as readKeying(). Edges that do not begin
    // with those of the last call (a new run) are read from their start.
    const KeyReading& read(std::span<const KeyEdge> edges, Millis now);

    // The reading the last read() gave; nothing read before the first.
    [[nodiscard]] const KeyReading& reading() const noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tinkvell::keyer
