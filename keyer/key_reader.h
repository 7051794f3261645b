#pragma once

// The reading of key timings as text: the marks (key down) and spaces (key
// up) of a timeline sorted into dits and dahs, gaps inside a letter, letter
// gaps and word gaps, with a speed that follows the sender.
//
// The speed is not set beforehand. The unit is first taken from the shortest
// durations among the first marks and spaces (a dit or the space inside a
// letter is one unit at any speed), so a learner at 8 字/分 and one at 25 字/分
// are both read from their first letter. From there it follows each mark: a
// mark shorter than the geometric mean of the tracked dit and dah is a dit.
// A space shorter than two units lies inside a letter, one of four and a half
// units or more ends a word (half-way between the letter gap of 3 and the word
// gap of 7, a little short of it, as learners' word gaps tend to be), anything
// between ends a letter. A silence of two seconds
// or more is a pause: it ends a word and is left out of the analysis. So is a
// key held down that long, with the spaces on either side of it: it reads as
// nothing, and the speed does not follow it.
//
// readKeying() is a pure function of the whole timeline and the current
// time, so the live text is the same as the text of the finished timeline.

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
    std::vector<KeyElement> elements; // the closed marks and spaces in order
    Millis unit = 0;                  // the tracked unit at the end
    bool letterOpen = false;          // a letter has begun and has not ended yet
};

// The timeline read up to `now` (not earlier than its last edge). A mark still
// held, and a letter whose closing space is not yet two units long, are not
// in the text yet; a trailing silence of 4.5 units shows as a word space.
[[nodiscard]] KeyReading readKeying(std::span<const KeyEdge> edges, Millis now);

} // namespace tinkvell::keyer
