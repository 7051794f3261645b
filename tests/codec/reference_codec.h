#pragma once

// Slow, literal reference versions of the encoder and decoder, written step
// by step from the rules (quadratic time, a fresh string per step). The tests
// and the fuzz target compare the fast codec against them.

#include <string>

#include "codec/morse_codec.h"

namespace tinkvell::codec::reference {

inline bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The entry of a code by comparing it with every rendering in table order.
inline const MorseEntry* lookup(const std::u16string& code, const SymbolSet& symbols)
{
    for (const MorseEntry& entry : MorseAlphabet::entries()) {
        std::u16string rendering;
        for (char element : entry.pattern) {
            rendering += element == '.' ? symbols.dot : symbols.dash;
        }
        if (!code.empty() && rendering == code) {
            return &entry;
        }
    }
    return nullptr;
}

inline Outcome encode(std::u16string r, const SymbolSet& symbols)
{
    if (symbols.dot.empty() || symbols.dash.empty() || symbols.separator.empty()) {
        return SymbolsMissing{};
    }
    if (r.empty()) {
        return InputEmpty{};
    }
    ConversionResult result;
    bool lastIsJoiner = false;
    while (!r.empty()) {
        // The first character: a surrogate pair is one character.
        const std::size_t width = r.size() >= 2 && isHigh(r[0]) && isLow(r[1]) ? 2 : 1;
        const std::u16string c = r.substr(0, width);
        if (c == u" ") {
            result.text += symbols.separator;
            lastIsJoiner = false;
        } else {
            const MorseEntry* entry = width == 1 ? patternOf(c[0]) : nullptr;
            if (entry != nullptr) {
                for (char element : entry->pattern) {
                    result.text += element == '.' ? symbols.dot : symbols.dash;
                }
            } else {
                result.text += c + u"(错误)";
                result.hadError = true;
            }
            lastIsJoiner = !(r.size() > width && r[width] == u' ');
            if (lastIsJoiner) {
                result.text += u" ";
            }
        }
        r.erase(0, width);
    }
    // The space after the last code gives way to the closing separator.
    if (lastIsJoiner) {
        result.text.pop_back();
        result.text += symbols.separator;
    }
    return Done{result};
}

inline Outcome decode(std::u16string m, const SymbolSet& symbols)
{
    const std::u16string& sep = symbols.separator;
    if (symbols.dot.empty() || symbols.dash.empty() || sep.empty()) {
        return SymbolsMissing{};
    }
    if (m.empty()) {
        return InputEmpty{};
    }
    ConversionResult result;
    // Close the text with a separator.
    if (!(m.size() >= sep.size() && m.compare(m.size() - sep.size(), sep.size(), sep) == 0)) {
        if (m.back() == u' ') {
            m.pop_back();
        }
        m += sep;
    }
    while (!m.empty()) {
        // 1-based positions, 0 for none.
        const std::size_t spaceAt = m.find(u' ');
        const std::size_t sepAt = m.find(sep);
        const std::size_t w = spaceAt == std::u16string::npos ? 0 : spaceAt + 1;
        const std::size_t p = sepAt == std::u16string::npos ? 0 : sepAt + 1;
        std::size_t k = 0;
        std::size_t delimiterLength = 0;
        bool wordEnd = false;
        if (w == 0 && p == 0) {
            // No delimiter left: the whole rest is one last code.
            k = m.size() + 1;
            wordEnd = true;
        } else if (w != 0 && (p == 0 || w < p)) {
            k = w;
            delimiterLength = 1;
        } else {
            k = p;
            delimiterLength = sep.size();
            wordEnd = true;
        }
        const std::u16string code = m.substr(0, k - 1);
        if (const MorseEntry* entry = lookup(code, symbols)) {
            result.text += entry->symbol;
        } else if (code.empty()) {
            wordEnd = true;
        } else {
            result.text += code + u"(错误)";
            result.hadError = true;
        }
        m.erase(0, std::min(m.size(), k - 1 + delimiterLength));
        if (wordEnd) {
            result.text += u" ";
        }
    }
    return Done{result};
}

} // namespace tinkvell::codec::reference
