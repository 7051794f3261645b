#pragma once

// Conversions with the translation window's two options: the extended
// characters (upper-case letters, punctuation marks with their full-width
// forms, procedure signals) and the Chinese telegraph code.

#include "codec/morse_codec.h"

namespace tinkvell::codec {

struct CodecOptions final {
    // Upper-case letters, full-width letters and digits, the marks of
    // extendedEntries() and their full-width forms, and signals written as
    // "<SK>"; decoding gives lower-case letters, ASCII digits, marks and signals.
    bool extendedCharacters = false;
    // A Chinese character is sent as a word of its own: its four code digits
    // as four digit codes, then the word separator, which also stands for
    // one space after the character. Decoding reads every word of exactly
    // four digit codes as the character with that code, joining the
    // characters of consecutive words; so a plain four-digit number that is
    // a word of its own reads back as a character too.
    bool telegraphCode = false;

    [[nodiscard]] bool any() const noexcept { return extendedCharacters || telegraphCode; }
    friend bool operator==(const CodecOptions&, const CodecOptions&) = default;
};

// Plain text to Morse text; with no option on, exactly encode(plain, symbols).
[[nodiscard]] Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options);
// The same with a result of at most `maxUnits` units, TooLarge otherwise.
[[nodiscard]] Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
                             std::size_t maxUnits);

// Morse text to plain text; with no option on, exactly decode(morse, symbols).
[[nodiscard]] Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options);
// The same with a result of at most `maxUnits` units, TooLarge otherwise.
[[nodiscard]] Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options,
                             std::size_t maxUnits);

// The plain four-digit numbers of a text that encoding with the telegraph
// code sends as words of exactly four digit codes, so that decoding reads
// them as Chinese characters: the first of them as written, and how many
// there are. None without the telegraph code.
struct NumbersLikeCharacters final {
    Text first;
    std::size_t count = 0;
};
[[nodiscard]] NumbersLikeCharacters numbersReadAsCharacters(TextView plain,
                                                            const CodecOptions& options);

} // namespace tinkvell::codec
