#pragma once

// Small helpers shared by the codec tests: readable failure messages and
// symbol sets written in one line.

#include <string>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"

namespace tinkvell::codec::test {

// UTF-8 for failure messages; lone surrogates are shown as \uXXXX.
inline std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += hex[(c >> shift) & 0xF];
            }
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline SymbolSet symbols(std::u16string dot, std::u16string dash, std::u16string separator)
{
    return SymbolSet{std::move(dot), std::move(dash), std::move(separator)};
}

// The result of a conversion that must have run; fails the test otherwise.
inline ConversionResult done(const Outcome& outcome)
{
    if (const auto* d = std::get_if<Done>(&outcome)) {
        return d->result;
    }
    ADD_FAILURE() << "conversion did not run (outcome index " << outcome.index() << ")";
    return {};
}

} // namespace tinkvell::codec::test
