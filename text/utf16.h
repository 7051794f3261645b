#pragma once

// Code-point helpers for UTF-16 text: a surrogate pair is one character, and
// a lone surrogate is one character too.

#include <cstddef>
#include <string>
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

// The code point of the character of `width` units (from characterWidthAt)
// that starts at index i; a lone surrogate is its own code point.
constexpr char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t width) noexcept
{
    if (width == 1)
        return text[i];
    return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
           (static_cast<char32_t>(text[i + 1]) - 0xDC00);
}

// The code point of the character that starts at index i < text.size().
constexpr char32_t codePointAt(std::u16string_view text, std::size_t i) noexcept
{
    return codePointAt(text, i, characterWidthAt(text, i));
}

// Appends a code point (at most U+10FFFF) as one or two units.
inline void appendCodePoint(std::u16string& out, char32_t character)
{
    if (character < 0x10000) {
        out.push_back(static_cast<char16_t>(character));
    } else {
        character -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    }
}

} // namespace tinkvell::text
