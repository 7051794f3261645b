#pragma once

// The Chinese standard telegraph code: a four-digit number (0000 to 9999) for
// each of some eleven thousand Chinese characters.

#include <cstdint>

namespace tinkvell::codec {

inline constexpr std::int32_t kNoTelegraphCode = -1;

// The code a character is sent with: its mainland code, else its Taiwan
// code; kNoTelegraphCode for a character with neither.
[[nodiscard]] std::int32_t telegraphCodeOf(char32_t character) noexcept;

// The character a code (0 to 9999) reads back as, or 0 when no character has
// it. A code that a mainland character and a traditional one share reads as
// the mainland character ("電" is sent as 7193, which reads as "电").
[[nodiscard]] char32_t characterOfTelegraphCode(std::int32_t code) noexcept;

} // namespace tinkvell::codec
