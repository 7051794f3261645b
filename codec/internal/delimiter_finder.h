#pragma once

// Finding word separators: the Knuth-Morris-Pratt failure function, and the
// decoders' search for the next space or separator in a text read once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/morse_codec.h"

namespace tinkvell::codec::detail {

// Knuth-Morris-Pratt failure function: entry i is the longest proper border
// of pattern[0..i].
[[nodiscard]] inline std::vector<std::uint32_t> failureOf(TextView pattern)
{
    std::vector<std::uint32_t> failure(pattern.size(), 0U);
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = failure[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        failure[i] = static_cast<std::uint32_t>(k);
    }
    return failure;
}

// A Knuth-Morris-Pratt matcher for one pattern, fed a unit at a time. Its
// state is the number of pattern units matched at the end of what was fed.
class PatternMatcher final {
public:
    explicit PatternMatcher(TextView pattern) : m_pattern(pattern), m_failure(failureOf(pattern)) {}

    [[nodiscard]] std::size_t size() const noexcept { return m_pattern.size(); }

    // The state after one more unit; `matched` is below size(), and a whole
    // match gives size(), which the caller turns into border() before going on.
    [[nodiscard]] std::size_t next(std::size_t matched, char16_t unit) const noexcept
    {
        while (matched > 0 && unit != m_pattern[matched])
            matched = m_failure[matched - 1];
        if (unit == m_pattern[matched])
            ++matched;
        return matched;
    }

    // Longest proper border of the pattern's first `matched` units (matched > 0).
    [[nodiscard]] std::size_t border(std::size_t matched) const noexcept
    {
        return m_failure[matched - 1];
    }

private:
    TextView m_pattern;
    std::vector<std::uint32_t> m_failure; // four bytes per pattern unit
};

// Finds, left to right, the first delimiter at or after a position: the
// separator string, or a single space. Where both start at the same place the
// separator wins. Positions only ever move forward, so each search resumes
// where the previous one stopped and the whole text is read once.
class DelimiterFinder final {
public:
    DelimiterFinder(TextView text, TextView separator) : m_text(text), m_separator(separator) {}

    struct Delimiter final {
        std::size_t position; // TextView::npos when none is left
        std::size_t length;   // units the delimiter covers
        bool isSeparator;
    };

    Delimiter next(std::size_t from)
    {
        const std::size_t separator = nextSeparator(from);
        const std::size_t space = nextSpace(from);
        if (separator <= space)
            return {separator, m_separator.size(), separator != TextView::npos};
        return {space, 1, false};
    }

private:
    std::size_t nextSpace(std::size_t from) noexcept
    {
        if (m_space != TextView::npos && m_space >= from)
            return m_space;
        if (m_space == TextView::npos && m_spaceScanned)
            return TextView::npos;
        m_space = m_text.find(u' ', from);
        m_spaceScanned = true;
        return m_space;
    }

    std::size_t nextSeparator(std::size_t from) noexcept
    {
        if (m_separatorFound && m_separatorAt >= from)
            return m_separatorAt;
        m_separatorFound = false;
        const std::size_t m = m_separator.size();
        // The matcher's state in locals, which the loop keeps in registers.
        std::size_t fed = m_fed;
        std::size_t matched = m_matched;
        std::size_t found = TextView::npos;
        while (fed < m_text.size()) {
            matched = m_separator.next(matched, m_text[fed++]);
            if (matched == m) {
                matched = m_separator.border(m);
                if (fed - m >= from) {
                    found = fed - m;
                    m_separatorFound = true;
                    m_separatorAt = found;
                    break;
                }
            }
        }
        m_fed = fed;
        m_matched = matched;
        return found;
    }

    TextView m_text;
    PatternMatcher m_separator;
    std::size_t m_fed = 0;     // units of the text fed to the matcher
    std::size_t m_matched = 0; // separator units matched at m_fed
    std::size_t m_separatorAt = 0;
    bool m_separatorFound = false;
    std::size_t m_space = TextView::npos;
    bool m_spaceScanned = false;
};

} // namespace tinkvell::codec::detail
