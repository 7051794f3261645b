#pragma once

// Procedure signals (prosigns) in a practice's text. On the air a signal such
// as SK is sent as one code, its letters run together with no letter gap
// (SK is "...-.-", not "..." then "-.-"). The practices keep a text of
// characters, one code each, so every signal the codec knows ("<SK>",
// "<AR>", "<KN>" …) stands in that text as one character of the Unicode
// private-use area: sounded as its one code, counted and scored as one
// character, and shown as it is written ("<SK>"). The learner types a signal
// as it is written, in either case ("<SK>", "<sk>").

#include <string>
#include <string_view>

namespace tinkvell::practice {

// The character standing for the signal written as `written` ("<SK>", any case), or 0 when the
// codec knows no such signal.
[[nodiscard]] char32_t signalCharacter(std::u16string_view written) noexcept;

// The signal a character stands for, as written ("<SK>"), or an empty view for any other
// character.
[[nodiscard]] std::u16string_view signalText(char32_t character) noexcept;

// The signal's letters in lower case ("sk" for "<SK>"), or an empty text for any other character.
[[nodiscard]] std::u32string signalLetters(char32_t character);

// The pattern ('.' and '-') of the signal a character stands for, or an empty view.
[[nodiscard]] std::string_view signalPattern(char32_t character) noexcept;

// The length, in UTF-16 units, of a signal written at `at` in `text` ("<SK>", any case), with
// its character in `signal`; 0 (and `signal` untouched) when none is written there.
[[nodiscard]] std::size_t signalAt(std::u16string_view text, std::size_t at,
                                   char32_t& signal) noexcept;

// The text as shown to the learner, in UTF-16: every signal character as its signal is written.
[[nodiscard]] std::u16string shownText(std::u32string_view text);

} // namespace tinkvell::practice
