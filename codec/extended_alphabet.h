#pragma once

// Punctuation marks and procedure signals beyond the 36 letters and digits,
// as the Morse reference article lists them, and the full-width marks that
// Chinese input methods type in their place.

#include <span>
#include <string_view>

namespace tinkvell::codec {

// One mark or procedure signal: the text it is written as (a mark such as
// u"?", or a signal in angle brackets such as u"<SK>") and its pattern with
// '.' for a dot and '-' for a dash.
struct ExtendedEntry final {
    std::u16string_view text;
    std::string_view pattern;
    bool isSignal;
    bool isItu; // in Recommendation ITU-R M.1677-1
};

// The marks first, then the signals, in the order in which decoding reads a
// code: a code that several entries share reads as the first of them (a mark
// before the signal with the same code, "<CT>" before its other name "<KA>").
[[nodiscard]] std::span<const ExtendedEntry> extendedEntries() noexcept;

// The entry of a punctuation mark, given as the mark itself or as its
// full-width form ("，" for ","), or nullptr. Letters and digits have none.
[[nodiscard]] const ExtendedEntry* extendedPatternOf(char32_t character) noexcept;

// The entry of a procedure signal written exactly as u"<SK>", or nullptr.
[[nodiscard]] const ExtendedEntry* signalNamed(std::u16string_view text) noexcept;

// The plain mark a full-width mark stands for ("，" gives ','), or 0.
[[nodiscard]] char16_t plainMarkOf(char32_t character) noexcept;

// The pattern ('.' and '-') of any character that can be sent with the
// extended characters on: a letter of either case, a digit, a mark or its
// full-width form; empty for every other character.
[[nodiscard]] std::string_view morsePatternOf(char32_t character) noexcept;

} // namespace tinkvell::codec
