#include "codec/telegraph_code.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tinkvell::codec {

namespace {

#include "codec/telegraph_table.inc"

constexpr std::uint32_t kCodeBits = 14;
constexpr std::uint32_t kPointBits = 18;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kCodes = 10000;

// The codes of the characters of the Basic Multilingual Plane, by unit, so
// that sending a character costs one look-up.
const std::array<std::uint16_t, 0x10000>& codesOfBasicPlane()
{
    static const auto table = [] {
        std::array<std::uint16_t, 0x10000> codes;
        codes.fill(kNone);
        for (std::uint32_t pair : kSentPairs) {
            const std::uint32_t point = pair >> kCodeBits;
            if (point < 0x10000)
                codes[point] = static_cast<std::uint16_t>(pair & ((1U << kCodeBits) - 1));
        }
        return codes;
    }();
    return table;
}

const std::array<char32_t, kCodes>& charactersByCode()
{
    static const auto table = [] {
        std::array<char32_t, kCodes> characters{};
        for (std::uint32_t pair : kReadPairs)
            characters[pair >> kPointBits] = pair & ((1U << kPointBits) - 1);
        return characters;
    }();
    return table;
}

} // namespace

std::int32_t telegraphCodeOf(char32_t character) noexcept
{
    if (character < 0x10000) {
        const std::uint16_t code = codesOfBasicPlane()[character];
        return code == kNone ? kNoTelegraphCode : code;
    }
    // The few characters beyond the Basic Multilingual Plane: a binary search.
    if (character >= (1U << kPointBits))
        return kNoTelegraphCode;
    const std::uint32_t key = static_cast<std::uint32_t>(character) << kCodeBits;
    const auto* found = std::lower_bound(std::begin(kSentPairs), std::end(kSentPairs), key);
    if (found == std::end(kSentPairs) || (*found >> kCodeBits) != character)
        return kNoTelegraphCode;
    return static_cast<std::int32_t>(*found & ((1U << kCodeBits) - 1));
}

char32_t characterOfTelegraphCode(std::int32_t code) noexcept
{
    if (code < 0 || code >= kCodes)
        return 0;
    return charactersByCode()[static_cast<std::size_t>(code)];
}

} // namespace tinkvell::codec
