#include "codec/internal/code_book.h"

#include <algorithm>

#include "codec/extended_alphabet.h"

namespace tinkvell::codec::detail {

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
}

} // namespace tinkvell::codec::detail
