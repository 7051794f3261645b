#pragma once

// What a pattern of dots and dashes reads as, from the code book the decoder
// of the translation window is driven by: the one answer for every part of
// the program that reads patterns, so that a pattern keyed in the sending
// practice, heard by the sound decoder or written in the code box reads the
// same everywhere ("...---..." is "<SOS>" with the extended characters), and
// a pattern that is no character is written as ErrorMarker everywhere.

#include <cstddef>
#include <string_view>
#include <vector>

#include "codec/extended_codec.h"
#include "codec/morse_codec.h"

namespace tinkvell::codec {

// The text a pattern ('.' and '-') reads as with the options: a lower-case
// letter or a digit, and with the extended characters also a mark or a
// signal such as u"<SOS>"; empty when it is none (the empty pattern
// included). A pattern that several characters share reads as the first in
// decoding order, as in decode(). The telegraph code changes nothing here: it
// reads words of four digit codes, not single patterns.
[[nodiscard]] TextView characterOfPattern(std::string_view pattern,
                                          const CodecOptions& options = {}) noexcept;

// The same, with ErrorMarker for a pattern that is no character: what is
// written for a character that was keyed or heard.
[[nodiscard]] TextView textOfPattern(std::string_view pattern,
                                     const CodecOptions& options = {}) noexcept;

// The options with which patterns keyed or heard are read: the extended
// characters on, so that marks and signals read as the translation window
// reads them with its option on.
inline constexpr CodecOptions kReadingOptions{.extendedCharacters = true};

// The number of units, from the start of a text written from patterns, that
// make one character: the whole of ErrorMarker or of a signal in angle
// brackets (as textOfPattern() writes them), else one unit; 0 for an empty
// text.
[[nodiscard]] std::size_t characterLength(TextView text) noexcept;

// The characters of a text written from patterns, each as its own view (see
// characterLength()).
[[nodiscard]] std::vector<TextView> charactersOf(TextView text);

// Codes written with a symbol set read back as patterns: the pattern of the
// first character in decoding order whose rendering is the whole code, as
// decode() finds it. Keeps a copy of the symbols.
class CodeMatcher final {
public:
    explicit CodeMatcher(SymbolSet symbols, const CodecOptions& options = {});

    // The code's pattern ('.' and '-'), or empty when the code renders none.
    [[nodiscard]] std::string_view patternOf(TextView code) const noexcept;

private:
    struct Rendering final {
        std::size_t length; // of the reading's rendering
        std::string_view pattern;
    };
    SymbolSet m_symbols;
    std::vector<Rendering> m_byLength; // in decoding order within one length
};

} // namespace tinkvell::codec
