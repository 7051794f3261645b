#include "practice/koch.h"

#include <array>

#include "codec/morse_codec.h"

namespace tinkvell::practice {

namespace {

struct MarkPattern final {
    char32_t mark;
    std::string_view pattern;
};

// The five punctuation marks of the Koch order, which the codec's letters and
// digits do not cover (International Morse Code, ITU-R M.1677-1).
constexpr std::array<MarkPattern, 5> kMarks = {{
    {U'.', ".-.-.-"},
    {U',', "--..--"},
    {U'?', "..--.."},
    {U'/', "-..-."},
    {U'=', "-...-"},
}};

} // namespace

std::string_view morsePattern(char32_t character) noexcept
{
    if (kKochOrder.find(character) == std::u32string_view::npos) {
        return {};
    }
    for (const MarkPattern& mark : kMarks) {
        if (mark.mark == character) {
            return mark.pattern;
        }
    }
    const codec::MorseEntry* entry = codec::patternOf(character);
    return entry != nullptr ? entry->pattern : std::string_view{};
}

} // namespace tinkvell::practice
