#include "codec/internal/code_book.h"

#include <algorithm>

#include "codec/extended_alphabet.h"

namespace tinkvell::codec::detail {

namespace {

// A pattern as an index: a leading 1 bit, then one bit per element (1 for a dash).
std::size_t indexOf(std::string_view pattern) noexcept
{
    std::size_t index = 1;
    for (char element : pattern)
        index = (index << 1) | (element == '-' ? 1 : 0);
    return index;
}

} // namespace

const CodeBook& CodeBook::of(const CodecOptions& options)
{
    static const CodeBook plain(CodecOptions{});
    static const CodeBook extended(CodecOptions{.extendedCharacters = true});
    static const CodeBook telegraph(CodecOptions{.telegraphCode = true});
    static const CodeBook both(CodecOptions{.extendedCharacters = true, .telegraphCode = true});
    if (options.extendedCharacters)
        return options.telegraphCode ? both : extended;
    return options.telegraphCode ? telegraph : plain;
}

CodeBook::CodeBook(const CodecOptions& options) : m_options(options)
{
    for (const MorseEntry& entry : MorseAlphabet::entries()) {
        m_readings.push_back({entry.pattern, TextView(&entry.symbol, 1)});
        m_ascii[entry.symbol] = entry.pattern;
    }
    if (options.extendedCharacters) {
        for (char16_t upper = u'A'; upper <= u'Z'; ++upper)
            m_ascii[upper] = m_ascii[upper - u'A' + u'a'];
        for (const ExtendedEntry& entry : extendedEntries()) {
            m_readings.push_back({entry.pattern, entry.text});
            if (entry.isSignal)
                m_signals.push_back({entry.text, entry.pattern});
            else
                m_ascii[entry.text.front()] = entry.pattern;
        }
    }
    for (const CodeReading& reading : m_readings)
        m_longestPattern = std::max(m_longestPattern, reading.pattern.size());
    m_byPattern.assign(std::size_t{2} << m_longestPattern, 0);
    for (std::size_t i = m_readings.size(); i-- > 0;) // the first reading of a pattern stays
        m_byPattern[indexOf(m_readings[i].pattern)] = static_cast<std::uint16_t>(i + 1);
}

const CodeReading* CodeBook::readingOf(std::string_view pattern) const noexcept
{
    if (pattern.empty() || pattern.size() > m_longestPattern)
        return nullptr;
    for (char element : pattern) {
        if (element != '.' && element != '-')
            return nullptr;
    }
    const std::uint16_t found = m_byPattern[indexOf(pattern)];
    return found == 0 ? nullptr : &m_readings[found - 1];
}

} // namespace tinkvell::codec::detail
