#pragma once

// Renderings of patterns compared and measured without being written out,
// so that work and memory stay proportional to the texts and never grow
// with copies of a long dot or dash string per entry.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "codec/internal/code_book.h"
#include "codec/morse_codec.h"

namespace tinkvell::codec::detail {

// Dot and dash strings longer than this make the encoder render only the
// pieces a text uses, after the result's length is known to fit: rendering
// every entry of such strings could take far more memory than the result.
inline constexpr std::size_t kLongSymbol = 64;

// Whether the dot or the dash string is longer than kLongSymbol.
[[nodiscard]] inline bool hasLongSymbol(const SymbolSet& symbols) noexcept
{
    return std::max(symbols.dot.size(), symbols.dash.size()) > kLongSymbol;
}

// The dot or the dash string for one element of a pattern.
[[nodiscard]] inline TextView elementText(char element, const SymbolSet& symbols) noexcept
{
    return element == '.' ? TextView(symbols.dot) : TextView(symbols.dash);
}

// Units of the pattern's rendering.
[[nodiscard]] inline std::size_t renderedLength(std::string_view pattern,
                                                const SymbolSet& symbols) noexcept
{
    std::size_t length = 0;
    for (char element : pattern)
        length += elementText(element, symbols).size();
    return length;
}

// Appends the pattern's rendering: its elements' dot and dash strings.
inline void appendRendering(Text& out, std::string_view pattern, const SymbolSet& symbols)
{
    for (char element : pattern)
        out += elementText(element, symbols);
}

// Whether the code is the pattern's rendering, compared piece by piece.
[[nodiscard]] inline bool rendersAs(std::string_view pattern, const SymbolSet& symbols,
                                    TextView code) noexcept
{
    std::size_t at = 0;
    for (char element : pattern) {
        const TextView piece = elementText(element, symbols);
        if (code.size() - at < piece.size() || code.compare(at, piece.size(), piece) != 0)
            return false;
        at += piece.size();
    }
    return at == code.size();
}

// Finds codes among the renderings of a code book's readings with one symbol
// set: only readings whose rendering has the code's length are compared,
// piece by piece.
class RenderingMatcher final {
public:
    RenderingMatcher(const SymbolSet& symbols, std::span<const CodeReading> readings)
        : m_symbols(symbols), m_readings(readings)
    {
        m_length.reserve(readings.size());
        for (const CodeReading& reading : readings)
            m_length.push_back(renderedLength(reading.pattern, symbols));
    }

    // The index of the first reading whose rendering is exactly the code, or
    // kNotFound; an empty code has none.
    [[nodiscard]] std::size_t find(TextView code) const noexcept
    {
        if (code.empty())
            return kNotFound;
        for (std::size_t i = 0; i < m_readings.size(); ++i) {
            if (m_length[i] == code.size() && rendersAs(m_readings[i].pattern, m_symbols, code))
                return i;
        }
        return kNotFound;
    }

    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

private:
    const SymbolSet& m_symbols;
    std::span<const CodeReading> m_readings;
    std::vector<std::size_t> m_length;
};

} // namespace tinkvell::codec::detail
