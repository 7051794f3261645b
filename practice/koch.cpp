#include "practice/koch.h"

#include "codec/extended_alphabet.h"

namespace tinkvell::practice {

std::string_view morsePattern(char32_t character) noexcept
{
    // The codec knows upper-case letters and full-width marks too; a lesson has neither.
    if (kKochOrder.find(character) == std::u32string_view::npos) {
        return {};
    }
    return codec::morsePatternOf(character);
}

} // namespace tinkvell::practice
