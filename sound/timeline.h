#pragma once

// Which codes of a Morse text are heard and when: the text read as sounded
// codes, and their timeline at a speed. Pure functions; no state is kept
// between calls.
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

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codec/morse_codec.h"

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

} // namespace tinkvell::sound
