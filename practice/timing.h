#pragma once

// How long Morse characters, groups and sessions sound: standard timing at
// the character speed (dot 1 unit, dash 3, gap inside a character 1, a unit
// being 1.2 / WPM seconds), with the gaps between characters and words
// stretched for a lower effective speed by the ARRL Farnsworth formula.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tinkvell::practice {

// Character speed and effective (Farnsworth) speed in words per minute, and
// how the digits are sent.
struct Speeds final {
    int characterWpm = 20;
    int effectiveWpm = 10;
    bool shortDigits = false; // the short digit forms of code-group practice (5 "·····", 0 "—")

    friend bool operator==(const Speeds&, const Speeds&) = default;
};

// The speeds brought into codec::kMinimumWpm..codec::kMaximumWpm words per minute, the effective
// one at most the character speed.
[[nodiscard]] Speeds normalized(Speeds speeds) noexcept;

// Seconds of one unit at the character speed.
[[nodiscard]] double unitSeconds(Speeds speeds) noexcept;

// Seconds of the gap between two characters of a word.
[[nodiscard]] double characterGapSeconds(Speeds speeds) noexcept;

// Seconds of the gap after a word.
[[nodiscard]] double wordGapSeconds(Speeds speeds) noexcept;

// Seconds of one character's elements and the gaps inside it (0 for a character without a pattern).
[[nodiscard]] double characterSeconds(char32_t character, Speeds speeds) noexcept;

// Seconds of a group sent as one word, including the word gap after it.
[[nodiscard]] double groupSeconds(std::u32string_view group, Speeds speeds) noexcept;

// Seconds of the groups sent one after another.
[[nodiscard]] double sessionSeconds(std::span<const std::u32string> groups, Speeds speeds) noexcept;

} // namespace tinkvell::practice
