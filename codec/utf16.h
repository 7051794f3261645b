#pragma once

// Code-point helpers for UTF-16 text: a surrogate pair is one character, and
// a lone surrogate is one character too.

#include <cstddef>
#include <string_view>

namespace tinkvell::codec::detail {

constexpr bool isHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Number of UTF-16 units in the character that starts at index i.
constexpr std::size_t characterWidthAt(std::u16string_view text, std::size_t i) noexcept
{
    return isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]) ? 2 : 1;
}

} // namespace tinkvell::codec::detail
