#pragma once

// Conversions with the translation window's two options: the extended
// characters (upper-case letters, punctuation marks with their full-width
// forms, procedure signals) and the Chinese telegraph code.

#include "codec/morse_codec.h"

namespace tinkvell::codec {

struct CodecOptions final {
    // Upper-case letters, the marks of extendedEntries() and their full-width
    // forms, and signals written as "<SK>"; decoding gives marks and signals.
    bool extendedCharacters = false;
    // A Chinese character is sent as its four code digits run together as
    // one code, with no gaps between the digits; decoding reads such a code
    // back as the character. A digit on its own is still a digit.
    bool telegraphCode = false;

    [[nodiscard]] bool any() const noexcept { return extendedCharacters || telegraphCode; }
    friend bool operator==(const CodecOptions&, const CodecOptions&) = default;
};

// Plain text to Morse text; with no option on, exactly encode(plain, symbols).
[[nodiscard]] Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options);

// Morse text to plain text; with no option on, exactly decode(morse, symbols).
[[nodiscard]] Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options);

} // namespace tinkvell::codec
