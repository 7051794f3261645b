#pragma once

// Code-point helpers for UTF-16 text: a surrogate pair is one character, and
// a lone surrogate is one character too.

#include <cstddef>
#include <string_view>

namespace tinkvell::text {

// Whether the unit is any surrogate (U+D800..U+DFFF).
constexpr bool isSurrogate(char16_t unit) noexcept { return (unit & 0xF800) == 0xD800; }

// Whether the unit is a high (leading) surrogate.
constexpr bool isHighSurrogate(char16_t unit) noexcept { return (unit & 0xFC00) == 0xD800; }

// Whether the unit is a low (trailing) surrogate.
constexpr bool isLowSurrogate(char16_t unit) noexcept { return (unit & 0xFC00) == 0xDC00; }

// Units (1 or 2) of the character that starts at index i < text.size().
constexpr std::size_t characterWidthAt(std::u16string_view text, std::size_t i) noexcept
{
    return isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]) ? 2 : 1;
}

// Units (1 or 2) of the character that ends just before index end > 0.
constexpr std::size_t characterWidthBefore(std::u16string_view text, std::size_t end) noexcept
{
    return end >= 2 && isLowSurrogate(text[end - 1]) && isHighSurrogate(text[end - 2]) ? 2 : 1;
}

} // namespace tinkvell::text
