#include "codec/pattern_reading.h"

#include <utility>

#include "codec/extended_alphabet.h"
#include "codec/internal/code_book.h"
#include "codec/internal/renderings.h"

namespace tinkvell::codec {

TextView characterOfPattern(std::string_view pattern, const CodecOptions& options) noexcept
{
    const detail::CodeReading* reading = detail::CodeBook::of(options).readingOf(pattern);
    return reading == nullptr ? TextView() : reading->text;
}

TextView textOfPattern(std::string_view pattern, const CodecOptions& options) noexcept
{
    const TextView text = characterOfPattern(pattern, options);
    return text.empty() ? ErrorMarker : text;
}

std::size_t characterLength(TextView text) noexcept
{
    if (text.empty())
        return 0;
    if (text.starts_with(ErrorMarker))
        return ErrorMarker.size();
    if (text.front() == u'<') {
        for (const ExtendedEntry& entry : extendedEntries()) {
            if (entry.isSignal && text.starts_with(entry.text))
                return entry.text.size();
        }
    }
    return 1;
}

std::vector<TextView> charactersOf(TextView text)
{
    std::vector<TextView> characters;
    while (!text.empty()) {
        const std::size_t length = characterLength(text);
        characters.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

CodeMatcher::CodeMatcher(SymbolSet symbols, const CodecOptions& options)
    : m_symbols(std::move(symbols)), m_book(&detail::CodeBook::of(options))
{
    m_length.reserve(m_book->readings().size());
    for (const detail::CodeReading& reading : m_book->readings())
        m_length.push_back(detail::renderedLength(reading.pattern, m_symbols));
}

std::string_view CodeMatcher::patternOf(TextView code) const noexcept
{
    if (code.empty())
        return {};
    const std::span<const detail::CodeReading> readings = m_book->readings();
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (m_length[i] == code.size() && detail::rendersAs(readings[i].pattern, m_symbols, code))
            return readings[i].pattern;
    }
    return {};
}

} // namespace tinkvell::codec
