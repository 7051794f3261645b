#pragma once

// The Morse codec: the table of the 36 translatable symbols, the user's symbol
// strings, and the two conversion directions. Pure functions over UTF-16 text;
// no state is kept between calls.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "text/text_limits.h"

namespace tinkvell::codec {

using Text = std::u16string;
using TextView = std::u16string_view;

// Written directly after every character or code that cannot be converted.
inline constexpr TextView ErrorMarker = u"(错误)";

// The three strings with which a Morse pattern is written as text.
struct SymbolSet final {
    Text dot = u"·";       // one dot element (U+00B7)
    Text dash = u"—";      // one dash element (U+2014)
    Text separator = u"/"; // between words and at the end of an encoded text

    // A set can be used for a conversion only when no string is empty.
    [[nodiscard]] bool usable() const noexcept
    {
        return !dot.empty() && !dash.empty() && !separator.empty();
    }
};

// One translatable symbol and its International Morse Code pattern, written
// with '.' for a dot and '-' for a dash.
struct MorseEntry final {
    char16_t symbol;
    std::string_view pattern;
};

// The 36 translatable symbols: "a" to "z", then "0" to "9". This order is
// the decoder's search order when two renderings coincide.
class MorseAlphabet final {
public:
    static constexpr std::size_t size = 36;
    // Where the digits begin in entries().
    static constexpr std::size_t kFirstDigit = 26;
    [[nodiscard]] static const std::array<MorseEntry, size>& entries() noexcept;
    // The entry of a digit, 0 to 9.
    [[nodiscard]] static const MorseEntry& digit(std::size_t digit) noexcept;
};

// A pattern ('.' and '-') written with the set's dot and dash strings.
[[nodiscard]] Text render(std::string_view pattern, const SymbolSet& symbols);
// The entry's pattern written with the set's dot and dash strings.
[[nodiscard]] Text render(const MorseEntry& entry, const SymbolSet& symbols);

// The entry of one character (a code point), or nullptr; exact and case-sensitive.
[[nodiscard]] const MorseEntry* patternOf(char32_t character) noexcept;

// The first entry in table order whose rendering equals the whole code, or nullptr.
[[nodiscard]] const MorseEntry* symbolOf(TextView code, const SymbolSet& symbols);

// The text a conversion produced, and whether anything in it could not be converted.
struct ConversionResult final {
    Text text;
    bool hadError = false;

    friend bool operator==(const ConversionResult&, const ConversionResult&) = default;
};

// The outcomes of a conversion, tested in this order.
struct SymbolsMissing final {
    friend bool operator==(SymbolsMissing, SymbolsMissing) = default;
};
struct InputEmpty final {
    friend bool operator==(InputEmpty, InputEmpty) = default;
};
struct Done final {
    ConversionResult result;
    friend bool operator==(const Done&, const Done&) = default;
};
// The result would be longer than the limit, or memory ran out while building it.
struct TooLarge final {
    friend bool operator==(TooLarge, TooLarge) = default;
};
using Outcome = std::variant<SymbolsMissing, InputEmpty, Done, TooLarge>;

// The longest result text a conversion builds.
inline constexpr std::size_t kMaxResultUnits = text::kMaxTextUnits;

// Plain text to Morse text.
[[nodiscard]] Outcome encode(TextView plain, const SymbolSet& symbols);
// The same with a result of at most `maxUnits` units, TooLarge otherwise.
[[nodiscard]] Outcome encode(TextView plain, const SymbolSet& symbols, std::size_t maxUnits);

// Morse text to plain text.
[[nodiscard]] Outcome decode(TextView morse, const SymbolSet& symbols);
// The same with a result of at most `maxUnits` units, TooLarge otherwise.
[[nodiscard]] Outcome decode(TextView morse, const SymbolSet& symbols, std::size_t maxUnits);

} // namespace tinkvell::codec
