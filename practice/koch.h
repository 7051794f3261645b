#pragma once

// The Koch lessons: a fixed order of 41 characters, lesson n (1 to 40) using
// the first n + 1 of them, and the Morse pattern of each, for timing.

#include <cstddef>
#include <string_view>

namespace tinkvell::practice {

// Lesson characters, newest last; letters are lower case.
inline constexpr std::u32string_view kKochOrder = U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x";

inline constexpr int kFirstLesson = 1;
inline constexpr int kLessonCount = 40;

static_assert(kKochOrder.size() == kLessonCount + 1);

// The lesson number brought into 1..40.
[[nodiscard]] constexpr int clampLesson(int lesson) noexcept
{
    return lesson < kFirstLesson ? kFirstLesson : (lesson > kLessonCount ? kLessonCount : lesson);
}

// The characters of a lesson (clamped into 1..40), in Koch order.
[[nodiscard]] constexpr std::u32string_view lessonCharacters(int lesson) noexcept
{
    return kKochOrder.substr(0, static_cast<std::size_t>(clampLesson(lesson)) + 1);
}

// The character a lesson adds to the one before it (lesson 1: "m").
[[nodiscard]] constexpr char32_t newestCharacter(int lesson) noexcept
{
    return kKochOrder[static_cast<std::size_t>(clampLesson(lesson))];
}

// The pattern, written with '.' and '-', of a character as a practice sends it: a lower-case
// letter, a digit, a mark the codec sends (in its plain form) or a signal's character
// (prosigns.h); an empty view for any other character.
[[nodiscard]] std::string_view morsePattern(char32_t character) noexcept;

// The short form of a digit as Chinese operators send code groups: 1 ".-", 2 "..-", 3 "...-",
// 4 "....-", 5 ".....", 6 "-....", 7 "-...", 8 "-..", 9 "-.", 0 "-"; empty for a non-digit.
[[nodiscard]] std::string_view shortDigitPattern(char32_t digit) noexcept;

// The pattern of a Koch character, digits in their short forms when `shortDigits` is set.
[[nodiscard]] std::string_view morsePattern(char32_t character, bool shortDigits) noexcept;

} // namespace tinkvell::practice
