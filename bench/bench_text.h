#pragma once

// Inputs shared by the benchmarks: lower-case words and digits joined by single spaces.

#include <cstddef>
#include <random>
#include <string>

namespace tinkvell::bench {

inline std::u16string plainWords(std::size_t length)
{
    static constexpr std::u16string_view kAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(42);
    std::u16string text;
    text.reserve(length);
    while (text.size() < length) {
        const std::size_t word = 1 + random() % 9;
        for (std::size_t i = 0; i < word && text.size() < length; ++i)
            text.push_back(kAlphabet[random() % kAlphabet.size()]);
        if (text.size() < length)
            text.push_back(u' ');
    }
    if (text.back() == u' ')
        text.back() = u'e';
    return text;
}

} // namespace tinkvell::bench
