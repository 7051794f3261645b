#pragma once

// Four-digit code groups, as Chinese operators practise them: random groups,
// or the telegraph codes of common Chinese characters (the character kept
// with its group, to be shown beside it after the run). As many groups as
// fit in the session's length; the speed is also told as groups per minute
// (码/分), the measure operators are trained and examined in.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/random.h"
#include "practice/timing.h"

namespace tinkvell::practice {

inline constexpr std::size_t kCodeGroupSize = 4;
inline constexpr std::u32string_view kDigits = U"0123456789";

enum class CodeGroupKind {
    Random,           // every digit drawn on its own
    CommonCharacters, // the telegraph code of a common character
};

struct CodeGroup final {
    std::u32string digits;
    char32_t character = 0; // the character whose code it is; 0 for a random group

    friend bool operator==(const CodeGroup&, const CodeGroup&) = default;
};

// Common Chinese characters that have a telegraph code, most frequent first.
[[nodiscard]] std::span<const char32_t> commonCharacters();

// The four digits of a character's telegraph code, or an empty text when it has none.
[[nodiscard]] std::u32string telegraphDigits(char32_t character);

// One group of the kind.
[[nodiscard]] CodeGroup drawCodeGroup(Pcg32& random, CodeGroupKind kind);

// Groups drawn while they fit together in `minutes` (1 to 5) at the speeds (at least one).
[[nodiscard]] std::vector<CodeGroup> drawCodeGroups(Pcg32& random, CodeGroupKind kind,
                                                    Speeds speeds, int minutes);

// The groups' digits, as the scoring and the timing take them.
[[nodiscard]] std::vector<std::u32string> digitsOf(std::span<const CodeGroup> groups);

// Groups per minute at which the groups are sent (0 for no groups).
[[nodiscard]] double groupsPerMinute(std::span<const std::u32string> groups,
                                     Speeds speeds) noexcept;

} // namespace tinkvell::practice
