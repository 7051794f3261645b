#pragma once

// The longest text a conversion or a transform writes. A text box needs a
// few dozen bytes per unit to lay a text out, so a result of this size
// still shows within a few gigabytes; a longer one is refused before it is
// built, rather than ending the program when memory runs out.

#include <cstddef>

namespace tinkvell::text {

// 128 Mi UTF-16 units (256 MiB).
inline constexpr std::size_t kMaxTextUnits = std::size_t{1} << 27;

} // namespace tinkvell::text
