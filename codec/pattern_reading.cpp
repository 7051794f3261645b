#include "codec/pattern_reading.h"

#include <algorithm>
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
    : m_symbols(std::move(symbols))
{
    const detail::CodeBook& book = detail::CodeBook::of(options);
    m_byLength.reserve(book.readings().size());
    for (const detail::CodeReading& reading : book.readings())
        m_byLength.push_back({detail::renderedLength(reading.pattern, m_symbols), reading.pattern});
    std::stable_sort(m_byLength.begin(), m_byLength.end(),
                     [](const Rendering& a, const Rendering& b) { return a.length < b.length; });
}

std::string_view CodeMatcher::patternOf(TextView code) const noexcept
{
    if (code.empty())
        return {};
    // Only renderings of the code's length can be it; among them the first in decoding order wins.
    auto at = std::partition_point(m_byLength.begin(), m_byLength.end(),
                                   [&](const Rendering& r) { return r.length < code.size(); });
    for (; at != m_byLength.end() && at->length == code.size(); ++at) {
        if (detail::rendersAs(at->pattern, m_symbols, code))
            return at->pattern;
    }
    return {};
}

} // namespace tinkvell::codec
