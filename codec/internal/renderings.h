#pragma once

// Renderings of the alphabet's entries compared and measured without being
// written out, so that work and memory stay proportional to the texts and
// never grow with five copies of a long dot or dash string per entry.

#include <cstddef>

#include "codec/morse_codec.h"

namespace tinkvell::codec::detail {

// The dot or the dash string for one element of a pattern.
[[nodiscard]] inline TextView elementText(char element, const SymbolSet& symbols) noexcept
{
    return element == '.' ? TextView(symbols.dot) : TextView(symbols.dash);
}

// Units of the entry's rendering.
[[nodiscard]] inline std::size_t renderedLength(const MorseEntry& entry,
                                                const SymbolSet& symbols) noexcept
{
    std::size_t length = 0;
    for (char element : entry.pattern)
        length += elementText(element, symbols).size();
    return length;
}

// Whether the code is the entry's rendering, compared piece by piece.
[[nodiscard]] inline bool rendersAs(const MorseEntry& entry, const SymbolSet& symbols,
                                    TextView code) noexcept
{
    std::size_t at = 0;
    for (char element : entry.pattern) {
        const TextView piece = elementText(element, symbols);
        if (code.size() - at < piece.size() || code.compare(at, piece.size(), piece) != 0)
            return false;
        at += piece.size();
    }
    return at == code.size();
}

// Finds codes among the 36 renderings of one symbol set: only entries whose
// rendering has the code's length are compared, piece by piece.
class RenderingMatcher final {
public:
    explicit RenderingMatcher(const SymbolSet& symbols) noexcept : m_symbols(symbols)
    {
        const auto& entries = MorseAlphabet::entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            m_length[i] = renderedLength(entries[i], symbols);
    }

    // The first entry in table order whose rendering is exactly the code, or nullptr.
    [[nodiscard]] const MorseEntry* find(TextView code) const noexcept
    {
        if (code.empty())
            return nullptr;
        const auto& entries = MorseAlphabet::entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (m_length[i] == code.size() && rendersAs(entries[i], m_symbols, code))
                return &entries[i];
        }
        return nullptr;
    }

private:
    const SymbolSet& m_symbols;
    std::array<std::size_t, MorseAlphabet::size> m_length{};
};

} // namespace tinkvell::codec::detail
