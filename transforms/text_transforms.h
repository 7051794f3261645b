#pragma once

// The five classical text transforms behind the encryption and decryption
// windows, and the readers for the numbers typed into those windows. Pure
// functions over UTF-16 text. A character is one code point: a surrogate pair
// is never split, and a lone surrogate counts as one character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_limits.h"

namespace tinkvell::transforms {

using Text = std::u16string;
using TextView = std::u16string_view;

enum class RotateDirection { Forward, Backward };

// The longest result a transform may build; the windows refuse a longer one
// before running the transform.
inline constexpr std::size_t kMaxResultUnits = text::kMaxTextUnits;

// Whether a result of this many units may be built.
[[nodiscard]] constexpr bool resultFits(std::size_t units) noexcept
{
    return units <= kMaxResultUnits;
}

// Number of characters (code points) in the text.
[[nodiscard]] std::size_t characterCount(TextView text) noexcept;

// The characters of the text in reverse order.
[[nodiscard]] Text reverseText(TextView text);

// Forward moves the first n characters to the end, Backward the last n to the
// front; n is clamped to the character count.
[[nodiscard]] Text rotateText(TextView text, std::size_t n, RotateDirection direction);

// Reads the two halves of the text as the rows of a rail fence and merges them.
[[nodiscard]] Text railFenceInterleave(TextView text);

// Characters at odd positions (counting from 1), then those at even positions.
[[nodiscard]] Text railFenceSplit(TextView text);

// Why a rotation count was refused.
enum class CountRefusal {
    Empty,          // nothing but spaces
    NotWholeNumber, // a sign, a fraction, letters, anything but digits
    OutOfRange,     // a whole number above the text's character count
};

// Either a count or the reason it was refused.
struct CountReading final {
    std::optional<std::size_t> count;
    CountRefusal refusal = CountRefusal::Empty; // meaningful only without a count
};

// Reads a rotation count for the given text: a whole number from 0 to the
// text's character count in ASCII or full-width digits (U+FF10..U+FF19),
// leading zeros and surrounding spaces (space, tab, U+3000, line breaks) allowed.
[[nodiscard]] CountReading readRotationCount(TextView countBox, TextView text);

// A whole decimal number of any size.
struct DecimalNumber final {
    bool negative = false; // never set for zero
    std::string digits;    // ASCII digits without leading zeros; "0" for zero

    friend bool operator==(const DecimalNumber&, const DecimalNumber&) = default;
};

// Reads an optional sign ("+", "-" or their full-width forms U+FF0B, U+FF0D)
// and one or more ASCII or full-width digits, surrounding spaces (space, tab,
// U+3000, line breaks) allowed; nullopt for anything else.
[[nodiscard]] std::optional<DecimalNumber> readDecimalNumber(TextView box);

// Units of decimalToBinary's result for the number, from its digit count
// alone: never fewer, at most five more.
[[nodiscard]] std::size_t binaryLength(const DecimalNumber& number) noexcept;

// Binary digits of the number, most significant first: "0" for zero (and for
// no digits), a "-" before the digits of the magnitude for a negative number.
// Exact for any number of digits. The caller's duty: `digits` holds ASCII
// digits only, as readDecimalNumber gives them; anything else throws
// std::invalid_argument.
[[nodiscard]] Text decimalToBinary(const DecimalNumber& number);

} // namespace tinkvell::transforms
