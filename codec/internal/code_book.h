#pragma once

// The code book the one encoder and the one decoder are driven by, built
// from the options: the letters and digits; with the extended characters
// also the upper-case letters, the marks and the signals; with the telegraph
// code also the Chinese characters, sent as words of four digit codes. The
// engines ask the book, never the options, what a character is sent as and
// what a code reads as.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "codec/extended_codec.h"
#include "codec/morse_codec.h"

namespace tinkvell::codec::detail {

// What a pattern ('.' and '-') reads as.
struct CodeReading final {
    std::string_view pattern;
    TextView text;
};

// A signal written in angle brackets (u"<SK>") and its pattern.
struct SignalCode final {
    TextView name;
    std::string_view pattern;
};

// Digits of a Chinese character's telegraph code, each sent as a digit's code.
inline constexpr std::size_t kTelegraphDigits = 4;

class CodeBook final {
public:
    // The book of these options; built once for each setting.
    [[nodiscard]] static const CodeBook& of(const CodecOptions& options);

    CodeBook(const CodeBook&) = delete;
    CodeBook& operator=(const CodeBook&) = delete;
    ~CodeBook() = default;

    // Whether full-width letters, digits and marks, and signals, are sent.
    [[nodiscard]] bool extended() const noexcept { return m_options.extendedCharacters; }
    // Whether Chinese characters are sent as their telegraph codes, and
    // words of four digits read back as characters.
    [[nodiscard]] bool telegraph() const noexcept { return m_options.telegraphCode; }

    // The readings in decoding order: a code that several share reads as the first.
    [[nodiscard]] std::span<const CodeReading> readings() const noexcept { return m_readings; }
    // The number of elements of the longest pattern of readings().
    [[nodiscard]] std::size_t longestPattern() const noexcept { return m_longestPattern; }
    // The first of readings() with this pattern ('.' and '-'), or nullptr.
    [[nodiscard]] const CodeReading* readingOf(std::string_view pattern) const noexcept;

    // The pattern an ASCII unit is sent as, or empty for a unit without one
    // (the space included, which is sent as the word separator).
    [[nodiscard]] std::string_view patternOfAscii(char16_t unit) const noexcept
    {
        return unit < m_ascii.size() ? m_ascii[unit] : std::string_view();
    }
    // The signals that are sent, in the order in which they are looked for.
    [[nodiscard]] std::span<const SignalCode> signals() const noexcept { return m_signals; }

private:
    explicit CodeBook(const CodecOptions& options);

    CodecOptions m_options;
    std::vector<CodeReading> m_readings;
    std::size_t m_longestPattern = 0;
    // Indexed by a leading 1 bit and one bit per element (1 for a dash): one
    // more than the index of the pattern's first reading, 0 for none.
    std::vector<std::uint16_t> m_byPattern;
    std::array<std::string_view, 128> m_ascii{};
    std::vector<SignalCode> m_signals;
};

// Whether the unit may be a full-width or Chinese mark; a quick test before
// plainMarkOf()'s search.
[[nodiscard]] constexpr bool mayBeFullWidthMark(char16_t unit) noexcept
{
    return (unit >= 0x2018 && unit <= 0x201D) || (unit >= 0x3001 && unit <= 0x3002) ||
           (unit >= 0xFF01 && unit <= 0xFF20);
}

// The ASCII letter or digit a full-width one stands for ("Ａ" gives 'A'), or 0.
[[nodiscard]] constexpr char16_t asciiOfFullWidth(char16_t unit) noexcept
{
    constexpr char16_t kOffset = 0xFF01 - u'!';
    if ((unit >= u'０' && unit <= u'９') || (unit >= u'Ａ' && unit <= u'Ｚ') ||
        (unit >= u'ａ' && unit <= u'ｚ'))
        return static_cast<char16_t>(unit - kOffset);
    return 0;
}

} // namespace tinkvell::codec::detail
