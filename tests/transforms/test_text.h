#pragma once

// Text helpers for the transform tests' failure messages.

#include <string>

#include "transforms/text_transforms.h"

namespace tinkvell::transforms::test {

// The text with every unit outside printable ASCII (and the backslash) written as \uXXXX.
inline std::string printable(TextView text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
            out.push_back(static_cast<char>(unit));
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(Hex[(unit >> shift) & 0xF]);
            }
        }
    }
    return out;
}

} // namespace tinkvell::transforms::test
