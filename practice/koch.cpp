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

std::string_view shortDigitPattern(char32_t digit) noexcept
{
    static constexpr std::string_view kShortDigits[] = {"-",     ".-",    "..-",  "...-", "....-",
                                                        ".....", "-....", "-...", "-..",  "-."};
    if (digit < U'0' || digit > U'9') {
        return {};
    }
    return kShortDigits[digit - U'0'];
}

std::string_view morsePattern(char32_t character, bool shortDigits) noexcept
{
    return shortDigits && character >= U'0' && character <= U'9' ? shortDigitPattern(character)
                                                                 : morsePattern(character);
}

} // namespace tinkvell::practice
